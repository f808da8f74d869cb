// The language list: item order (remembered as an index), texts (stored in projects), the code
// each item's generator writes, and the names the command line accepts.
#include "CodeGenTestSupport.h"

#include "codegen/Languages.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(Languages, EachItemInListOrderGeneratesItsLanguage)
{
    // What tells the outputs apart: C-style braces, Pascal's begin and end, and the script element
    // around the C-style text.
    const std::string cStyle = "     if (TRUE)\r\n     {\r\n";
    const std::string pascal = "     if TRUE then begin\r\n";
    const std::string script = "<script type=\"text/javascript\">\r";
    const std::string python = "    if TRUE:\n        # YES\n        pass\n";
    const struct
    {
        const char* text;
        const std::string& marks;
        bool inScript;
    } expected[] = {{"Java", cStyle, false},   {"C/Cpp", cStyle, false},     {"CSharp", cStyle, false},
                    {"Delphi", pascal, false}, {"JavaScript", cStyle, true}, {"Python", python, false}};
    ASSERT_EQ(LanguageCount, 6);
    for (int i = 0; i < LanguageCount; ++i) {
        SCOPED_TRACE(expected[i].text);
        const LanguageItem& item = languageItems()[i];
        EXPECT_EQ(item.index, i);
        EXPECT_STREQ(item.text, expected[i].text);
        EXPECT_EQ(findLanguageByText(QString::fromLatin1(item.text)), &item);
        EXPECT_EQ(findLanguageByGeneratorId(item.generatorId), &item);
        const std::string code = test::generate(test::kFunctionWithIf, item.unit);
        EXPECT_NE(code.find(expected[i].marks), std::string::npos) << code;
        EXPECT_EQ(code.starts_with(script), expected[i].inScript) << code;
    }
    EXPECT_STREQ(languageItems()[DefaultLanguageIndex].text, "C/Cpp");
}

TEST(Languages, ProjectTextMatchesExactlyWhileCommandLineNamesAreLoose)
{
    EXPECT_EQ(findLanguageByText(QStringLiteral("Delphi")), &languageItems()[3]);
    EXPECT_EQ(findLanguageByText(QStringLiteral(" Delphi")), nullptr);
    EXPECT_EQ(findLanguageByText(QStringLiteral("delphi")), nullptr);
    EXPECT_EQ(findLanguageByText(QStringLiteral("Pascal")), nullptr);
    const std::pair<const char*, int> names[] = {
        {"delphi", 3},     {"PASCAL", 3}, {"cpp", 1},  {"C/CPP", 1}, {"c#", 2},    {"cs", 2},
        {"javascript", 4}, {"js", 4},     {"JAVA", 0}, {"py", 5},    {"PYTHON", 5}};
    for (auto [name, index] : names)
        EXPECT_EQ(findLanguageByName(QString::fromLatin1(name)), &languageItems()[index]) << name;
    EXPECT_EQ(findLanguageByName(QStringLiteral("cobol")), nullptr);
}

} // namespace
} // namespace ostrel
