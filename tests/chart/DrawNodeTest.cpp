#include "ChartTestSupport.h"

#include "chart/ChartSync.h"
#include "chart/DrawNode.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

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

TEST(DrawNode, LonePlainCodeIsABoxWithItsConnector)
{
    EXPECT_EQ(walk(R"(<C Mode="210" ShowDetailCode="2"/>)", false),
              lines({"box 'Code' 65,64 100x44", "line 65,88 65,108"}));
}

TEST(DrawNode, DetailedCodeIsATextBoxSizedByItsMetrics)
{
    EXPECT_EQ(walk(R"(<C Mode="210" Caption="a = b + c; // sum of b and c"/>)", false),
              lines({"textbox 'a = b + c; // sum of b and c|' 65,64 231x40", "line 65,104 65,124"}));
}

TEST(DrawNode, IfDrawsDiamondBranchesAndJoinWithoutArrowHeads)
{
    EXPECT_EQ(
        walk(R"(<IF Mode="301" Caption="a &gt; b"><Y Mode="303"/><N Mode="304"/></IF>)", false, 200, 100),
        lines({"decision 'a > b' 200,100", "line 200,148 200,168", "line 250,124 315,124 315,168",
               "line 315,212 315,212 200,212 200,232", "line 200,212 200,232", "box 'YES' 200,168 100x44",
               "line 200,192 200,212", "box 'ELSE' 315,168 100x44", "line 315,192 315,212"}));
}

TEST(DrawNode, ForOnScreenFillsItsHeaderAndLabelsItWithTheCaption)
{
    EXPECT_EQ(walk(R"(<F Mode="501" Caption="i"><c Mode="217"/></F>)", false),
              lines({"fill 65280 15,64 91,64 115,76 91,88 15,88 15,64", "label 'i' 15,64 88x24",
                     "line 65,88 65,108", "line 115,76 130,76 130,172 65,172 65,192", "arrow 130,128 down",
                     "line 65,132 65,152 0,152 0,76 15,76", "arrow 0,128 up", "box 'Set' 65,108 100x44",
                     "line 65,132 65,152"}));
}

TEST(DrawNode, ForInExportStyleOutlinesTheHeaderAndPrefixesFor)
{
    const QStringList calls = walk(R"(<F Mode="501" Caption="i"><c Mode="217"/></F>)", true);
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls[0], QStringLiteral("line 15,64 91,64 115,76 91,88 15,88 15,64"));
    EXPECT_EQ(calls[1], QStringLiteral("label 'for i' 15,64 88x24"));
    EXPECT_EQ(calls.mid(2), walk(R"(<F Mode="501" Caption="i"><c Mode="217"/></F>)", false).mid(2));
}

TEST(DrawNode, WhileTestsFirstAndLoopsBackAroundTheLeft)
{
    EXPECT_EQ(walk(R"(<W Mode="601" Caption="w"><c Mode="217"/></W>)", false),
              lines({"decision 'w' 65,84", "line 65,132 65,152", "line 115,108 130,108 130,216 65,216 65,236",
                     "arrow 130,150 down", "line 65,196 65,196 0,196 0,64 65,64 65,84", "arrow 0,150 up",
                     "box 'Set' 65,152 100x44", "line 65,176 65,196"}));
}

TEST(DrawNode, RepeatTestsBelowItsBody)
{
    EXPECT_EQ(
        walk(R"(<R Mode="701" Caption="r"><c Mode="217"/></R>)", false),
        lines({"decision 'r' 65,128", "line 65,176 65,196", "line 115,152 130,152 130,216 65,216 65,236",
               "arrow 130,184 down", "line 65,176 65,196 0,196 0,64 65,64 65,84", "arrow 0,130 up",
               "box 'Set' 65,84 100x44", "line 65,108 65,128"}));
}

TEST(DrawNode, SwitchLinksTheDiamondsAndJoinsTheColumns)
{
    EXPECT_EQ(
        walk(R"(<S Mode="801"><C Mode="804" Caption="1"/><D Mode="805" Caption="default"/></S>)", false),
        lines({"decision '1' 65,64", "line 65,112 65,152", "line 15,88 15,88", "line 115,88 145,88",
               "line 65,152 65,172", "arrow 65,148.5 down", "decision 'default' 195,64",
               "line 195,112 195,152", "line 145,88 145,88", "line 195,172 65,172 65,192",
               "line 195,152 195,172", "arrow 195,148.5 down"}));
}

TEST(DrawNode, SwitchInExportStyleDropsTheLeftStubAndMovesTheArrowHead)
{
    EXPECT_EQ(walk(R"(<S Mode="801"><C Mode="804" Caption="1"/></S>)", true),
              lines({"decision '1' 65,64", "line 65,112 65,152", "line 65,172 65,172 65,192",
                     "line 65,152 65,172", "arrow 65,149 down"}));
}

TEST(DrawNode, TryDrawsHeaderAndEndAroundItsParts)
{
    EXPECT_EQ(walk(R"(<T Mode="901"><b Mode="217"/><c Mode="903"/></T>)", false),
              lines({"loop 'TRY' top 65,64", "loop 'TRY END' bottom 65,196", "box 'Set' 65,108 100x44",
                     "line 65,132 65,152", "loop 'CATCH' notched bar 65,152"}));
}

TEST(DrawNode, CollapsedFiguresShowTheirKindOrPlaceholder)
{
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
