// The two texts a user gets for the first function they build, byte for byte, and how the other
// languages relate to them.
#include "CodeGenTestSupport.h"

namespace ostrel::test {
namespace {

const std::string kCppText = crlf({
    "//New file",
    "Newfile.c",
    "",
    "//NewFunction",
    "void NewFunction();",
    "{",
    spaces(5) + "//TRUE",
    spaces(5) + "if (TRUE)",
    spaces(5) + "{",
    spaces(10) + "//YES",
    spaces(5) + "}",
    spaces(5) + "else",
    spaces(5) + "{",
    spaces(10) + "//NO",
    spaces(5) + "};  //end of IF [TRUE]",
    "};",
    "",
});

const std::string kDelphiText = crlf({
    "//New file",
    "Newfile.c",
    "",
    "//NewFunction",
    "void NewFunction();",
    "begin",
    spaces(5) + "//TRUE",
    spaces(5) + "if TRUE then begin",
    spaces(10) + "//YES",
    spaces(5) + "end else begin",
    spaces(10) + "//NO",
    spaces(5) + "end;  //end of IF [TRUE]",
    "end;",
    "",
});

TEST(WorkedExample, CppTextIsSeventeenExactLines)
{
    const std::string text = generate(kFunctionWithIf, GeneratorUnit::XMLCpp);
    EXPECT_EQ(text, kCppText);
}

TEST(WorkedExample, DelphiTextIsFourteenExactLines)
{
    EXPECT_EQ(generate(kFunctionWithIf, GeneratorUnit::XMLPascal), kDelphiText);
}

TEST(WorkedExample, JavaAndCSharpUnitsWriteTheCppTextAndJavaScriptWrapsItWithSingleCRs)
{
    // Java closes its blocks with a brace alone: an unreachable ';' is an error there.
    std::string java = kCppText;
    java.replace(java.find("};  //end of IF"), 2, "}");
    EXPECT_EQ(generate(kFunctionWithIf, findLanguageByText(QStringLiteral("Java"))->unit), java);
    // CSharp closes a method with a plain brace: "};" after a method is refused inside a class.
    std::string csharp = kCppText;
    csharp.replace(csharp.rfind("};\r\n"), 4, "}\r\n");
    EXPECT_EQ(generate(kFunctionWithIf, findLanguageByText(QStringLiteral("CSharp"))->unit), csharp);
    EXPECT_EQ(generate(kFunctionWithIf, GeneratorUnit::XMLJavaScript),
              "<script type=\"text/javascript\">\r" + kCppText + "\r</script>");
}

TEST(WorkedExample, JavaScriptWrapperStaysWhenEverythingBelowRootIsDisabled)
{
    const std::string xml = "<Root Mode='0' Caption='' Source='main.js'>"
                            "<F Mode='1201' Source='function f()' Enabled='False'/></Root>";
    EXPECT_EQ(generate(xml, GeneratorUnit::XMLJavaScript),
              "<script type=\"text/javascript\">\rmain.js\r\n\r\n\r</script>");
}

TEST(WorkedExample, GenerationSetsRootEnabledToTrueEvenWhenTheUserDisabledIt)
{
    auto doc = parseDoc("<Root Mode='0' Caption='c' Source='s' Enabled='False'/>");
    std::string out;
    ASSERT_TRUE(GenerateCode(doc->document_element(), GeneratorUnit::XMLCpp, options(), out).ok());
    EXPECT_EQ(out, crlf({"//c", "s", ""}));
    EXPECT_STREQ(doc->document_element().attribute("Enabled").value(), "True");
}

} // namespace
} // namespace ostrel::test
