// Where the C-style languages part ways, so that each compiler accepts what it gets, and what the
// generator writes for the constructs an import brings: headed blocks, resources and finally parts.
#include "CodeGenTestSupport.h"

namespace ostrel::test {
namespace {

// Every case sits under a Root whose Source is 'R' and whose caption is empty, so each expected
// text opens with "R" and the empty line the Root adds after its own source; joined supplies both.
std::string underRoot(const std::string& body)
{
    return "<Root Mode='0' Caption='' Source='R'>" + body + "</Root>";
}

// Only JavaScript output is wrapped: the opening tag is followed by a lone CR and the closing tag
// is preceded by one. For example, "<script type=\"text/javascript\">\rR\r\n\r\n\r</script>" comes
// back as "R\r\n\r\n". Text from any other language starts differently and is returned unchanged.
std::string unwrapped(std::string text)
{
    const std::string open = "<script type=\"text/javascript\">\r";
    if (text.starts_with(open))
        text = text.substr(open.size(), text.size() - open.size() - std::string("\r</script>").size());
    return text;
}

// Builds the expected text as the Root's "R" line, the Root's empty line, and then each given line
// ended with CR LF.
std::string joined(const std::vector<std::string>& lines)
{
    std::string out = "R\r\n\r\n";
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// One language case: name is the trace label, body the XML placed under the Root, and lines the
// expected output after the Root's two lines.
struct UnitCase
{
    const char* name;
    std::string body;
    GeneratorUnit unit;
    std::vector<std::string> lines;
};

// A TRY with a try part (217) and an except part (903); the except part's Source becomes the catch
// clause and the caption 't' appears in the end marker.
const std::string kTry = "<T Mode='901' Caption='t' Source=''><B Mode='217'><C Mode='210' Source='a();'/></B>"
                         "<E Mode='903' Source='Exception e'><C Mode='210' Source='h();'/></E></T>";
// Here the TRY's own Source is a resource header, which Java writes after "try"; the second part
// is a finally part (906).
const std::string kTryFinally = "<T Mode='901' Caption='t' Source='(var r = open())'><B Mode='217'>"
                                "<C Mode='210' Source='a();'/></B><F Mode='906' Caption='finally'>"
                                "<C Mode='210' Source='f();'/></F></T>";
// Three parts after the try part; the second handler has an empty Source, so it checks the bare
// catch.
const std::string kThreeParts =
    "<T Mode='901' Caption='t'><B Mode='217'/><E Mode='903' Source='A a'><C Mode='210' Source='x();'/></E>"
    "<E Mode='903' Source=''/><F Mode='906'><C Mode='210' Source='f();'/></F></T>";
// One case item that ends in its own break, followed by a default part with no children.
const std::string kEmptyDefault =
    "<S Mode='801' Caption='s' Source='k'><I Mode='804' Source='1'><C Mode='210' Source='a();'/>"
    "<X Mode='1003' Source='break;'/></I><D Mode='805' Caption='default'/></S>";
const std::string kHeadedSet =
    "<S Mode='216' Caption='lock' Source='lock (gate)'><C Mode='210' Source='a();'/></S>";
// The first FOR's Source has no ';' and the second's has one; "&lt;" reaches the generator as '<'.
const std::string kForEach =
    "<L Mode='501' Caption='f' Source='var x in xs'><B Mode='217'/></L>"
    "<L Mode='501' Caption='f' Source='int i = 0; i &lt; n; i++'><B Mode='217'/></L>";

// Only the three-part TRY ends with an empty line: its 14 entries pass the ten-entry limit for the
// separator. The switch has exactly ten entries, and each TRY in the first case has eight, so none
// of them gets one.
const UnitCase kCases[] = {
    {"Java writes try and catch in lower case and its resources after try; its blocks close with a brace "
     "alone",
     kTry + kTryFinally,
     GeneratorUnit::XMLJava,
     {"try ", "{", "  a();", "}", "catch (Exception e)", "{", "  h();", "}  //end of TRY [t]",
      "try (var r = open())", "{", "  a();", "}", "finally", "{", "  f();", "}  //end of TRY [t]"}},
    {"C/Cpp keeps the macro style",
     kTry,
     GeneratorUnit::XMLCpp,
     {"TRY ", "{", "  a();", "}", "CATCH (Exception e)", "{", "  h();", "};  //end of TRY [t]"}},
    {"every part of a TRY in its order; a handler without a clause is bare where allowed",
     kThreeParts,
     GeneratorUnit::XMLCSharp,
     {"try ", "{", "}", "catch (A a)", "{", "  x();", "}", "catch", "{", "}", "finally", "{", "  f();",
      "};  //end of TRY [t]", ""}},
    {"JavaScript writes the same parts",
     kThreeParts,
     GeneratorUnit::XMLJavaScript,
     {"try ", "{", "}", "catch (A a)", "{", "  x();", "}", "catch", "{", "}", "finally", "{", "  f();",
      "};  //end of TRY [t]", ""}},
    {"an empty default part gets a break in C/Cpp",
     kEmptyDefault,
     GeneratorUnit::XMLCpp,
     {"switch (k)", "{", "  case 1 : ", "  {", "    a();", "    break;", "  };  //end of CASE ITEM []",
      "  default :", "    break;", "};  //end of switch [s]"}},
    {"and in CSharp",
     kEmptyDefault,
     GeneratorUnit::XMLCSharp,
     {"switch (k)", "{", "  case 1 : ", "  {", "    a();", "    break;", "  };  //end of CASE ITEM []",
      "  default :", "    break;", "};  //end of switch [s]"}},
    {"Java accepts a label at the end of a block, but no ';' after a case's break",
     kEmptyDefault,
     GeneratorUnit::XMLJava,
     {"switch (k)", "{", "  case 1 : ", "  {", "    a();", "    break;", "  }  //end of CASE ITEM []",
      "  default :", "}  //end of switch [s]"}},
    {"CSharp writes a FOR without ';' as foreach",
     kForEach,
     GeneratorUnit::XMLCSharp,
     {"foreach (var x in xs)", "{", "};  //end of FOR [f]", "for (int i = 0; i < n; i++)", "{",
      "};  //end of FOR [f]"}},
    {"other languages keep for",
     kForEach,
     GeneratorUnit::XMLJava,
     {"for (var x in xs)", "{", "}  //end of FOR [f]", "for (int i = 0; i < n; i++)", "{",
      "}  //end of FOR [f]"}},
    {"a SET with a header is that header and a block",
     kHeadedSet,
     GeneratorUnit::XMLCSharp,
     {"lock (gate)", "{", "  a();", "}"}},
    {"in Delphi with begin and end",
     "<S Mode='216' Caption='w' Source='with R do'><C Mode='210' Source='a;'/></S>",
     GeneratorUnit::XMLPascal,
     {"with R do", "begin", "  a;", "end;"}},
    {"a Delphi FINALLY part writes its keyword",
     "<T Mode='901' Caption='t'><B Mode='217'><C Mode='210' Source='a;'/></B>"
     "<F Mode='906' Caption='finally'><C Mode='210' Source='f;'/></F></T>",
     GeneratorUnit::XMLPascal,
     {"try ", "  a;", "finally", "  f;", "end;  //end of TRY [t]"}},
};

TEST(LanguageTemplates, EachLanguageWritesWhatItsCompilerAccepts)
{
    for (const UnitCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Uses indent 2 with captions and comments off, so the only caption text that shows is the
        // one inside the end markers.
        EXPECT_EQ(unwrapped(generate(underRoot(c.body), c.unit, options(2, false, false))), joined(c.lines));
    }
}

// Once a multi-line literal is open, the lines that continue it are taken over unindented. Code
// after the literal closes, and lines inside a block comment, get the indent of the WHILE body
// again.
TEST(LanguageTemplates, LinesInsideALiteralThatSpansLinesAreNotIndented)
{
    const struct
    {
        GeneratorUnit unit;
        const char* source; // XML-escaped
        std::vector<std::string> body;
    } cases[] = {
        {GeneratorUnit::XMLJava,
         "s = &quot;&quot;&quot;&#10;  a&#10;b&quot;&quot;&quot;;&#10;t = 1;",
         {"  s = \"\"\"", "  a", "b\"\"\";", "  t = 1;"}},
        {GeneratorUnit::XMLCSharp,
         "s = @&quot;a&#10;&quot;&quot;b&#10;c&quot;;&#10;t = 1;",
         {"  s = @\"a", "\"\"b", "c\";", "  t = 1;"}},
        {GeneratorUnit::XMLJavaScript,
         "s = `a&#10;b ${x}&#10;c`;&#10;/* note&#10;more */ t = 1;",
         {"  s = `a", "b ${x}", "c`;", "  /* note", "  more */ t = 1;"}},
        {GeneratorUnit::XMLCpp,
         "s = R&quot;x(a&#10;)&quot;&#10;b)x&quot;;&#10;t = 1;",
         {"  s = R\"x(a", ")\"", "b)x\";", "  t = 1;"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.unit));
        // The statement sits in a WHILE body, one indent of 2 deep, so the lines outside the
        // literal begin with two blanks.
        const std::string xml = underRoot(std::string("<W Mode='601' Caption='w' Source='x'><B Mode='217'>") +
                                          "<C Mode='210' Source='" + c.source + "'/></B></W>");
        std::vector<std::string> lines = {"while (x)", "{"};
        lines.insert(lines.end(), c.body.begin(), c.body.end());
        // Java closes blocks with a brace alone; the other C-style languages add ';'.
        lines.push_back(c.unit == GeneratorUnit::XMLJava ? "}  //end of WHILE [w]"
                                                         : "};  //end of WHILE [w]");
        EXPECT_EQ(unwrapped(generate(xml, c.unit, options(2, false, false))), joined(lines));
    }
}

// The trailing empty entry is the empty line a function always adds after its closing line.
TEST(LanguageTemplates, CSharpClosesAFunctionWithABrace)
{
    const std::string xml = underRoot("<F Mode='1201' Source='void F()'><C Mode='210' Source='a();'/></F>");
    EXPECT_EQ(generate(xml, GeneratorUnit::XMLCSharp, options(2, false, false)),
              joined({"void F()", "{", "  a();", "}", ""}));
    EXPECT_EQ(generate(xml, GeneratorUnit::XMLJava, options(2, false, false)),
              joined({"void F()", "{", "  a();", "};", ""}));
}

TEST(LanguageTemplates, DefaultPartWithOnlyCommentsStillGetsItsBreak)
{
    // The default part's caption line is no statement: the label would still end the block.
    const std::string xml = underRoot("<S Mode='801' Caption='s' Source='k'><D Mode='805' Caption='default'>"
                                      "<C Mode='210' Caption='later' Source=''/></D></S>");
    // This case uses the default options, so captions are written. The comment-only child yields "
    // //later" and an indented empty line, neither of which counts as a statement, so the break is
    // still added.
    EXPECT_EQ(generate(xml, GeneratorUnit::XMLCpp, options(2)),
              joined({"//s", "switch (k)", "{", "  default :", "  //default", "    //later", "    ",
                      "    break;", "};  //end of switch [s]"}));
}

} // namespace
} // namespace ostrel::test
