#pragma once

#include "model/Result.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace ostrel {

class DocumentActions;
class ProjectSession;
class TreeEditing;
class WindowPrompts;

// Source code into the project: File > Import source makes a source file a new, unsaved project,
// read on a worker thread while the window keeps painting, with a progress dialog that lets the
// user stop waiting; Edit > Paste code as statements puts the clipboard's code in at the current
// node. Running out of memory while reading is reported, never the end of the program.
class ImportActions : public QObject
{
    Q_OBJECT
public:
    // `languageText` is the output language's name, in which a file without a known extension
    // and the pasted code are read.
    ImportActions(ProjectSession& session, TreeEditing& editing, DocumentActions& documents,
                  std::function<WindowPrompts&()> prompts, std::function<QString()> languageText,
                  QWidget* parent);

    // Asks to keep unsaved work, then for a file, and imports it.
    void ImportSource();
    // Reads `path` as ImportSource does after its dialog; the result says what failed. Stopped by
    // the user, it changes nothing and succeeds.
    Result importSourceFile(const QString& path);
    void PasteCode();

signals:
    // A source file became the session's project; the reader's warnings are shown after this.
    void imported();

private:
    ProjectSession& m_session;
    TreeEditing& m_editing;
    DocumentActions& m_documents;
    std::function<WindowPrompts&()> m_prompts;
    std::function<QString()> m_languageText;
    QWidget* m_parent;
};

} // namespace ostrel
