// The window's selection: tree clicks, chart clicks and double clicks, the inspector and the move
// buttons, driven through real mouse events on the offscreen platform.
#include "WindowTestSupport.h"

#include "chart/ChartColors.h"
#include "chart/ChartNumbers.h"
#include "chart/ChartRefresh.h"
#include "model/XmlAttributes.h"
#include "ui/ChartView.h"
#include "ui/NodeInspector.h"
#include "ui/NodeTreeView.h"
#include "ui/ProjectTreeModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Paths in the menu-loop example.
const std::vector<int> kWhile{0, 0}, kBody{0, 0, 0}, kShowMenu{0, 0, 0, 0}, kIf{0, 0, 0, 1},
    kYes{0, 0, 0, 1, 0}, kNo{0, 0, 0, 1, 1}, kSwitch{0, 0, 0, 2}, kHello{0, 0, 0, 2, 0}, kQuit{0, 0, 0, 2, 2},
    kDefault{0, 0, 0, 2, 3}, kGreet{0, 0, 0, 2, 0, 0};

class SelectionTest : public ::testing::Test
{
protected:
    void SetUp() override { f.open(examplePath("menu-loop.xml")); }
    TMainForm& w() { return *f.window; }
    WindowFixture f;
};

TEST_F(SelectionTest, OpeningAFileShowsTheWholeTreeExpandedAndChartsFromRoot)
{
    EXPECT_EQ(w().chartRoot(), w().document().root());
    EXPECT_EQ(w().currentNode(), w().document().root());
    EXPECT_FALSE(w().document().isModified());
    EXPECT_EQ(w().languageText(), QStringLiteral("Delphi"));
    EXPECT_EQ(w().inspector()->values().caption, QStringLiteral("Menu loop"));
    // Every item is bound to the element at its path, carries its caption, and is expanded when
    // it has children (and only then: the view would keep expanded leaves for nothing); every
    // visible element was placed by the chart.
    int items = 0;
    const QAbstractItemModel* model = w().treeModel();
    std::vector<QModelIndex> rows{model->index(0, 0)};
    while (!rows.empty()) {
        const QModelIndex row = rows.back();
        rows.pop_back();
        ++items;
        const pugi::xml_node element = w().elementOf(row);
        ASSERT_TRUE(element);
        EXPECT_EQ(w().indexOf(element), row);
        const std::string text = row.data().toString().toStdString();
        EXPECT_EQ(row.data().toString(), attrQString(element, "Caption"));
        const int children = model->rowCount(row);
        EXPECT_EQ(w().treeView()->isExpanded(row), children > 0) << text;
        EXPECT_EQ(attrQString(element, "Expanded"),
                  children > 0 ? QStringLiteral("True") : QStringLiteral("False"));
        EXPECT_TRUE(isPlaced(element) || element == w().document().root()) << text;
        for (int r = 0; r < children; ++r)
            rows.push_back(model->index(r, 0, row));
    }
    EXPECT_EQ(items, 20);
    EXPECT_FALSE(w().chartView()->image().isNull());
}

TEST_F(SelectionTest, TreeClickFillsTheInspectorAndFramesTheNode)
{
    f.clickTreeItem(f.itemAt(kIf));
    const pugi::xml_node ifNode = f.at(kIf);
    EXPECT_EQ(w().currentNode(), ifNode);
    const NodeInspector::Values v = w().inspector()->values();
    EXPECT_EQ(v.caption, QStringLiteral("Nothing typed?"));
    EXPECT_EQ(v.source, QStringLiteral("Choice = ''"));
    EXPECT_TRUE(v.enabled);
    EXPECT_TRUE(w().inspector()->isEnabled());

    // The frame turns the white around the figure into the selection colour.
    const ChartBox b = readChartBox(ifNode);
    const double left = roundHalfEven(b.X - b.E - double(w().drawing().lengths.BW));
    const QPoint corner(int(left - double(w().drawing().lengths.SH) / 2) + 1,
                        int(b.Y - double(w().drawing().lengths.SV) / 2) + 1);
    const std::uint32_t bgr = resolvedColorValue(w().settings().SelectedColor);
    EXPECT_EQ(w().chartView()->image().pixel(corner) & 0xFFFFFFu,
              qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)) & 0xFFFFFFu);
}

