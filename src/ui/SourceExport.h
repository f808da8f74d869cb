#pragma once

#include "model/Result.h"

#include <QString>

#include <functional>

class QWidget;

namespace ostrel {

class CodePage;

// How "Export to source code file" ended.
struct SourceExportOutcome
{
    enum Kind
    {
        OnlyOneNode, // nothing to export: `message` is the text to show
        Cancelled,   // the user closed the file dialog
        Saved,       // the text is in `path`
        Failed,      // generation or writing failed: `message` says why
    };
    Kind kind = Cancelled;
    // Whether the editor was blank and the code was generated before the file was asked for.
    bool generatedFirst = false;
    QString path;
    QString message;
};

// Asks for the file to save to; an empty answer means the user cancelled.
using AskSourceFileName = std::function<QString()>;
// The window's Generate command (which also brings the Code page to the front).
using GenerateSourceCode = std::function<Result()>;

// The message for a tree that holds the document element alone.
QString onlyOneNodeMessage();

// Exports the Code page's text. The tree must hold more than its top node. A blank editor is
// filled by `generate` first; any other text, edited by hand or generated for another language,
// is saved exactly as it stands.
SourceExportOutcome exportToSourceFile(int treeNodeCount, const CodePage& page,
                                       const AskSourceFileName& askFileName,
                                       const GenerateSourceCode& generate);

// The file name of the export comes from a save dialog with the one filter "Ostrel file(*.*)",
// proposing the project's name with the extension of the language (a name typed without one gets
// it too).
QString sourceFileSuffix(const QString& languageText);

} // namespace ostrel
