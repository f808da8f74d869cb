/*
 * Drives VisioSurface against the recording application and checks both the calls it makes and the
 * top-level shapes it leaves behind. The cases cover box placement, polylines and arrow heads as
 * grouped lines, stencil masters for decisions and terminators, loop outlines, labels, text boxes,
 * and the stop after a failed call. Two cases test the static formula helpers directly. The
 * expected numbers follow one mapping: chart x divided by 100 gives inches, and chart y is
 * measured down from the page height 8.4, so (10, 20) lands at (0.1, 8.2). Each call to the
 * fixture's surface() starts a fresh application, so shape ids begin again at #1.
 */
#include "RecordingVisio.h"

#include "export/visio/VisioSurface.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

class VisioSurfaceTest : public ::testing::Test
{
protected:
    // A surface on a fresh drawing; the calls that made the drawing are not kept.
    VisioSurface& surface(const TVornConfig& settings = TVornConfig())
    {
        // Starting again resets the recorded page, selection and ids, which is why a second
        // surface() in a test numbers from #1.
        m_application = visio.start();
        // Opens the document, without which ActiveDocument and ActiveWindow fail.
        m_application->Documents().AddEx(QStringLiteral("basflo_m.vst"), 0, 4);
        // Dropping the AddEx line lets each expectation begin with the surface's first call.
        visio.calls.clear();
        m_surface = std::make_unique<VisioSurface>(*m_application, settings);
        return *m_surface;
    }

    RecordingVisio visio;

private:
    std::unique_ptr<VisioApplication> m_application;
    std::unique_ptr<VisioSurface> m_surface;
};

TEST_F(VisioSurfaceTest, StandardBoxIsPlacedInInchesFromTheTopEdgeWithSevenPointText)
{
    // A box with its axis at 65 and its top at 64, default settings at zoom 1: 1.0 by 0.24
    // inches with its pin at (0.65, 8.4 - 0.64 - 0.12).
    surface().DrawBox(QStringLiteral("Code"), false, 65, 64, 100, 44);
    // The rectangle is drawn at fixed corners and then placed through cells (1,1,0) to (1,1,3):
    // pin x, pin y, width, height. Text and character size follow.
    EXPECT_EQ(visio.calls, QStringList({
                               QStringLiteral("DrawRectangle(1,2,3,4) #1"),
                               QStringLiteral("#1.CellsSRC(1,1,0)=0.65"),
                               QStringLiteral("#1.CellsSRC(1,1,1)=7.64"),
                               QStringLiteral("#1.CellsSRC(1,1,2)=1"),
                               QStringLiteral("#1.CellsSRC(1,1,3)=0.24"),
                               QStringLiteral("#1.Text=Code"),
                               QStringLiteral("#1.CellsSRC(3,0,7)=7 pt"),
                           }));
}

TEST_F(VisioSurfaceTest, PolylineIsOneLinePerSegmentGroupedFromTheLastShapeDown)
{
    VisioSurface& s = surface();
    // Each of (0,0) and (10,20) maps as x/100 and 8.4 - y/100, giving (0,8.4) and (0.1,8.2).
    s.DrawPolyline({{0, 0}, {10, 20}});
    s.DrawPolyline({{100, 0}, {100, 50}, {150, 50}});
    EXPECT_EQ(visio.calls, QStringList({
                               // The chart's origin is the page point (0, 8.4); a single segment
                               // is a group of one line.
                               QStringLiteral("DrawLine(0,8.4,0.1,8.2) #1"),
                               QStringLiteral("DeselectAll"),
                               QStringLiteral("Select(#1,2)"),
                               QStringLiteral("Group(#1) #2"),
                               QStringLiteral("DrawLine(1,8.4,1,7.9) #3"),
                               QStringLiteral("DrawLine(1,7.9,1.5,7.9) #4"),
                               QStringLiteral("DeselectAll"),
                               QStringLiteral("Select(#4,2)"),
                               QStringLiteral("Select(#3,2)"),
                               QStringLiteral("Group(#3,#4) #5"),
                           }));
    // Each polyline ends up as a group of its own.
    EXPECT_EQ(visio.topLevel(),
              QStringList({QStringLiteral("group(line)"), QStringLiteral("group(line,line)")}));
}

