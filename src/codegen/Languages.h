#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// The generator units. C/Cpp and CSharp share one; Java and JavaScript write the same text with
// their own unit, JavaScript inside a script element.
enum class GeneratorUnit
{
    XMLJava,
    XMLCpp,
    XMLPascal,
    XMLJavaScript
};

struct LanguageItem
{
    int index;        // position in the language list, remembered as "LanguageID"
    const char* text; // the item text, stored in the project's `Language`
    int generatorId;  // the number by which Generate picks the unit
    GeneratorUnit unit;
};

// The five items of the language list, in list order.
const LanguageItem* languageItems();
inline constexpr int LanguageCount = 5;
inline constexpr int DefaultLanguageIndex = 1; // "C/Cpp"

// The item whose text equals `text` exactly, as a project file's `Language` must name it.
const LanguageItem* findLanguageByText(const QString& text);
// Looser lookup for the command line: the item text in any case, or a short alias such as
// "c", "cpp", "cs", "c#", "pascal", "js".
const LanguageItem* findLanguageByName(const QString& name);
const LanguageItem* findLanguageByGeneratorId(int generatorId);
QStringList languageTexts();

} // namespace ostrel