TEST_F(SelectionTest, ChartClicksSelectTheFigureUnderTheMouse)
{
    // Inside the IF's box but above its branches: the IF itself.
    f.clickChart(f.figureTop(f.at(kIf)));
    EXPECT_EQ(w().currentNode(), f.at(kIf));
    EXPECT_EQ(w().treeView()->currentIndex(), f.itemAt(kIf));
    EXPECT_EQ(w().inspector()->values().caption, QStringLiteral("Nothing typed?"));

    // A leaf inside a CASE item.
    f.clickChart(f.boxCentre(f.at(kGreet)));
    EXPECT_EQ(w().currentNode(), f.at(kGreet));

    // A collapsed compound answers for everything inside it.
    w().treeView()->setExpanded(f.itemAt(kSwitch), false);
    w().UpdateChart();
    f.clickChart(f.boxCentre(f.at(kSwitch)));
    EXPECT_EQ(w().currentNode(), f.at(kSwitch));

    // Empty space: no current node, and an inspector that can edit nothing.
    const QString before = attrQString(f.at(kSwitch), "Caption");
    f.clickChart(QPoint(2, 2));
    EXPECT_FALSE(w().currentNode());
    EXPECT_FALSE(w().inspector()->isEnabled());
    w().inspector()->captionEditor()->setPlainText(QStringLiteral("typed into nothing"));
    EXPECT_EQ(attrQString(f.at(kSwitch), "Caption"), before);
    EXPECT_FALSE(w().document().isModified());
}

TEST_F(SelectionTest, ACollapsedChartRootIsHitWherever)
{
    f.clickTreeItem(f.itemAt(kWhile));
    w().SetAsChartRoot();
    w().treeView()->setExpanded(f.itemAt(kWhile), false);
    w().UpdateChart();
    EXPECT_EQ(w().chartRoot(), f.at(kWhile));
    for (QPoint p : {QPoint(1, 1),
                     QPoint(w().chartView()->image().width() - 2, w().chartView()->image().height() - 2)}) {
        // Another node current, outside the chart: making one inside the collapsed root current
        // would open its row, and with it the root.
        w().session().setCurrentNode(f.at({0}));
        ASSERT_FALSE(w().treeView()->isExpanded(f.itemAt(kWhile)));
        f.clickChart(p);
        EXPECT_EQ(w().currentNode(), f.at(kWhile));
    }
}

TEST_F(SelectionTest, ClicksOnAChartShrunkToFitHitTheDrawnFigures)
{
    // Six hundred statements in a row are far taller than the largest picture.
    QString xml = QStringLiteral("<Root Mode=\"0\" Caption=\"big\"><FUNCTION Mode=\"1201\" Caption=\"f\">");
    for (int i = 0; i < 600; ++i)
        xml += QStringLiteral("<CODE Mode=\"210\" Caption=\"step %1\" ShowDetailCode=\"2\"/>").arg(i);
    xml += QStringLiteral("</FUNCTION></Root>");
    openText(f, xml.toUtf8().constData());
    ASSERT_LT(w().drawing().scale, 0.9f);
    for (int i : {0, 299, 450}) {
        f.clickChart(f.boxCentre(f.at({0, i})));
        EXPECT_EQ(w().currentNode(), f.at({0, i}))
            << i << " at " << f.boxCentre(f.at({0, i})).y() << " in a picture "
            << w().drawing().image.height() << " high, widget " << w().chartView()->imageWidget()->height();
    }
}

TEST_F(SelectionTest, TheChartPageShowsTheRowsOfABigChartItIsScrolledTo)
{
    // The chart page draws the rows of a big chart as they come into view; what it shows there
    // must be the chart, frame included, as a picture drawn whole has it.
    QString xml = QStringLiteral("<Root Mode=\"0\" Caption=\"big\"><FUNCTION Mode=\"1201\" Caption=\"f\">");
    for (int i = 0; i < 300; ++i)
        xml += QStringLiteral("<IF Mode=\"301\" Caption=\"x > %1\"><YES Mode=\"303\"><CODE Mode=\"210\" "
                              "Caption=\"step %1\"/></YES><NO Mode=\"304\"/></IF>")
                   .arg(i);
    xml += QStringLiteral("</FUNCTION></Root>");
    openText(f, xml.toUtf8().constData());
    f.clickTreeItem(f.itemAt({0, 150}));

    QWidget* image = w().chartView()->imageWidget();
    ASSERT_GT(image->height(), 4 * w().chartView()->viewport()->height());
    const QRect middle(0, f.figureTop(f.at({0, 150})).y() - 150, image->width(), 300);
    w().chartView()->ensureImageRectVisible(middle);
    QApplication::processEvents();
    const QImage shown = image->grab(middle).toImage().convertToFormat(QImage::Format_RGB32);

    TVornConfig settings = w().settings();
    settings.Zoom = float(double(settings.Zoom) * w().chartPixelRatio());
    ChartDrawing whole;
    ASSERT_TRUE(RefreshChart(w().chartRoot(), w().currentNode(), settings, {}, whole).ok());
    EXPECT_EQ(shown, whole.image.copy(middle));
    EXPECT_EQ(w().chartView()->image(), whole.image);
}