TEST_F(VisioSurfaceTest, ArrowHeadIsGroupedWithTheConnectorDrawnBeforeIt)
{
    VisioSurface& s = surface();
    s.DrawPolyline({{100, 10}, {100, 50}});
    // Clearing leaves only the head's calls; its ids continue at #3 because the connector took #1
    // and its group #2.
    visio.calls.clear();
    s.DrawArrowHead(100, 47, true);
    // The head's five points, not scaled: tip 3 below the centre, corners 1.5 to the sides.
    EXPECT_EQ(visio.callsStartingWith({QStringLiteral("DrawLine")}),
              QStringList({
                  QStringLiteral("DrawLine(1,7.9,0.985,7.96) #3"),
                  QStringLiteral("DrawLine(0.985,7.96,1.015,7.96) #4"),
                  QStringLiteral("DrawLine(1.015,7.96,1,7.9) #5"),
                  QStringLiteral("DrawLine(1,7.9,1,7.96) #6"),
              }));
    // Lines #3 to #6 are grouped as #7, and then #7 is grouped with the connector's group #2 into
    // one top-level group #8.
    EXPECT_EQ(visio.topLevel(),
              QStringList({QStringLiteral("group(group(line),group(line,line,line,line))")}));

    s.DrawArrowHead(10, 50, false);
    // The head id starts at #9 after #8. With false the tip lies 3 above the given point: y 50 is
    // tip y 47, which maps to 7.93, and the corners at y 53 map to 7.87, with x 10 - 1.5 mapping
    // to 0.085.
    EXPECT_TRUE(visio.calls.contains(QStringLiteral("DrawLine(0.1,7.93,0.085,7.87) #9")));
}

TEST_F(VisioSurfaceTest, DecisionIsTheStencilMasterSizedTwiceTheBoxHalfWidthByTwiceTheHeight)
{
    // Width 2 is twice the 1-inch box half width, and height 0.48 is twice 0.24. Pin y 7.16 is 8.4
    // - 1 - 0.24. The master is dropped at (3,7) and then moved by its cells.
    surface().DrawDecision(QStringLiteral("a < b"), 200, 100, 0, 0);
    EXPECT_EQ(visio.calls, QStringList({
                               QStringLiteral("Item(BASFLO_M.VSS)"),
                               QStringLiteral("ItemU(Decision)"),
                               QStringLiteral("Drop(Decision,3,7) #1"),
                               QStringLiteral("#1.CellsSRC(1,1,0)=2"),
                               QStringLiteral("#1.CellsSRC(1,1,1)=7.16"),
                               QStringLiteral("#1.CellsSRC(1,1,2)=1"),
                               QStringLiteral("#1.CellsSRC(1,1,3)=0.48"),
                               QStringLiteral("#1.Text=a < b"),
                               QStringLiteral("#1.CellsSRC(3,0,7)=7 pt"),
                           }));
}

TEST_F(VisioSurfaceTest, TerminatorIsHalfABoxWideAndItsMissingMasterIsIgnored)
{
    // Pin y 8.08 is 8.4 - 0.2 - 0.12, i.e. the top at 20 minus half the 0.24 height; the width is
    // 0.5.
    surface().DrawTerminator(QStringLiteral("START"), 65, 20);
    EXPECT_EQ(visio.calls, QStringList({
                               QStringLiteral("Item(BASFLO_M.VSS)"),
                               QStringLiteral("ItemU(Start/End)"),
                               QStringLiteral("Drop(Start/End,3,7) #1"),
                               QStringLiteral("#1.CellsSRC(1,1,0)=0.65"),
                               QStringLiteral("#1.CellsSRC(1,1,1)=8.08"),
                               QStringLiteral("#1.CellsSRC(1,1,2)=0.5"),
                               QStringLiteral("#1.CellsSRC(1,1,3)=0.24"),
                               QStringLiteral("#1.Text=START"),
                               QStringLiteral("#1.CellsSRC(3,0,7)=7 pt"),
                           }));

    // Without the master the text lands on whatever shape is last, and drawing goes on.
    visio.missingMasters << QStringLiteral("Start/End");
    VisioSurface& s = surface();
    s.DrawTerminator(QStringLiteral("START"), 65, 20); // an empty page: no shape to label
    s.DrawPolyline({{65, 44}, {65, 64}});
    s.DrawTerminator(QStringLiteral("END"), 65, 108);
    EXPECT_TRUE(s.status().ok());
    // The polyline draws line #1 and group #2, so END is written on #2. No Drop is logged because
    // the master never arrived.
    EXPECT_EQ(visio.callsStartingWith({QStringLiteral("#"), QStringLiteral("Drop")}),
              QStringList({QStringLiteral("#2.Text=END"), QStringLiteral("#2.CellsSRC(3,0,7)=7 pt")}));
}

