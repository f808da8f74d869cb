#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// The generator units. Java, C/Cpp, CSharp and JavaScript share the C-style templates and differ
// only where a compiler of the language would refuse the shared text (see CodeGenerator.cpp);
// JavaScript comes inside a script element. Python has a walk of its own, since its blocks are
// made by indentation alone.
enum class GeneratorUnit
{
    XMLJava,
    XMLCpp,
    XMLCSharp,
    XMLPascal,
    XMLJavaScript,
    XMLPython
};

// The highlighting the code page uses for a language.
enum class CodeLexer
{
    Java,
    Cpp,
    Pascal,
    JavaScript,
    Python
};

struct LanguageItem
{
    int index;        // position in the language list, remembered as "LanguageID"
    const char* text; // the item text, stored in the project's `Language`
    int generatorId;  // the number by which Generate picks the unit
    GeneratorUnit unit;
    CodeLexer lexer;
    // How the generated text breaks its lines: CR LF, or LF alone where the language's own
    // files never use CR LF (Python). A source file is saved with the same breaks.
    const char* lineBreak;
    const char* fileFilter; // for the save dialog of the source export
};

// The items of the language list, in list order.
const LanguageItem* languageItems();
inline constexpr int LanguageCount = 6;
inline constexpr int DefaultLanguageIndex = 1; // "C/Cpp"

// The item whose text equals `text` exactly, as a project file's `Language` must name it.
const LanguageItem* findLanguageByText(const QString& text);
// Looser lookup for the command line: the item text in any case, or a short alias such as
// "c", "cpp", "cs", "c#", "pascal", "js", "py".
const LanguageItem* findLanguageByName(const QString& name);
const LanguageItem* findLanguageByGeneratorId(int generatorId);
QStringList languageTexts();

} // namespace ostrel
