/*
 * Checks where placement puts children: X is the vertical axis through an element and Y its top,
 * written by layOut after measuring. Expected values follow from the measured sizes at the default
 * lengths. For example, an IF at (200, 100) puts its branches 2·24 + 20 = 68 lower and its NO axis
 * 50 + 15 + 50 = 115 to the right of the YES axis.
 */
#include "ChartTestSupport.h"

#include "chart/ChartMetrics.h"
#include "chart/ChartPlacement.h"
#include "chart/ChartSync.h"
#include "model/XmlAttributes.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::nodeAt;
using test::parseChart;

using test::layOut;

// Reads an element's stored position; -1 stands for an absent attribute, so an unplaced element
// shows up plainly in a failure.
QPointF pos(pugi::xml_node n)
{
    return {attrDouble(n, "X").value_or(-1), attrDouble(n, "Y").value_or(-1)};
}

TEST(Placement, IfPutsYesBelowTheDiamondAndNoToTheRight)
{
    auto doc = parseChart(R"(<IF Mode="301"><Y Mode="303"/><N Mode="304"/></IF>)");
    SyncSubtreeExpandedAll(doc->document_element());
    layOut(doc->document_element(), 200, 100);
    EXPECT_EQ(pos(nodeAt(*doc, {0})), QPointF(200, 168));
    EXPECT_EQ(pos(nodeAt(*doc, {1})), QPointF(315, 168));
}

// The NO axis moves right by the FOR's overhang of 15, to 330. The FOR's body starts 44 below the
// FOR's top.
TEST(Placement, NoBranchMovesRightByItsOwnOverhang)
{
    auto doc = parseChart(
        R"(<IF Mode="301"><Y Mode="303"/><N Mode="304"><F Mode="501"><c Mode="217"/></F></N></IF>)");
    SyncSubtreeExpandedAll(doc->document_element());
    layOut(doc->document_element(), 200, 100);
    EXPECT_EQ(pos(nodeAt(*doc, {1})), QPointF(330, 168));
    EXPECT_EQ(pos(nodeAt(*doc, {1, 0})), QPointF(330, 168));
    EXPECT_EQ(pos(nodeAt(*doc, {1, 0, 0})), QPointF(330, 168 + 44));
}

// Items start 88 below the SWITCH's top and their axes step by 130, which is a box width plus
// 2·15.
TEST(Placement, SwitchSetsItsItemsSideBySideBelowTheDiamondRow)
{
    auto doc = parseChart(R"(<S Mode="801"><C Mode="804"/><C Mode="804"/><D Mode="805"/></S>)");
    SyncSubtreeExpandedAll(doc->document_element());
    layOut(doc->document_element(), 200, 100);
    EXPECT_EQ(pos(nodeAt(*doc, {0})), QPointF(200, 188));
    EXPECT_EQ(pos(nodeAt(*doc, {1})), QPointF(330, 188));
    EXPECT_EQ(pos(nodeAt(*doc, {2})), QPointF(460, 188));
}

TEST(Placement, SwitchColumnsLeaveRoomForOverhangs)
{
    // The second item holds a FOR, whose return lane sticks out 15 to the left.
    auto doc = parseChart(
        R"(<S Mode="801"><C Mode="804"><F Mode="501"><c Mode="217"/></F></C><D Mode="805"><F Mode="501"><c Mode="217"/></F></D></S>)");
    SyncSubtreeExpandedAll(doc->document_element());
    layOut(doc->document_element(), 200, 100);
    // Item 0 reaches right to 200 - 50 + 115 = 265; item 1's box starts 30 later, its axis 15 + 50 further.
    EXPECT_EQ(pos(nodeAt(*doc, {1})), QPointF(265 + 30 + 15 + 50, 188));
}