TEST_F(VisioSurfaceTest, CollapsedCaseItemBoxHasTwoUngroupedInnerLinesFiveUnitsInside)
{
    // At axis 200 with half width 0.5 the edges are 1.5 and 2.5, and the inner lines sit 0.05
    // inside them at 1.55 and 2.45.
    surface().DrawBox(QStringLiteral("... ..."), true, 200, 100, 100, 44);
    EXPECT_EQ(
        visio.callsStartingWith({QStringLiteral("Draw"), QStringLiteral("Group"), QStringLiteral("#1.Text")}),
        QStringList({
            QStringLiteral("DrawRectangle(1,2,3,4) #1"),
            QStringLiteral("#1.Text=... ..."),
            // As high as the rectangle (8.4 - 1 down to 8.4 - 1.24).
            QStringLiteral("DrawLine(1.55,7.4,1.55,7.16) #2"),
            QStringLiteral("DrawLine(2.45,7.4,2.45,7.16) #3"),
        }));
    EXPECT_EQ(visio.topLevel(),
              QStringList({QStringLiteral("rect"), QStringLiteral("line"), QStringLiteral("line")}));
}

TEST_F(VisioSurfaceTest, ZeroBaseWidthGivesFiguresNoWidthWhileBoxesTakeTheElementsSize)
{
    // The walk falls back to 80 for a zero BaseWidth and lays out with it; the surface takes
    // BaseWidth·Zoom as it is, so a box starts at the axis and is as wide as the element's W.
    TVornConfig settings;
    settings.BaseWidth = 0;
    VisioSurface& s = surface(settings);
    s.DrawBox(QStringLiteral("Code"), false, 200, 100, 160, 50);
    s.DrawDecision(QStringLiteral("c"), 200, 200, 0, 0);
    s.DrawLoopShape(QStringLiteral("TRY"), LoopShapeKind::TopSlant, false, 200, 300);
    const QStringList sizes =
        visio.callsStartingWith({QStringLiteral("#1.CellsSRC(1,1"), QStringLiteral("#2.CellsSRC(1,1,2)")});
    // The box runs from the axis: width 1.6 is W 160, so pin x is 2 + 0.8 = 2.8. Height 0.3 is H
    // 50, so pin y is 8.4 - 1 - 0.15 = 7.25. The decision gets width 0.
    EXPECT_EQ(sizes, QStringList({
                         QStringLiteral("#1.CellsSRC(1,1,0)=2.8"),
                         QStringLiteral("#1.CellsSRC(1,1,1)=7.25"),
                         QStringLiteral("#1.CellsSRC(1,1,2)=1.6"),
                         QStringLiteral("#1.CellsSRC(1,1,3)=0.3"),
                         QStringLiteral("#2.CellsSRC(1,1,2)=0"),
                     }));
    // The loop outline collapses onto the axis: U = 0, V = 24.
    EXPECT_TRUE(visio.calls.contains(QStringLiteral("DrawLine(2,5.4,2,5.4) #3")));
    EXPECT_TRUE(visio.calls.contains(QStringLiteral("DrawLine(2,5.4,1.76,5.16) #4")));
}

TEST_F(VisioSurfaceTest, LoopShapeOutlineIsOneLabelledGroupThenBarThenConnector)
{
    surface().DrawLoopShape(QStringLiteral("CATCH"), LoopShapeKind::Notched, true, 200, 100);
    // Here x 2, y 7.4, U 0.5 and V 0.24: 2 + 0.5 - 0.24 = 2.26, 2.26 - 0.12 = 2.14, and 7.4 - 0.12
    // = 7.28. The bar at 1.55 and the 0.2-inch connector below the outline are each grouped alone.
    EXPECT_EQ(
        visio.callsStartingWith({QStringLiteral("DrawLine"), QStringLiteral("Group"), QStringLiteral("#")}),
        QStringList({
            // (x-U, y), (x+U-V, y), (x+U-1.5V, y+V/2), (x+U-V, y+V), (x-U, y+V), back.
            QStringLiteral("DrawLine(1.5,7.4,2.26,7.4) #1"),
            QStringLiteral("DrawLine(2.26,7.4,2.14,7.28) #2"),
            QStringLiteral("DrawLine(2.14,7.28,2.26,7.16) #3"),
            QStringLiteral("DrawLine(2.26,7.16,1.5,7.16) #4"),
            QStringLiteral("DrawLine(1.5,7.16,1.5,7.4) #5"),
            QStringLiteral("Group(#1,#2,#3,#4,#5) #6"),
            QStringLiteral("#6.Text=CATCH"),
            QStringLiteral("#6.CellsSRC(3,0,7)=7 pt"),
            QStringLiteral("DrawLine(1.55,7.4,1.55,7.16) #7"),
            QStringLiteral("Group(#7) #8"),
            QStringLiteral("DrawLine(2,7.16,2,6.96) #9"),
            QStringLiteral("Group(#9) #10"),
        }));

    // A fresh surface: the bottom-slant outline has four lines and no bar, and its second line
    // slants from 2.26 at the top to 2.5 at the bottom.
    surface().DrawLoopShape(QStringLiteral("TRY END"), LoopShapeKind::BottomSlant, true, 200, 100);
    EXPECT_EQ(visio.topLevel(),
              QStringList({QStringLiteral("group(line,line,line,line)"), QStringLiteral("group(line)")}))
        << "the bar belongs to the notched header only";
    EXPECT_TRUE(visio.calls.contains(QStringLiteral("DrawLine(2.26,7.4,2.5,7.16) #2")));
}

