// The rules every language shares: indent width, captions and comments as comment lines, how
// children's text is taken over, disabled nodes and the long-block separator.
#include "CodeGenTestSupport.h"

namespace ostrel::test {
namespace {

std::string inFunction(const std::string& statements)
{
    return "<Root Mode='0' Caption='' Source='R'><F Mode='1201' Caption='' Source='f()'>" + statements +
           "</F></Root>";
}

// The C text of a function holding the given lines (each already indented).
std::string functionText(std::initializer_list<std::string> inner)
{
    std::string out = crlf({"R", "", "f()", "{"});
    for (const std::string& l : inner)
        out += l + "\r\n";
    return out + crlf({"};", ""});
}

TEST(IndentRule, ZeroAndAboveTwelveMeanFive)
{
    const std::string xml = inFunction("<C Mode='210' Source='x;'/>");
    const std::pair<int, int> cases[] = {{0, 5}, {1, 1}, {5, 5}, {12, 12}, {13, 5}, {255, 5}};
    for (auto [setting, width] : cases) {
        SCOPED_TRACE(setting);
        for (GeneratorUnit unit : {GeneratorUnit::XMLCpp, GeneratorUnit::XMLPascal}) {
            const std::string text = generate(xml, unit, options(std::uint8_t(setting)));
            EXPECT_NE(text.find("\r\n" + spaces(width) + "x;\r\n"), std::string::npos) << text;
        }
    }
}

TEST(CaptionLine, CaptionIsCleanedOfLineBreaksAndTrimmed)
{
    struct Case
    {
        const char* caption;
        const char* cleaned;
    };
    const Case cases[] = {
        {"  A&#13;&#10;B  ", "AB"}, // line breaks deleted, not replaced
        {"A&#10;B&#13;C", "ABC"},   // lone LF and CR as well
        {"&#9; x y &#9;", "x y"},   // tabs count as blanks; inner blanks stay
        {"   ", ""},                // nothing left: no caption line, empty end marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const std::string xml = inFunction(std::string("<W Mode='601' Source='t' Caption='") + c.caption +
                                           "'><B Mode='217'/></W>");
        const std::string cleaned = c.cleaned;
        const std::string captionLine = cleaned.empty() ? std::string() : spaces(5) + "//" + cleaned + "\r\n";
        EXPECT_EQ(generate(xml), crlf({"R", "", "f()", "{"}) + captionLine +
                                     crlf({spaces(5) + "while (t)", spaces(5) + "{",
                                           spaces(5) + "};  //end of WHILE [" + cleaned + "]", "};", ""}));
    }
}

TEST(CaptionLine, EndMarkersCarryTheCaptionAlsoWhenCaptionsAreOff)
{
    const std::string xml =
        inFunction("<I Mode='301' Caption=' cond ' Source='c'><Y Mode='303' Caption='YES'/>"
                   "<N Mode='304' Caption='NO'/></I>");
    EXPECT_EQ(generate(xml, GeneratorUnit::XMLCpp, options(5, false, true)),
              functionText({spaces(5) + "if (c)", spaces(5) + "{", spaces(5) + "}", spaces(5) + "else",
                            spaces(5) + "{", spaces(5) + "};  //end of IF [cond]"}));
}

TEST(CommentLine, EveryLineOfACommentIsACommentLineAndAFinalBreakAddsNone)
{
    const std::string xml = inFunction(
        "<C Mode='210' Caption='' Source='x;' Comment=' first &#13;&#10;second&#13;third&#10;&#10;'/>"
        "<C Mode='210' Caption='' Source='y;' Comment=''/>");
    EXPECT_EQ(generate(xml),
              functionText({spaces(5) + "// first ", spaces(5) + "//second", spaces(5) + "//third",
                            spaces(5) + "//", spaces(5) + "x;", spaces(5) + "y;"}));
    EXPECT_EQ(generate(xml, GeneratorUnit::XMLCpp, options(5, true, false)),
              functionText({spaces(5) + "x;", spaces(5) + "y;"}));
}

TEST(CommentLine, CaptionComesBeforeComment)
{
    const std::string xml = inFunction("<C Mode='210' Caption='cap' Source='x;' Comment='why'/>");
    EXPECT_EQ(generate(xml), functionText({spaces(5) + "//cap", spaces(5) + "//why", spaces(5) + "x;"}));
}

TEST(TakingOverText, MultiLineSourceIsIndentedLineByLine)
{
    const std::string xml = inFunction("<C Mode='210' Caption='' Source='a;&#13;&#10;b;&#10;c;'/>");
    EXPECT_EQ(generate(xml), functionText({spaces(5) + "a;", spaces(5) + "b;", spaces(5) + "c;"}));
}

TEST(TakingOverText, RootsOwnLinesKeepTheirBreaksAndChildrenAreSplitIntoCrLfLines)
{
    // The document element's own source is joined as it is stored (a lone LF stays); a child's
    // lines are taken over and ended with CR LF, a trailing break giving one empty line.
    const std::string xml = "<Root Mode='0' Caption='' Source='head&#10;line'>"
                            "<C Mode='210' Source='a;&#10;b;&#13;'/></Root>";
    EXPECT_EQ(generate(xml), "head\nline\r\n\r\na;\r\nb;\r\n\r\n");
}

TEST(TakingOverText, EmptyLinesTakenOverIndentedBecomeIndentStrings)
{
    const std::string xml = inFunction("<C Mode='210' Caption='' Source=''/>"
                                       "<G Mode='1201' Caption='' Source='g()'/>");
    EXPECT_EQ(generate(xml, GeneratorUnit::XMLCpp, options(3)),
              functionText({spaces(3), spaces(3) + "g()", spaces(3) + "{", spaces(3) + "};", spaces(3)}));
}

TEST(DisabledNodes, LeaveOutTheirWholeSubtreeIncludingCaptionAndComment)
{
    const std::string xml = inFunction(
        "<C Mode='210' Caption='gone' Comment='gone' Source='x;' Enabled='False'/>"
        "<I Mode='301' Caption='' Source='c'><Y Mode='303' Enabled='False'><C Mode='210' Source='a;'/></Y>"
        "<N Mode='304'><C Mode='210' Source='b;'/></N></I>"
        "<T Mode='901' Caption=''><B Mode='217'><C Mode='210' Source='t;'/></B>"
        "<E Mode='903' Caption='ex' Source='Exception e' Enabled='False'><C Mode='210' "
        "Source='h;'/></E></T>");
    EXPECT_EQ(
        generate(xml, GeneratorUnit::XMLCpp, options(2)),
        functionText({"  if (c)", "  {", "  }", "  else", "  {", "    b;", "  };  //end of IF []", "  TRY ",
                      "  {", "    t;", "  }", "  CATCH (Exception e)", "  {", "  };  //end of TRY []"}));
}

TEST(DisabledNodes, EnabledValuesAreReadLeniently)
{
    struct Case
    {
        const char* value;
        bool generated;
    };
    // "True"/"False" in any case and "1"/"0" count; anything else is as good as absent.
    const Case cases[] = {{"False", false}, {"false", false}, {"FALSE", false}, {"0", false},
                          {"True", true},   {"tRuE", true},   {"1", true},      {"no", true},
                          {"", true},       {" False", true}, {"2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string xml =
            std::string("<Root Mode='0' Caption='' Source='R'><C Mode='210' Source='x;' Enabled='") +
            c.value + "'/></Root>";
        EXPECT_EQ(generate(xml), c.generated ? crlf({"R", "", "x;"}) : crlf({"R", ""}));
    }
}

// An IF's own entries (one comment line, then its construct) plus one line per statement.
std::string ifWithStatements(int yesStatements)
{
    std::string yes;
    for (int i = 0; i < yesStatements; ++i)
        yes += "<C Mode='210' Source='s;'/>";
    return "<Root Mode='0' Caption='' Source='R'><I Mode='301' Comment='c' Caption='' Source='x'><Y "
           "Mode='303'>" +
           yes + "</Y><N Mode='304'/></I><C Mode='210' Source='after;'/></Root>";
}

TEST(LongBlockSeparator, AppearsAfterAConstructOfElevenEntriesButNotTen)
{
    for (GeneratorUnit unit : {GeneratorUnit::XMLCpp, GeneratorUnit::XMLPascal}) {
        // C: 7 own entries + statements. Delphi: 4 own entries + statements.
        const int atTen = unit == GeneratorUnit::XMLCpp ? 3 : 6;
        const std::string ten = generate(ifWithStatements(atTen), unit);
        const std::string eleven = generate(ifWithStatements(atTen + 1), unit);
        EXPECT_NE(ten.find("]\r\nafter;\r\n"), std::string::npos) << ten;
        EXPECT_NE(eleven.find("]\r\n\r\nafter;\r\n"), std::string::npos) << eleven;
    }
}

TEST(LongBlockSeparator, IsNotDoubledAfterAnEmptyLineButAnIndentedEmptyLineIsNotEmpty)
{
    std::string statements;
    for (int i = 0; i < 8; ++i)
        statements += "<C Mode='210' Source='s;'/>";
    // A SET of 12 lines ends with a function's empty line taken over plain: nothing is added.
    const std::string set = "<Root Mode='0' Caption='' Source='R'><S Mode='216'>" + statements +
                            "<G Mode='1201' Source='g()'/></S><C Mode='210' Source='after;'/></Root>";
    EXPECT_EQ(
        generate(set, GeneratorUnit::XMLCpp, options(5, false, false)),
        crlf({"R", "", "s;", "s;", "s;", "s;", "s;", "s;", "s;", "s;", "g()", "{", "};", "", "after;"}));
    // A default part takes its children over indented, so the function's empty line arrives as
    // an indent string, which is not empty: the default part's separator follows it.
    const std::string sw = "<Root Mode='0' Caption='' Source='R'><S Mode='801' Source='k'><D Mode='805'>" +
                           statements + "<G Mode='1201' Source='g()'/></D></S></Root>";
    const std::string text = generate(sw, GeneratorUnit::XMLCpp, options(2, false, false));
    EXPECT_NE(text.find("\r\n    };\r\n    \r\n  \r\n};  //end of switch []\r\n\r\n"), std::string::npos)
        << text;
}

} // namespace
} // namespace ostrel::test
