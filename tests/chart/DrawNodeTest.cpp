/*
 * Checks DrawNode, which walks a laid-out chart and issues drawing calls to a surface, by
 * recording those calls as text and comparing them with expected lists. walk() parses an XML
 * fragment, expands every figure, lays it out from a starting point and draws it into a
 * RecordingSurface, in screen or export style. lines() turns the expected C strings into a
 * QStringList for the comparison. The tests cover the shapes and connectors of each figure kind,
 * the name an empty figure shows for each Mode, the FOR header in export style, collapsed figures,
 * and children that never got a position.
 */
#include "ChartTestSupport.h"

#include "chart/ChartSync.h"
#include "chart/DrawNode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ostrel {
namespace {

// Expanding comes before layout, so every figure is measured open; the collapsed test below skips
// this step to keep the Expanded attributes it writes.
QStringList walk(const char* xml, bool exportStyle, double x = 65, double y = 64)
{
    auto doc = test::parseChart(xml);
    SyncSubtreeExpandedAll(doc->document_element());
    test::layOut(doc->document_element(), x, y);
    test::RecordingSurface surface(exportStyle);
    DrawNode(doc->document_element(), surface, test::defaultLengths(), TVornConfig());
    return surface.calls;
}

QStringList lines(std::initializer_list<const char*> texts)
{
    QStringList l;
    for (const char* t : texts)
        l << QString::fromUtf8(t);
    return l;
}

// Each figure's calls, in drawing order, for one small chart of its kind.
TEST(DrawNode, EachFigureDrawsItsShapesAndConnectors)
{
    // Each case gives a fragment, the style, the starting point and the exact calls in order. For
    // the lone Code at 65,64 the box is 100x44 and its connector runs 20 pixels down, from 88 to
    // 108.
    const struct
    {
        const char* what;
        const char* xml;
        bool exportStyle;
        double x;
        double y;
        std::initializer_list<const char*> calls;
    } cases[] = {
        {"lone plain Code: a box with its connector",
         R"(<C Mode="210" ShowDetailCode="2"/>)",
         false,
         65,
         64,
         {"box 'Code' 65,64 100x44", "line 65,88 65,108"}},
        {"detailed Code: a text box sized by its metrics",
         R"(<C Mode="210" Caption="a = b + c; // sum of b and c"/>)",
         false,
         65,
         64,
         {"textbox 'a = b + c; // sum of b and c|' 65,64 231x40", "line 65,104 65,124"}},
        {"IF: diamond, branches and join without arrow heads",
         R"(<IF Mode="301" Caption="a &gt; b"><Y Mode="303"/><N Mode="304"/></IF>)",
         false,
         200,
         100,
         {"decision 'a > b' 200,100", "line 200,148 200,168", "line 250,124 315,124 315,168",
          "line 315,212 315,212 200,212 200,232", "line 200,212 200,232", "box 'YES' 200,168 100x44",
          "line 200,192 200,212", "box 'ELSE' 315,168 100x44", "line 315,192 315,212"}},
        {"FOR on screen: a filled header labelled with the caption",
         R"(<F Mode="501" Caption="i"><c Mode="217"/></F>)",
         false,
         65,
         64,
         {"fill 65280 15,64 91,64 115,76 91,88 15,88 15,64", "label 'i' 15,64 88x24", "line 65,88 65,108",
          "line 115,76 130,76 130,172 65,172 65,192", "arrow 130,128 down",
          "line 65,132 65,152 0,152 0,76 15,76", "arrow 0,128 up", "box 'Set' 65,108 100x44",
          "line 65,132 65,152"}},
        {"WHILE: tests first and loops back around the left",
         R"(<W Mode="601" Caption="w"><c Mode="217"/></W>)",
         false,
         65,
         64,
         {"decision 'w' 65,84", "line 65,132 65,152", "line 115,108 130,108 130,216 65,216 65,236",
          "arrow 130,150 down", "line 65,196 65,196 0,196 0,64 65,64 65,84", "arrow 0,150 up",
          "box 'Set' 65,152 100x44", "line 65,176 65,196"}},
        {"REPEAT: tests below its body",
         R"(<R Mode="701" Caption="r"><c Mode="217"/></R>)",
         false,
         65,
         64,
         {"decision 'r' 65,128", "line 65,176 65,196", "line 115,152 130,152 130,216 65,216 65,236",
          "arrow 130,184 down", "line 65,176 65,196 0,196 0,64 65,64 65,84", "arrow 0,130 up",
          "box 'Set' 65,84 100x44", "line 65,108 65,128"}},
        {"SWITCH: links the diamonds and joins the columns",
         R"(<S Mode="801"><C Mode="804" Caption="1"/><D Mode="805" Caption="default"/></S>)",
         false,
         65,
         64,
         {"decision '1' 65,64", "line 65,112 65,152", "line 15,88 15,88", "line 115,88 145,88",
          "line 65,152 65,172", "arrow 65,148.5 down", "decision 'default' 195,64", "line 195,112 195,152",
          "line 145,88 145,88", "line 195,172 65,172 65,192", "line 195,152 195,172",
          "arrow 195,148.5 down"}},
        {"SWITCH in export style: no left stub, the arrow head moved",
         R"(<S Mode="801"><C Mode="804" Caption="1"/></S>)",
         true,
         65,
         64,
         {"decision '1' 65,64", "line 65,112 65,152", "line 65,172 65,172 65,192", "line 65,152 65,172",
          "arrow 65,149 down"}},
        {"TRY: header and end around its parts",
         R"(<T Mode="901"><b Mode="217"/><c Mode="903"/></T>)",
         false,
         65,
         64,
         {"loop 'TRY' top 65,64", "loop 'TRY END' bottom 65,196", "box 'Set' 65,108 100x44",
          "line 65,132 65,152", "loop 'CATCH' notched bar 65,152"}},
    };
    // A mismatch names the case through its what text, since the cases share one loop.
    for (const auto& c : cases)
        EXPECT_EQ(walk(c.xml, c.exportStyle, c.x, c.y), lines(c.calls)) << c.what;
}

// A figure without statements is a box that names its kind; CATCH and FINALLY keep their own
// header.
TEST(DrawNode, AnEmptyFigureShowsTheNameOfItsKind)
{
    // Each Mode value is paired with the name its empty figure shows. Modes with no name,
    // including negative values and the largest int, show "UNDEF" followed by the number.
    const std::pair<int, const char*> kinds[] = {
        {-1, "FILE"},
        {0, "FILE"},
        {216, "Set"},
        {217, "Set"},
        {301, "IF"},
        {302, "IF_EXPR"},
        {303, "YES"},
        {304, "ELSE"},
        {305, "NO"},
        {501, "FOR"},
        {503, "Circle"},
        {601, "WHILE"},
        {602, "WHILE_Expr"},
        {603, "Circle"},
        {701, "DO-WHILE"},
        {702, "Circle"},
        {801, "SWITCH"},
        {901, "TRY"},
        {902, "TRY-BODY"},
        {1002, "Goto"},
        {1003, "Break"},
        {1004, "Continue"},
        {1005, "Return"},
        {1201, "Function"},
        {214, "UNDEF 214"},
        {905, "UNDEF 905"},
        {1, "UNDEF 1"},
        {209, "UNDEF 209"},
        {1202, "UNDEF 1202"},
        {-2, "UNDEF -2"},
        {2147483647, "UNDEF 2147483647"},
    };
    for (const auto& [mode, name] : kinds) {
        const std::string xml = "<x Mode=\"" + std::to_string(mode) + "\"/>";
        EXPECT_EQ(walk(xml.c_str(), false),
                  lines({("box '" + std::string(name) + "' 65,64 100x44").c_str(), "line 65,88 65,108"}))
            << mode;
    }
    // A Code statement with ShowDetailCode 2 is drawn as a plain box labelled Code, not as a text
    // box.
    EXPECT_EQ(walk(R"(<C Mode="210" ShowDetailCode="2"/>)", false).value(0),
              QStringLiteral("box 'Code' 65,64 100x44"));
    // CATCH (903) and FINALLY (906) keep their notched loop header even when empty.
    EXPECT_EQ(walk(R"(<x Mode="903"/>)", false).value(0), QStringLiteral("loop 'CATCH' notched bar 65,64"));
    EXPECT_EQ(walk(R"(<x Mode="906"/>)", false).value(0), QStringLiteral("loop 'FINALLY' notched bar 65,64"));
}

TEST(DrawNode, ForInExportStyleOutlinesTheHeaderAndPrefixesFor)
{
    // Export style outlines the FOR header with a line instead of filling it, and puts "for "
    // before the caption; every later call matches screen style.
    const QStringList calls = walk(R"(<F Mode="501" Caption="i"><c Mode="217"/></F>)", true);
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls[0], QStringLiteral("line 15,64 91,64 115,76 91,88 15,88 15,64"));
    EXPECT_EQ(calls[1], QStringLiteral("label 'for i' 15,64 88x24"));
    EXPECT_EQ(calls.mid(2), walk(R"(<F Mode="501" Caption="i"><c Mode="217"/></F>)", false).mid(2));
}

