/*
 * Carries out New, Open, Save and Save As on the session's project. ConfirmDiscard guards New and
 * Open: it runs the optional leave check first, asks only when the session reports changes, and a
 * Yes answer goes through SaveDocument. Both saves stamp the file info with the current language
 * text before writing. Each write goes through writeTo, which shows a failure to the user, or else
 * marks the undo stack clean and emits fileWritten. The window hears of outcomes only through the
 * three signals.
 */
#include "ui/DocumentActions.h"

#include "editing/ProjectSession.h"
#include "ui/WindowPrompts.h"

#include <QFileInfo>
#include <QWidget>

namespace ostrel {

DocumentActions::DocumentActions(ProjectSession& session, std::function<WindowPrompts&()> prompts,
                                 QWidget* parent, std::function<QString()> languageText)
    : QObject(parent), m_session(session), m_prompts(std::move(prompts)), m_parent(parent),
      m_languageText(std::move(languageText))
{
}

bool DocumentActions::ConfirmDiscard()
{
    // The leave check comes before the modified test, so work outside the document can stop the
    // command even when the project itself is unchanged.
    if (m_leaveCheck && !m_leaveCheck())
        return false;
    if (!m_session.isModified())
        return true;
    switch (m_prompts().askYesNoCancel(m_parent,
                                       QStringLiteral("The file has been modified, do you save it ?"))) {
    case WindowPrompts::Answer::Yes:
        // Going on after a save that was cancelled or failed would lose the changes after all.
        return SaveDocument();
    case WindowPrompts::Answer::No:
        return true;
    case WindowPrompts::Answer::Cancel:
        break;
    }
    return false;
}

void DocumentActions::NewDocument()
{
    if (!ConfirmDiscard())
        return;
    m_session.newDocument();
    emit documentCreated();
}

void DocumentActions::OpenDocument()
{
    if (!ConfirmDiscard())
        return;
    const QString path = m_prompts().openFileName(m_parent, openFilter());
    if (path.isEmpty())
        return;
    if (Result r = openFile(path); !r)
        m_prompts().error(m_parent, r.error());
}

Result DocumentActions::openFile(const QString& path)
{
    Result opened = Result::success();
    // Running out of memory while reading becomes a failure result instead of ending the program;
    // other exceptions pass through unchanged.
    try {
        opened = m_session.open(path);
    } catch (const std::bad_alloc&) {
        opened = Result::failure(QStringLiteral("Cannot open %1: not enough memory").arg(path));
    }
    // fileOpened is emitted only after a successful open, so the window never reacts to a file
    // that was refused.
    if (!opened)
        return opened;
    emit fileOpened(path);
    return Result::success();
}

bool DocumentActions::SaveDocument()
{
    ProjectDocument& document = m_session.document();
    document.stampFileInfo(m_languageText());
    // A name whose file is gone, or that names a directory, falls through to the dialog just as a
    // new, unnamed document does.
    if (!document.fileName().isEmpty() && QFileInfo(document.fileName()).isFile())
        return writeTo(document.fileName());
    const QString path = m_prompts().saveFileName(m_parent, saveFilter(), QStringLiteral("xml"));
    if (path.isEmpty())
        return false;
    document.setFileName(path);
    return writeTo(path);
}

bool DocumentActions::SaveDocumentAs()
{
    const QString path = m_prompts().saveFileName(m_parent, saveFilter(), QStringLiteral("xml"));
    if (path.isEmpty())
        return false;
    ProjectDocument& document = m_session.document();
    document.stampFileInfo(m_languageText());
    const QString before = document.fileName();
    document.setFileName(path);
    if (writeTo(path))
        return true;
    document.setFileName(before);
    return false;
}

bool DocumentActions::writeTo(const QString& path)
{
    // On failure the user sees the error here and the caller only gets false; the clean mark and
    // the signal follow a successful write alone.
    if (Result r = m_session.document().save(path, m_languageText()); !r) {
        m_prompts().error(m_parent, r.error());
        return false;
    }
    m_session.undoStack().setClean();
    emit fileWritten(path);
    return true;
}

} // namespace ostrel