TEST_F(VisioSurfaceTest, LabelIsARectangleWithoutLineAndFillThenItsText)
{
    surface().DrawLabel(QStringLiteral("for i"), 150, 100, 107, 24);
    // mid(5) skips DrawRectangle and the four placement cells. The two zeroed cells are the ones
    // the test name calls line and fill.
    EXPECT_EQ(visio.calls.mid(5), QStringList({
                                      QStringLiteral("#1.CellsSRC(1,2,2)=0"),
                                      QStringLiteral("#1.CellsSRC(1,3,2)=0"),
                                      QStringLiteral("#1.Text=for i"),
                                      QStringLiteral("#1.CellsSRC(3,0,7)=7 pt"),
                                  }));
    // Pin x is (150 + 107/2) / 100 = 2.035.
    EXPECT_EQ(visio.calls.at(1), QStringLiteral("#1.CellsSRC(1,1,0)=2.035"));
}

TEST_F(VisioSurfaceTest, TextBoxTextStartsWithALineBreak)
{
    // Width 1.2 and height 0.4 come from W 120 and H 40.
    surface().DrawTextBox(QStringLiteral("a = 1;\r\nb = 2;\r\n"), 200, 100, 120, 40);
    EXPECT_TRUE(visio.calls.contains(QStringLiteral("#1.Text=\r\na = 1;\r\nb = 2;\r\n")));
    EXPECT_TRUE(visio.calls.contains(QStringLiteral("#1.CellsSRC(1,1,2)=1.2")));
    EXPECT_TRUE(visio.calls.contains(QStringLiteral("#1.CellsSRC(1,1,3)=0.4")));
}

TEST_F(VisioSurfaceTest, AFailedCallStopsEveryLaterOperation)
{
    visio.missingMasters << QStringLiteral("Decision");
    VisioSurface& s = surface();
    s.DrawDecision(QStringLiteral("c"), 200, 100, 0, 0);
    const int before = int(visio.calls.size());
    s.DrawBox(QStringLiteral("Code"), false, 200, 200, 100, 44);
    s.DrawPolyline({{0, 0}, {1, 1}});
    EXPECT_FALSE(s.status().ok());
    // The error text is the one the staged ItemU failure returned.
    EXPECT_EQ(s.status().error(), QStringLiteral("no master Decision"));
    // Nothing after the failure reaches the application, so the call count stays where it was.
    EXPECT_EQ(int(visio.calls.size()), before);
}

TEST(VisioSurfaceFormulas, CharacterSizeIsSevenTenthsOfTheZoomedFontRoundedHalfToEven)
{
    const struct
    {
        int fontSize;
        float zoom;
        const char* formula;
    } cases[] = {
        {10, 1.0f, "7 pt"}, {12, 1.0f, "8 pt"},  {10, 1.2f, "8 pt"}, {15, 1.0f, "10 pt"},
        {5, 1.0f, "4 pt"},  {25, 1.0f, "18 pt"}, {8, 0.5f, "3 pt"},
    };
    // Worked values at seven tenths: 12 gives 8.4, rounded to 8; 15 gives 10.5, rounded to 10; 5
    // gives 3.5, rounded to 4; 25 gives 17.5, rounded to 18; and 8 at zoom 0.5 gives 2.8, rounded
    // to 3.
    for (const auto& c : cases) {
        TVornConfig settings;
        settings.FontSize = std::uint8_t(c.fontSize);
        settings.Zoom = c.zoom;
        EXPECT_EQ(VisioSurface::characterSizeFormula(settings), QLatin1String(c.formula))
            << c.fontSize << " at " << c.zoom;
    }
}

TEST(VisioSurfaceFormulas, DecimalTextIsTheShortestFormUpToFifteenDigits)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {0.65, "0.65"},
        {8.4 - 0.64 - 0.12, "7.64"},
        {1.0, "1"},
        {-0.0, "0"},
        {1.0 / 3, "0.333333333333333"},
        {-2.5, "-2.5"},
        {12345678.9, "12345678.9"},
        {1e20, "1e+20"},
    };
    // Negative zero prints as "0", one third stops at fifteen digits, and 1e20 keeps exponent
    // form.
    for (const auto& c : cases)
        EXPECT_EQ(VisioSurface::decimalText(c.value), QLatin1String(c.text)) << c.value;
}

} // namespace
} // namespace ostrel::test
