// The language list: item order (remembered as an index), texts (stored in projects), generator
// ids and which generator serves which item; and the names the command line accepts.
#include "codegen/Languages.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(Languages, ItemsInListOrderWithTheirGeneratorIdsAndUnits)
{
    struct Expected
    {
        const char* text;
        int generatorId;
        GeneratorUnit unit;
    };
    const Expected expected[] = {{"Java", 1, GeneratorUnit::XMLJava},
                                 {"C/Cpp", 4, GeneratorUnit::XMLCpp},
                                 {"CSharp", 6, GeneratorUnit::XMLCpp},
                                 {"Delphi", 11, GeneratorUnit::XMLPascal},
                                 {"JavaScript", 8, GeneratorUnit::XMLJavaScript}};
    ASSERT_EQ(LanguageCount, 5);
    for (int i = 0; i < LanguageCount; ++i) {
        SCOPED_TRACE(expected[i].text);
        const LanguageItem& item = languageItems()[i];
        EXPECT_EQ(item.index, i);
        EXPECT_STREQ(item.text, expected[i].text);
        EXPECT_EQ(item.generatorId, expected[i].generatorId);
        EXPECT_EQ(item.unit, expected[i].unit);
        EXPECT_EQ(findLanguageByGeneratorId(item.generatorId), &item);
        EXPECT_EQ(findLanguageByText(QString::fromLatin1(item.text)), &item);
    }
    EXPECT_STREQ(languageItems()[DefaultLanguageIndex].text, "C/Cpp");
}

TEST(Languages, ProjectTextMatchesExactlyWhileCommandLineNamesAreLoose)
{
    EXPECT_EQ(findLanguageByText(QStringLiteral("Delphi")), &languageItems()[3]);
    EXPECT_EQ(findLanguageByText(QStringLiteral(" Delphi")), nullptr);
    EXPECT_EQ(findLanguageByText(QStringLiteral("delphi")), nullptr);
    EXPECT_EQ(findLanguageByText(QStringLiteral("Pascal")), nullptr);
    const std::pair<const char*, int> names[] = {{"delphi", 3},     {"PASCAL", 3}, {"cpp", 1},
                                                 {"C/CPP", 1},      {"c#", 2},     {"cs", 2},
                                                 {"javascript", 4}, {"js", 4},     {"JAVA", 0}};
    for (auto [name, index] : names)
        EXPECT_EQ(findLanguageByName(QString::fromLatin1(name)), &languageItems()[index]) << name;
    EXPECT_EQ(findLanguageByName(QStringLiteral("cobol")), nullptr);
}

} // namespace
} // namespace ostrel