TEST(DrawNode, CollapsedFiguresShowTheirKindOrPlaceholder)
{
    // Nothing here calls SyncSubtreeExpandedAll, so the Expanded attributes as written decide. The
    // collapsed IF shows its kind, and the collapsed case shows the bar placeholder instead of its
    // Break.
    auto doc = test::parseChart(R"(<F Mode="0" Expanded="True">
        <IF Mode="301" Expanded="False"><Y Mode="303"/><N Mode="304"/></IF>
        <S Mode="801" Expanded="True"><C Mode="804" Expanded="False" Caption="k"><x Mode="1003"/></C></S>
        <E Mode="906" Expanded="True"><x Mode="1003" Expanded="False"/></E>
      </F>)");
    test::layOut(doc->document_element(), 65, 64);
    test::RecordingSurface surface;
    DrawNode(doc->document_element(), surface, test::defaultLengths(), TVornConfig());
    EXPECT_EQ(
        surface.calls,
        lines({"box 'IF' 65,64 100x44", "line 65,88 65,108", "decision 'k' 65,108", "line 65,156 65,196",
               "line 15,132 15,132", "line 65,260 65,260 65,280", "line 65,240 65,260", "arrow 65,236.5 down",
               "box '... ...' bars 65,196 100x44", "line 65,220 65,240", "loop 'FINALLY' notched 65,280",
               "box 'Break' 65,324 100x44", "line 65,348 65,368"}));
}

// Both the IF's third child and the Code's child never receive a position, so only one ELSE box is
// drawn and no Break.
TEST(DrawNode, ChildrenWithoutPositionAreSkipped)
{
    // The third child of an IF is never measured or placed, and a Code element is a leaf.
    const QStringList calls = walk(
        R"(<F Mode="0"><IF Mode="301"><Y Mode="303"/><N Mode="304"/><N Mode="304"/></IF><C Mode="210" ShowDetailCode="2"><x Mode="1003"/></C></F>)",
        false);
    EXPECT_EQ(calls.filter(QStringLiteral("box 'ELSE'")).size(), 1);
    EXPECT_EQ(calls.filter(QStringLiteral("Break")).size(), 0);
    EXPECT_EQ(calls.filter(QStringLiteral("box 'Code'")).size(), 1);
}

} // namespace
} // namespace ostrel
