/*
 * Turns source code into statements: a file becomes a new, unsaved project, and the clipboard's
 * text goes into the tree at the current node. A file's bytes are read on the calling thread, then
 * parsed on a worker through QtConcurrent. Meanwhile a local event loop waits for either the
 * worker or the progress dialog's Cancel. The parsed tree lives in a Reading shared by both sides,
 * so a worker the user stopped waiting for still writes into live memory. Pasted code is parsed
 * directly on the calling thread.
 */
#include "ui/ImportActions.h"

#include "codegen/Languages.h"
#include "editing/ProjectSession.h"
#include "editing/TreeEditing.h"
#include "import/ImportSource.h"
#include "model/InputFile.h"
#include "ui/DocumentActions.h"
#include "ui/WindowPrompts.h"

#include <QClipboard>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <new>
#include <utility>

namespace ostrel {

namespace {

// What the worker reads; shared with it, so that a reading the user stopped waiting for can
// finish on its own.
struct Reading
{
    pugi::xml_document imported;
    QStringList warnings;
    // Starts as success; the worker overwrites it with the parser's result.
    Result result = Result::success();
};

} // namespace

ImportActions::ImportActions(ProjectSession& session, TreeEditing& editing, DocumentActions& documents,
                             std::function<WindowPrompts&()> prompts, std::function<QString()> languageText,
                             QWidget* parent)
    : QObject(parent), m_session(session), m_editing(editing), m_documents(documents),
      m_prompts(std::move(prompts)), m_languageText(std::move(languageText)), m_parent(parent)
{
}

void ImportActions::ImportSource()
{
    if (!m_documents.ConfirmDiscard())
        return;
    const QString path = m_prompts().openFileName(
        m_parent,
        QStringLiteral("Source code (*.java *.c *.h *.cpp *.cc *.cxx *.hpp *.cs *.js *.mjs *.cjs *.pas *.dpr "
                       "*.pp *.lpr *.py *.pyw);;All files (*)"));
    if (path.isEmpty())
        return;
    if (Result r = importSourceFile(path); !r)
        m_prompts().error(m_parent, r.error());
}

Result ImportActions::importSourceFile(const QString& path)
{
    QByteArray bytes;
    if (Result r = readInputFile(path, bytes); !r)
        return r;
    // The extension names the language; a file without a known one is read in the output language.
    const LanguageItem* language = languageForFileName(path);
    // Language by extension first, then by the output language's name, then the default entry; a
    // .txt file with an unknown output language name is read in the default language.
    if (!language)
        language = findLanguageByText(m_languageText());
    if (!language)
        language = &languageItems()[DefaultLanguageIndex];
    const QString name = QFileInfo(path).fileName();
    const QString baseName = QFileInfo(path).completeBaseName();

    // The worker holds its own copy of this pointer, so the Reading outlives this function when it
    // returns on Cancel.
    auto reading = std::make_shared<Reading>();
    QFutureWatcher<void> watcher;
    QProgressDialog progress(QStringLiteral("Importing %1...").arg(name), QStringLiteral("Cancel"), 0, 0,
                             m_parent);
    progress.setWindowModality(Qt::WindowModal);
    // With a range of 0 to 0 the dialog is a busy indicator, and it appears only if the reading
    // takes longer than half a second.
    progress.setMinimumDuration(500);
    QEventLoop waiting;
    connect(&watcher, &QFutureWatcherBase::finished, &waiting, &QEventLoop::quit);
    connect(&progress, &QProgressDialog::canceled, &waiting, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([reading, bytes, language, baseName] {
        try {
            reading->result =
                importSourceBytes(bytes, *language, baseName, reading->imported, &reading->warnings);
        } catch (const std::bad_alloc&) {
            reading->imported.reset();
            reading->result = Result::failure(QStringLiteral(" there is not enough memory to read it"));
        }
    }));
    // A worker that finished, or a Cancel that came, before the loop started would have sent its
    // signal already, and exec would then wait for nothing.
    if (!watcher.isFinished() && !progress.wasCanceled())
        waiting.exec();
    // Stopped: the worker's result is dropped when it is done, even where it was done just then.
    if (progress.wasCanceled() || !watcher.isFinished())
        return Result::success();
    // The dialog is closed before the document is swapped in and any message box opens.
    progress.reset();
    if (!reading->result)
        return Result::failure(QStringLiteral("%1:%2").arg(path, reading->result.error()));
    auto document = std::make_unique<ProjectDocument>();
    // Moved, not copied: taking over the tree needs no memory of its own.
    document->xml() = std::move(reading->imported);
    // The session takes ownership of the new document.
    m_session.openUnsaved(std::move(document));
    emit imported();
    if (!reading->warnings.isEmpty())
        m_prompts().information(m_parent, reading->warnings.join(QLatin1Char('\n')));
    return Result::success();
}

void ImportActions::PasteCode()
{
    const QString text = QGuiApplication::clipboard()->text();
    // A clipboard of only spaces and line breaks counts as empty.
    if (text.trimmed().isEmpty()) {
        m_prompts().information(m_parent, QStringLiteral("The clipboard holds no code to paste."));
        return;
    }
    // Pasted text has no file name, so only the output language and then the default entry can
    // choose the language.
    const LanguageItem* language = findLanguageByText(m_languageText());
    if (!language)
        language = &languageItems()[DefaultLanguageIndex];
    pugi::xml_document imported;
    // A failed parse leaves the tree untouched; the message names the language that was tried.
    if (Result r = importSource(text, *language, QStringLiteral("Pasted code"), imported); !r) {
        m_prompts().error(m_parent, QStringLiteral("The clipboard's code could not be read as %1: %2")
                                        .arg(QString::fromLatin1(language->text), r.error()));
        return;
    }
    m_editing.pasteStatements(imported.document_element(), QStringLiteral("Pasted code"));
}

} // namespace ostrel
