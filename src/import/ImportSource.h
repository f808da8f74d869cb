#pragma once

#include "codegen/Languages.h"
#include "model/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <pugixml.hpp>

namespace ostrel {

// Reading source code back into a statement tree. The readers know one language family each
// (the C family: Java, C/Cpp, CSharp, JavaScript; the Pascal family: Delphi; Python); every reader
// recognises exactly the statements Ostrel has and keeps everything else as CODE text.
//
// The functions here touch no widgets and no shared state, so the window may run them on a worker
// thread; the result is a document of its own that the caller moves into its session.

// The language of a file from its extension (.java; .c .h .cpp .cc .cxx .hpp; .cs; .js .mjs .cjs;
// .pas .dpr .pp .lpr; .py .pyw), or nullptr when the extension names none.
const LanguageItem* languageForFileName(const QString& fileName);

// Whether there is a reader for the language (every language Ostrel writes has one).
bool canImportLanguage(const LanguageItem& language);

// Reads `text` (a whole file, or code pasted from the clipboard) in `language` and fills `out`
// with a complete project: `Root` (caption `baseName` unless the code is Ostrel's own and names
// it, `Language` set to the language's item text) and the statements below it. On failure `out`
// is left empty and the message reads "LINE:COLUMN: what is wrong" (lines and columns from 1).
// Characters that a project cannot hold (control characters such as NUL or ESC) are written as
// the language's own escapes inside literals, which adds a warning; see importSourceBytes.
Result importSource(const QString& text, const LanguageItem& language, const QString& baseName,
                    pugi::xml_document& out, QStringList* warnings = nullptr);

// The same for the bytes of a file: a DOS end-of-file byte (^Z) at the end is ignored, a UTF-16 or
// UTF-32 byte order mark names the encoding, and bytes that are not valid UTF-8 are read as
// Windows-1252, which adds a warning.
Result importSourceBytes(const QByteArray& bytes, const LanguageItem& language, const QString& baseName,
                         pugi::xml_document& out, QStringList* warnings = nullptr);

// The text of a file as the readers see it: UTF-8, every line break a single LF, no ^Z at the end.
// Returns false (and still the decoded text) when the bytes were read as Windows-1252.
bool decodeSourceBytes(const QByteArray& bytes, std::string& text);

} // namespace ostrel
