#pragma once

#include "model/Result.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace ostrel {

// How "Export to source code file" ended.
struct SourceExportOutcome
{
    enum Kind
    {
        OnlyOneNode, // nothing to export: `message` is the text to show
        Cancelled,   // the user closed the file dialog
        Saved,       // the code is in `path`
        Failed,      // generation or writing failed: `message` says why
    };
    Kind kind = Cancelled;
    QString path;
    QString message;
};

// Asks for the file to save to; an empty answer means the user cancelled.
using AskSourceFileName = std::function<QString()>;
// Generates the code of the current document in the current language into the string.
using GenerateSourceText = std::function<Result(std::string&)>;

// The message for a tree that holds the document element alone.
QString onlyOneNodeMessage();

// Exports the code of the document: the tree must hold more than its top node. The code is
// generated afresh before the file is asked for, so the file always holds the current document in
// the current language, whatever the Code page shows at the moment. Line breaks are written as
// `lineBreak`.
SourceExportOutcome exportToSourceFile(int treeNodeCount, const GenerateSourceText& generate,
                                       const AskSourceFileName& askFileName, const char* lineBreak);

// Writes `text` to `path` with every line break in it (CR LF, a lone CR or LF) written as
// `lineBreak`, replacing the file only when the whole text was written. The result names the file
// and the reason on failure.
Result writeSourceText(const QString& path, std::string_view text, const char* lineBreak);

// The file name of the export comes from a save dialog with the one filter "Ostrel file(*.*)",
// proposing the project's name with the extension of the language (a name typed without one gets
// it too).
QString sourceFileSuffix(const QString& languageText);

} // namespace ostrel
