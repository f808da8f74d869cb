#pragma once

#include "model/Result.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace ostrel {

class ProjectSession;
class WindowPrompts;

// New, Open and Save of the project file, and the question before unsaved changes are dropped.
// The window shows the outcome: it hears of a new or opened document and of a written file.
class DocumentActions : public QObject
{
    Q_OBJECT
public:
    // `prompts` gives the dialogs in use (tests replace them), `parent` owns the dialogs, and
    // `languageText` the output language that a save records in the project.
    DocumentActions(ProjectSession& session, std::function<WindowPrompts&()> prompts, QWidget* parent,
                    std::function<QString()> languageText);

    // Asks before unsaved changes are lost. True when the caller may go on: nothing was
    // modified, the user said No, or said Yes and the document was written.
    bool ConfirmDiscard();
    // Asked first by ConfirmDiscard, for work outside the document (edited code, say): false
    // stops the command.
    void setLeaveCheck(std::function<bool()> check) { m_leaveCheck = std::move(check); }
    void NewDocument();
    void OpenDocument();
    // Opens `path` as the Open command does after its dialog. A file that cannot be used leaves
    // the document, the tree and the chart exactly as they were; the result says why.
    Result openFile(const QString& path);
    // True when the document was written.
    bool SaveDocument();
    // Save As: always asks for a name (the dialog asks before replacing a file); from then on the
    // document is that file. A cancelled or failed write leaves the document's name alone.
    bool SaveDocumentAs();

    static QString openFilter() { return QStringLiteral("Ostrel file (*.xml)"); }
    static QString saveFilter() { return QStringLiteral("Ostrel file(*.xml)"); }

signals:
    void documentCreated();
    void fileOpened(const QString& path);
    void fileWritten(const QString& path);

private:
    bool writeTo(const QString& path);

    ProjectSession& m_session;
    std::function<WindowPrompts&()> m_prompts;
    QWidget* m_parent;
    std::function<QString()> m_languageText;
    std::function<bool()> m_leaveCheck;
};

} // namespace ostrel