// Bodies start 88 below a WHILE, 20 below a REPEAT and 44 below a FOR or TRY.
TEST(Placement, LoopBodiesStartBelowTheirHeaders)
{
    const struct
    {
        const char* xml;
        double bodyY;
    } cases[] = {
        {R"(<W Mode="601"><c Mode="217"/></W>)", 188},
        {R"(<R Mode="701"><c Mode="217"/></R>)", 120},
        {R"(<F Mode="501"><c Mode="217"/></F>)", 144},
        {R"(<T Mode="901"><b Mode="217"/><c Mode="903"/></T>)", 144},
    };
    for (const auto& c : cases) {
        auto doc = parseChart(c.xml);
        SyncSubtreeExpandedAll(doc->document_element());
        layOut(doc->document_element(), 200, 100);
        EXPECT_EQ(pos(nodeAt(*doc, {0})), QPointF(200, c.bodyY)) << c.xml;
    }
}

// The TRY body at 108 stacks its statements at 108 and 152. The CATCH follows at 108 + 88 = 196,
// and its first statement sits below a 44-high header, at 240.
TEST(Placement, SequencesStackAndTryPartsFollowTheBody)
{
    auto doc = parseChart(
        R"(<T Mode="901"><b Mode="217"><x Mode="1003"/><x Mode="1004"/></b><c Mode="903"><x Mode="1005"/></c></T>)");
    SyncSubtreeExpandedAll(doc->document_element());
    layOut(doc->document_element(), 65, 64);
    EXPECT_EQ(pos(nodeAt(*doc, {0, 0})), QPointF(65, 108));
    EXPECT_EQ(pos(nodeAt(*doc, {0, 1})), QPointF(65, 152));
    EXPECT_EQ(pos(nodeAt(*doc, {1})), QPointF(65, 196));
    EXPECT_EQ(pos(nodeAt(*doc, {1, 0})), QPointF(65, 240));
}

// The Expanded attributes are kept as written here. A collapsed IF is placed but its branches are
// not. The third IF branch and the second loop child are never measured and get no X. Collapsed
// children of expanded parents are still placed.
TEST(Placement, CollapsedAndUnmeasuredChildrenGetNoPosition)
{
    auto doc = parseChart(R"(<F Mode="0" Expanded="True">
        <IF Mode="301" Expanded="False"><Y Mode="303" Expanded="False"/><N Mode="304" Expanded="False"/></IF>
        <IF Mode="301" Expanded="True"><Y Mode="303" Expanded="False"/><N Mode="304" Expanded="False"/><N Mode="304" Expanded="False"/></IF>
        <L Mode="601" Expanded="True"><b Mode="217" Expanded="False"/><b Mode="217" Expanded="False"/></L>
      </F>)");
    layOut(doc->document_element(), 65, 64);
    EXPECT_EQ(pos(nodeAt(*doc, {0})), QPointF(65, 64));
    EXPECT_FALSE(hasAttr(nodeAt(*doc, {0, 0}), "X"));
    EXPECT_TRUE(hasAttr(nodeAt(*doc, {1, 1}), "X"));
    EXPECT_FALSE(hasAttr(nodeAt(*doc, {1, 2}), "X"));
    EXPECT_TRUE(hasAttr(nodeAt(*doc, {2, 0}), "X"));
    EXPECT_FALSE(hasAttr(nodeAt(*doc, {2, 1}), "X"));
}

// The second statement sits at 0.5 plus the first one's unrounded height of about 52.8, not 53.
TEST(Placement, FractionalPositionsUseTheStoredFractions)
{
    const float s = 1.2f;
    const ScaledLengths l{50 * s, 24 * s, 15 * s, 20 * s};
    auto doc = parseChart(R"(<F Mode="0"><a Mode="1003"/><b Mode="1003"/></F>)");
    SyncSubtreeExpandedAll(doc->document_element());
    layOut(doc->document_element(), 10, 0.5, l);
    EXPECT_EQ(attrDouble(nodeAt(*doc, {1}), "Y"), 0.5 + (double(l.BH) + double(l.SV)));
}

} // namespace
} // namespace ostrel
