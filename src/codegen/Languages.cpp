/*
 * Holds the fixed table of languages and looks items up in it by exact text, by a looser name or
 * alias, or by generator id; each lookup returns a pointer into the table, or nullptr when nothing
 * matches.
 */
#include "codegen/Languages.h"

namespace ostrel {

namespace {

constexpr LanguageItem kItems[LanguageCount] = {
    {0, "Java", 1, GeneratorUnit::XMLJava, CodeLexer::Java, "\r\n", "Ostrel file(*.*)"},
    {1, "C/Cpp", 4, GeneratorUnit::XMLCpp, CodeLexer::Cpp, "\r\n", "Ostrel file(*.*)"},
    {2, "CSharp", 6, GeneratorUnit::XMLCSharp, CodeLexer::Cpp, "\r\n", "Ostrel file(*.*)"},
    {3, "Delphi", 11, GeneratorUnit::XMLPascal, CodeLexer::Pascal, "\r\n", "Ostrel file(*.*)"},
    {4, "JavaScript", 8, GeneratorUnit::XMLJavaScript, CodeLexer::JavaScript, "\r\n", "Ostrel file(*.*)"},
    {5, "Python", 14, GeneratorUnit::XMLPython, CodeLexer::Python, "\n",
     "Python file (*.py);;Ostrel file(*.*)"},
};

struct Alias
{
    const char* alias;
    int index;
};

// Each alias holds an index into kItems, so the table must keep its order; "python3" gives 5, the
// Python item.
constexpr Alias kAliases[] = {
    {"c", 1},   {"cpp", 1}, {"c++", 1},        {"cs", 2}, {"c#", 2},      {"pascal", 3},
    {"pas", 3}, {"js", 4},  {"ecmascript", 4}, {"py", 5}, {"python3", 5},
};

} // namespace

const LanguageItem* languageItems()
{
    return kItems;
}

const LanguageItem* findLanguageByText(const QString& text)
{
    for (const LanguageItem& item : kItems) {
        if (text == QLatin1String(item.text))
            return &item;
    }
    return nullptr;
}

const LanguageItem* findLanguageByName(const QString& name)
{
    // Surrounding blanks are dropped and item texts are tried before aliases, so " CPP " matches
    // no item text but finds the alias "cpp" and gives C/Cpp.
    const QString t = name.trimmed();
    for (const LanguageItem& item : kItems) {
        if (t.compare(QLatin1String(item.text), Qt::CaseInsensitive) == 0)
            return &item;
    }
    for (const Alias& a : kAliases) {
        if (t.compare(QLatin1String(a.alias), Qt::CaseInsensitive) == 0)
            return &kItems[a.index];
    }
    return nullptr;
}

const LanguageItem* findLanguageByGeneratorId(int generatorId)
{
    for (const LanguageItem& item : kItems) {
        if (item.generatorId == generatorId)
            return &item;
    }
    return nullptr;
}

// The texts in list order, so a text's position equals its item's index.
QStringList languageTexts()
{
    QStringList texts;
    for (const LanguageItem& item : kItems)
        texts << QLatin1String(item.text);
    return texts;
}

} // namespace ostrel