TEST_F(SelectionTest, OnADenseScreenTheChartHasTwiceThePixelsAndClicksStillHit)
{
    const QSize single = w().drawing().image.size();
    w().setChartPixelRatio(2.0);
    w().UpdateChart();
    const QImage& image = w().chartView()->image();
    EXPECT_NEAR(image.width(), 2 * single.width(), 4);
    EXPECT_NEAR(image.height(), 2 * single.height(), 4);
    // On the screen it takes the room of the single-density picture.
    EXPECT_NEAR(w().chartView()->imageWidget()->width(), single.width(), 2);
    // Mouse positions are screen pixels; the figures are found at half their picture position.
    for (const std::vector<int>& path : {kIf, kGreet, kShowMenu}) {
        const QPoint inPicture = path == kIf ? f.figureTop(f.at(path)) : f.boxCentre(f.at(path));
        f.clickChart(inPicture / 2);
        EXPECT_EQ(w().currentNode(), f.at(path)) << attrQString(f.at(path), "Caption").toStdString();
    }
}

TEST_F(SelectionTest, DoubleClickTogglesACompoundAndMovesFromALeafToItsParent)
{
    f.doubleClickChart(f.figureTop(f.at(kIf)));
    EXPECT_FALSE(f.rowExpanded(kIf));
    EXPECT_EQ(attrQString(f.at(kIf), "Expanded"), QStringLiteral("False"));
    f.doubleClickChart(f.figureTop(f.at(kIf)));
    EXPECT_TRUE(f.rowExpanded(kIf));

    // A double click on a leaf that is not the tree's selection collapses its parent and takes
    // it: the inspector then shows the parent, not the leaf.
    f.clickTreeItem(f.itemAt(kIf));
    w().ChartDoubleClick(f.boxCentre(f.at(kGreet)));
    EXPECT_EQ(w().currentNode(), f.at(kHello));
    EXPECT_FALSE(f.rowExpanded(kHello));
    EXPECT_EQ(w().inspector()->values().caption, QStringLiteral("Hello"));
}

TEST_F(SelectionTest, DraggingPansTheChartAndAClickDoesNot)
{
    QWidget* image = w().chartView()->imageWidget();
    const QPoint start = w().chartView()->imagePosition();
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(w().chartView()->imagePosition(), start);
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(70, 55));
    EXPECT_EQ(w().chartView()->imagePosition(), start + QPoint(30, 15));
}

TEST_F(SelectionTest, InspectorEditsRenameRedrawAndMarkTheDocumentModified)
{
    f.clickTreeItem(f.itemAt(kShowMenu));
    const QImage before = w().chartView()->image();
    w().inspector()->captionEditor()->setPlainText(QStringLiteral("Print the choices"));
    EXPECT_EQ(attrQString(f.at(kShowMenu), "Caption"), QStringLiteral("Print the choices"));
    EXPECT_EQ(f.rowText(kShowMenu), QStringLiteral("Print the choices"));
    EXPECT_TRUE(w().document().isModified());
    EXPECT_NE(w().chartView()->image(), before);

    w().inspector()->sourceEditor()->setPlainText(QStringLiteral("ShowMenu;"));
    w().inspector()->commentEditor()->setText(QStringLiteral("unused"));
    QTest::keyClicks(w().inspector()->commentEditor(), QStringLiteral("typed"));
    w().inspector()->enabledEditor()->setCurrentText(QStringLiteral("False"));
    EXPECT_EQ(attrQString(f.at(kShowMenu), "Source"), QStringLiteral("ShowMenu;"));
    EXPECT_EQ(attrQString(f.at(kShowMenu), "Comment"), QStringLiteral("unusedtyped"));
    EXPECT_EQ(attrQString(f.at(kShowMenu), "Enabled"), QStringLiteral("False"));
    EXPECT_TRUE(w().inspector()->enabledEditor()->font().bold());

    // Filling the inspector for another node writes nothing anywhere.
    f.clickTreeItem(f.itemAt(kIf));
    EXPECT_EQ(attrQString(f.at(kShowMenu), "Caption"), QStringLiteral("Print the choices"));
    EXPECT_EQ(attrQString(f.at(kIf), "Caption"), QStringLiteral("Nothing typed?"));
}

TEST_F(SelectionTest, MoveButtonsFollowTheCurrentNode)
{
    struct Case
    {
        std::vector<int> path;
        bool up;
        bool down;
    };
    const Case cases[] = {
        {{}, false, false},                              // Root stays where it is
        {kWhile, false, true},                           // first statement of a function
        {kYes, false, false},                            // an IF's branches stay where they are
        {kNo, false, false},      {kBody, false, false}, // a loop's body
        {kDefault, false, false}, {kHello, false, true}, // first CASE item
        {kQuit, true, false},                            // the last CASE item stays before the default
        {kIf, true, true},
    };
    for (const Case& c : cases) {
        f.clickTreeItem(f.itemAt(c.path));
        ASSERT_EQ(w().currentNode(), f.at(c.path));
        EXPECT_EQ(w().actions().ToolButton_Up->isEnabled(), c.up)
            << attrQString(f.at(c.path), "Caption").toStdString();
        EXPECT_EQ(w().actions().ToolButton_Down->isEnabled(), c.down)
            << attrQString(f.at(c.path), "Caption").toStdString();
    }
}

TEST_F(SelectionTest, UpAndDownMoveTheNodeInDocumentAndTreeTogether)
{
    const auto caption = [&](const std::vector<int>& path) { return attrQString(f.at(path), "Caption"); };
    f.clickTreeItem(f.itemAt(kIf));
    w().editing().moveUp();
    EXPECT_EQ(caption({0, 0, 0, 0}), QStringLiteral("Nothing typed?"));
    EXPECT_EQ(f.rowText({0, 0, 0, 0}), QStringLiteral("Nothing typed?"));
    EXPECT_EQ(f.rowText({0, 0, 0, 1}), QStringLiteral("Show the menu"));
    EXPECT_TRUE(f.rowExpanded({0, 0, 0, 0}));
    EXPECT_TRUE(f.rowExpanded({0, 0, 0, 0, 0})); // the YES branch below it
    EXPECT_EQ(w().currentNode(), f.at({0, 0, 0, 0}));
    EXPECT_EQ(w().treeView()->currentIndex(), f.itemAt({0, 0, 0, 0}));
    EXPECT_EQ(w().inspector()->values().caption, QStringLiteral("Nothing typed?"));
    EXPECT_TRUE(w().document().isModified());
    EXPECT_FALSE(w().actions().ToolButton_Up->isEnabled());
    w().editing().moveUp(); // already first: nothing happens
    EXPECT_EQ(caption({0, 0, 0, 0}), QStringLiteral("Nothing typed?"));
    w().editing().moveDown();
    w().editing().moveDown();
    EXPECT_EQ(caption({0, 0, 0, 2}), QStringLiteral("Nothing typed?"));
    // The chart follows: the IF is now drawn below the SWITCH.
    EXPECT_GT(readChartBox(f.at({0, 0, 0, 2})).Y, readChartBox(f.at({0, 0, 0, 1})).Y);

    // Fixed parts and the last CASE item stay where they are.
    const struct
    {
        std::vector<int> path;
        bool tryUp;
    } fixed[] = {
        {{0, 0, 0, 2, 0}, true}, {{0, 0, 0, 2, 1}, true}, {{0, 0, 0, 1, 2}, false}, {{0, 0, 0, 1, 3}, true}};
    for (const auto& c : fixed) {
        f.clickTreeItem(f.itemAt(c.path));
        const QByteArray before = w().document().toText();
        w().editing().moveDown();
        if (c.tryUp) {
            w().editing().moveUp();
        }
        EXPECT_EQ(w().document().toText(), before) << attrQString(f.at(c.path), "Caption").toStdString();
    }
}

TEST_F(SelectionTest, ExpandAndCollapseActOnTheSelectedSubtree)
{
    f.clickTreeItem(f.itemAt(kSwitch));
    w().CollapseCurrent();
    EXPECT_FALSE(f.rowExpanded(kSwitch));
    EXPECT_FALSE(f.rowExpanded(kHello));
    EXPECT_TRUE(f.rowExpanded(kIf));
    EXPECT_EQ(attrQString(f.at(kSwitch), "Expanded"), QStringLiteral("False"));
    w().ExpandCurrent();
    EXPECT_TRUE(f.rowExpanded(kSwitch));
    EXPECT_TRUE(f.rowExpanded(kHello));
    std::vector<QModelIndex> below{f.itemAt(kSwitch)};
    const QAbstractItemModel* model = w().treeModel();
    while (!below.empty()) {
        const QModelIndex item = below.back();
        below.pop_back();
        EXPECT_EQ(w().treeView()->isExpanded(item), model->rowCount(item) > 0)
            << item.data().toString().toStdString();
        for (int i = 0; i < model->rowCount(item); ++i)
            below.push_back(model->index(i, 0, item));
    }
}

TEST_F(SelectionTest, ZoomStepsRedrawAtTheNewScale)
{
    const QSize before = w().drawing().image.size();
    w().ZoomIn();
    EXPECT_FLOAT_EQ(w().settings().Zoom, 1.2f);
    EXPECT_GT(w().drawing().image.width(), before.width());
    w().ZoomOut();
    w().ZoomOut();
    EXPECT_LT(w().drawing().image.width(), before.width());
}

} // namespace
} // namespace ostrel::test
