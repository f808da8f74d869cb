#include "ChartTestSupport.h"

#include "chart/ChartMetrics.h"
#include "chart/ChartNumbers.h"
#include "chart/ChartPlacement.h"
#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "chart/ScreenSurface.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/ProjectDocument.h"
#include "model/RepairNode.h"
#include "model/XmlAttributes.h"

#include <QColor>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::nodeAt;
using test::parseChart;

ChartDrawing draw(pugi::xml_node root, const TVornConfig& settings = TVornConfig())
{
    SyncSubtreeExpandedAll(root);
    ChartDrawing d;
    EXPECT_TRUE(DrawChart(root, settings, {}, d).ok());
    return d;
}

bool dark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

bool white(const QImage& image, int x, int y)
{
    return image.pixel(x, y) == qRgb(255, 255, 255);
}

std::string manyStatements(int count, const char* statement)
{
    std::string xml = "<Root Mode=\"0\">";
    for (int i = 0; i < count; ++i)
        xml += statement;
    return xml + "</Root>";
}

TEST(DrawChart, LoneCodeRootGivesThe130By172PictureWithStartAndEnd)
{
    auto doc = parseChart(R"(<C Mode="210" ShowDetailCode="2" Caption="c"/>)");
    pugi::xml_node root = doc->document_element();
    const ChartDrawing d = draw(root);
    EXPECT_EQ(d.image.size(), QSize(130, 172));
    EXPECT_EQ(d.scale, 1.0f);
    EXPECT_EQ(attrDouble(root, "X"), 65);
    EXPECT_EQ(attrDouble(root, "Y"), 64);

    const QImage& img = d.image;
    // START's top edge at y 20, its connector, the box edges at 64 and 88 from x 15 to 115,
    // the box's connector and END's top edge at y 108; lines are one crisp pixel.
    for (int y : {20, 64, 88, 108})
        EXPECT_TRUE(dark(img, 60, y)) << "y " << y;
    for (int y : {19, 63, 107})
        EXPECT_TRUE(white(img, 60, y)) << "y " << y;
    EXPECT_TRUE(dark(img, 65, 50));
    EXPECT_TRUE(dark(img, 65, 100));
    EXPECT_TRUE(dark(img, 15, 76) && dark(img, 115, 76));
    EXPECT_TRUE(white(img, 14, 76) && white(img, 116, 76));
    EXPECT_TRUE(white(img, 65, 130)) << "nothing below END";
}

TEST(DrawChart, ColoursComeFromTheSettingsInWindowsOrder)
{
    auto doc = parseChart(R"(<IF Mode="301" Caption=""><Y Mode="303"/><N Mode="304"/></IF>)");
    TVornConfig settings;
    settings.IFColor = 0x00FF0000;   // blue
    settings.LineColor = 0x00000080; // dark red
    const ChartDrawing d = draw(doc->document_element(), settings);
    // The diamond's top vertex is at (65, 64); a little below it lies inside the fill.
    EXPECT_EQ(QColor(d.image.pixel(65, 72)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(d.image.pixel(40, 64 + 48 + 20 + 12 - 12)), QColor(128, 0, 0)) << "YES box top edge";
}

TEST(DrawChart, WideChartIsRedrawnSmallerUntilItFits)
{
    std::string xml = "<S Mode=\"801\">";
    for (int i = 0; i < 40; ++i)
        xml += "<C Mode=\"804\"/>";
    xml += "</S>";
    auto doc = parseChart(xml.c_str());
    pugi::xml_node root = doc->document_element();
    const ChartDrawing d = draw(root);
    // At scale 1 the chart is 100 + 39 * 130 + 30 = 5200 wide.
    EXPECT_LE(d.image.width(), MaxChartWidth);
    EXPECT_GT(d.image.width(), MaxChartWidth * 0.95);
    EXPECT_NEAR(d.scale, 4000.0 / 5200.0, 0.01);
    EXPECT_EQ(d.lengths.BW, float(50 * d.scale));
    const ChartBox b = readChartBox(root);
    EXPECT_EQ(d.image.width(), int(std::nearbyint(b.E + b.W + 2.0 * double(d.lengths.SH))));
}

TEST(DrawChart, TallChartIsRedrawnSmallerUntilItFits)
{
    const std::string xml = manyStatements(200, "<C Mode=\"210\" ShowDetailCode=\"2\"/>");
    auto doc = parseChart(xml.c_str());
    const ChartDrawing d = draw(doc->document_element());
    EXPECT_LE(d.image.height(), MaxChartHeight);
    EXPECT_GT(d.image.height(), MaxChartHeight * 0.95);
    EXPECT_LT(d.scale, 1.0f);
}

TEST(DrawChart, FitLoopEndsWhenFixedFallbackLengthsStopItShrinking)
{
    // With both vertical lengths 0 their fallbacks (30 and 20) ignore the scale: 200 boxes stay
    // 10000 pixels high however small the scale gets.
    const std::string xml = manyStatements(200, "<C Mode=\"210\" ShowDetailCode=\"2\"/>");
    auto doc = parseChart(xml.c_str());
    TVornConfig settings;
    settings.BaseHeight = 0;
    settings.SpaceVert = 0;
    const ChartDrawing d = draw(doc->document_element(), settings);
    EXPECT_EQ(d.lengths.BH, 30.0f);
    EXPECT_EQ(d.lengths.SV, 20.0f);
    EXPECT_EQ(d.image.height(), MaxChartHeight) << "the picture is cropped to the largest image";
}

// The fit loop done the plain way, one full pass after another, with the full-size layout as
// the measure of each pass: the final scale and the number of passes that gained nothing.
struct PlainFit
{
    float scale = 0;
    QSize size;
    int longestCrawl = 0;
};

PlainFit fitPassByPass(pugi::xml_node root, TVornConfig settings)
{
    PlainFit fit{settings.Zoom, {}, 0};
    QSize last;
    double lastFactor = 1.0;
    int crawl = 0;
    for (int pass = 0;; ++pass) {
        settings.Zoom = fit.scale;
        ChartDrawing d;
        EXPECT_TRUE(LayOutChartFullSize(root, settings, {}, d).ok());
        fit.size = d.size;
        crawl = fit.size == last ? crawl + 1 : 0;
        fit.longestCrawl = std::max(fit.longestCrawl, crawl);
        if (fit.size.width() <= MaxChartWidth && fit.size.height() <= MaxChartHeight)
            break;
        if (pass > 0 && lastFactor < 0.99 && fit.size.width() >= last.width() &&
            fit.size.height() >= last.height())
            break;
        if (pass + 1 >= 64)
            break;
        double f = 1.0;
        if (fit.size.width() > MaxChartWidth)
            f = std::min(f, double(MaxChartWidth) / fit.size.width());
        if (fit.size.height() > MaxChartHeight)
            f = std::min(f, double(MaxChartHeight) / fit.size.height());
        last = fit.size;
        lastFactor = f;
        fit.scale = float(double(fit.scale) * f);
    }
    return fit;
}

// Statements of every kind that changes the metrics, nested, with captions of many lengths.
std::string mixedProgram(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string xml = "<Root Mode=\"0\">";
    std::vector<std::string> closing;
    for (int i = 0; i < count; ++i) {
        const std::string caption(size_t(1 + random() % 40), char('a' + random() % 26));
        switch (random() % 6) {
        case 0:
            if (closing.size() < 5) {
                xml += "<W Mode=\"601\" Caption=\"" + caption + "\"><B Mode=\"217\">";
                closing.push_back("</B></W>");
                break;
            }
            [[fallthrough]];
        case 1:
            if (!closing.empty()) {
                xml += closing.back();
                closing.pop_back();
                break;
            }
            [[fallthrough]];
        case 2:
            xml += "<I Mode=\"301\" Caption=\"" + caption + "\"><Y Mode=\"303\"><C Mode=\"210\" Caption=\"" +
                   caption + "\"/></Y><N Mode=\"304\"/></I>";
            break;
        default:
            xml += "<C Mode=\"210\" Caption=\"" + caption + "\"/>";
            break;
        }
    }
    for (auto it = closing.rbegin(); it != closing.rend(); ++it)
        xml += *it;
    return xml + "</Root>";
}

TEST(DrawChart, FitLoopEndsWhereShrinkingPassByPassEnds)
{
    // Charts just over the limit shrink by a hair per pass until the rounded metrics give way;
    // the refresh must land on the very scale that passing through every one of them gives.
    // Programs found to crawl for 11, 8, 6 and 62 passes (the last one until the loop gives up
    // and the picture is cropped), and one that does not.
    int longestCrawl = 0;
    for (const auto& [count, seed] : {std::pair{263, 2u}, {371, 1u}, {587, 1u}, {677, 1u}, {300, 1u}}) {
        auto doc = parseChart(mixedProgram(count, seed).c_str());
        pugi::xml_node root = doc->document_element();
        SyncSubtreeExpandedAll(root);
        for (const float zoom : {1.0f, 1.37f}) {
            TVornConfig settings;
            settings.Zoom = zoom;
            const PlainFit expected = fitPassByPass(root, settings);
            longestCrawl = std::max(longestCrawl, expected.longestCrawl);
            ChartDrawing d;
            ASSERT_TRUE(DrawChart(root, settings, {}, d).ok());
            EXPECT_EQ(d.scale, expected.scale) << count << " statements, seed " << seed << ", zoom " << zoom;
            EXPECT_EQ(d.size, expected.size.boundedTo(QSize(MaxChartWidth, MaxChartHeight)));
        }
    }
    EXPECT_GE(longestCrawl, 60) << "no chart here crawled, so the test shows nothing";
}

TEST(DrawChart, RowsDrawnWhenShownEqualThePictureDrawnWhole)
{
    // A picture drawn band by band as it is shown must be the picture drawn at once, selection
    // frame included, whatever the order the rows are asked for in; rows not asked for are not
    // drawn yet. The drawing is reused, as the window reuses it: a row left over from the earlier,
    // different picture must not survive.
    struct Case
    {
        std::string xml;
        double current; // where the current statement stands among the program's top statements
        float zoom;
    };
    const std::vector<Case> cases = {
        {mixedProgram(120, 3u), 0.0, 1.0f}, // a few thousand rows, frame at the top
        {mixedProgram(677, 1u), 0.5, 1.0f}, // shrunk to fit 8000 rows, frame in the middle
        {mixedProgram(40, 5u), 0.99, 2.5f}, // large figures crossing band edges, frame at the end
    };
    ChartDrawing reused;
    for (const Case& c : cases) {
        auto doc = parseChart(c.xml.c_str());
        pugi::xml_node root = doc->document_element();
        SyncSubtreeExpandedAll(root);
        TVornConfig settings;
        settings.Zoom = c.zoom;
        const pugi::xml_node current = childAt(root, int(childCount(root) * c.current));
        ASSERT_TRUE(current);
        ChartDrawing whole;
        ASSERT_TRUE(RefreshChart(root, current, settings, {}, whole).ok());

        ASSERT_TRUE(RefreshChart(root, current, settings, {}, reused, ChartRows::WhenShown).ok());
        EXPECT_EQ(reused.size, whole.size);
        EXPECT_EQ(reused.scale, whole.scale);
        const int h = reused.image.height();
        const int top = h / 2, bottom = std::min(h, top + 300);
        DrawChartRows(reused, top, bottom);
        ASSERT_TRUE(reused.deferred || bottom - top >= h) << "rows were drawn that nobody asked for";
        for (int y = top; y < bottom; ++y)
            ASSERT_EQ(0, std::memcmp(reused.image.constScanLine(y), whole.image.constScanLine(y),
                                     size_t(reused.image.bytesPerLine())))
                << "row " << y << " of the band asked for";
        DrawChartRows(reused, h - 1, h);
        DrawChartRows(reused, 0, 1);
        FinishChart(reused);
        EXPECT_FALSE(reused.deferred);
        EXPECT_EQ(reused.image, whole.image) << c.xml.size() << " bytes of XML at zoom " << c.zoom;
    }
}

TEST(DrawChart, ZeroLengthsFallBackToTheirDefaults)
{
    TVornConfig settings;
    settings.BaseWidth = settings.BaseHeight = settings.SpaceHorz = settings.SpaceVert = 0;
    const ScaledLengths l = chartLengths(settings, 1.0f);
    EXPECT_EQ(l.BW, 80.0f);
    EXPECT_EQ(l.BH, 30.0f);
    EXPECT_EQ(l.SH, 20.0f);
    EXPECT_EQ(l.SV, 20.0f);
    const ScaledLengths z = chartLengths(TVornConfig(), 1.2f);
    EXPECT_EQ(z.BH, 24 * 1.2f) << "single precision";
}

TEST(RefreshChart, FailureKeepsThePreviousPicture)
{
    auto good = parseChart(R"(<C Mode="210" ShowDetailCode="2"/>)");
    SyncSubtreeExpandedAll(good->document_element());
    ChartDrawing d;
    ASSERT_TRUE(RefreshChart(good->document_element(), {}, TVornConfig(), {}, d).ok());
    const qint64 before = d.image.cacheKey();

    auto bad = parseChart(R"(<F Mode="0"><IF Mode="301"><Y Mode="303"/></IF></F>)");
    SyncSubtreeExpandedAll(bad->document_element());
    QStringList messages;
    const Result r = RefreshChart(
        bad->document_element(), {}, TVornConfig(), [&](const QString& m) { messages << m; }, d);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(messages, QStringList{QStringLiteral("GetNodeWHE error! IF ChildCount = 1")});
    EXPECT_EQ(d.image.cacheKey(), before);
    EXPECT_EQ(d.image.size(), QSize(130, 172));
}

TEST(DrawChart, ReportsEachFaultOnceWhateverThePassesOfTheFitLoop)
{
    std::string xml =
        R"(<Root Mode="0"><T Mode="901"><b Mode="217"/><c Mode="903"/><f Mode="906"/></T><S Mode="801">)";
    for (int i = 0; i < 40; ++i)
        xml += "<C Mode=\"804\"/>";
    xml += "</S></Root>";
    auto doc = parseChart(xml.c_str());
    SyncSubtreeExpandedAll(doc->document_element());
    QStringList messages;
    ChartDrawing d;
    ASSERT_TRUE(DrawChart(
                    doc->document_element(), TVornConfig(), [&](const QString& m) { messages << m; }, d)
                    .ok());
    ASSERT_LT(d.scale, 1.0f) << "the chart took more than one pass";
    EXPECT_EQ(messages, QStringList{QStringLiteral("GetNodeWHE error! TRY ChildCount = 3")});
}

// Every element's chart attributes as text, in document order.
QStringList chartAttributes(pugi::xml_node root)
{
    QStringList out;
    for (const pugi::xpath_node& x : root.select_nodes("descendant-or-self::*")) {
        QString line = QString::fromUtf8(x.node().name());
        for (pugi::xml_attribute a = x.node().first_attribute(); a; a = a.next_attribute()) {
            if (std::string_view(a.name()).size() == 1)
                line +=
                    QStringLiteral(" %1=%2").arg(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
        }
        out << line;
    }
    return out;
}

TEST(DrawChart, StoresTheLayoutOfTheDrawnPassAsTheElementFunctionsComputeIt)
{
    // A shrunk chart with every kind: the refresh works on numbers held beside the document;
    // what it stores must be what measuring and placing through the attributes gives at the
    // drawn scale.
    ProjectDocument document;
    ASSERT_TRUE(document.load(QStringLiteral(OSTREL_FIXTURES "/chart-all-kinds.xml")).ok());
    RepairNode(document.root());
    pugi::xml_node root = document.root();
    pugi::xml_node function = root.first_child();
    for (int i = 0; i < 12; ++i)
        root.append_copy(function);
    SyncSubtreeExpandedAll(root);
    ChartDrawing d;
    ASSERT_TRUE(DrawChart(root, TVornConfig(), {}, d).ok());
    ASSERT_LT(d.scale, 1.0f);
    const QStringList stored = chartAttributes(root);

    TVornConfig settings;
    settings.Zoom = d.scale;
    ScreenSurface surface(settings, d.scale, d.lengths);
    SyncSubtreeExpandedAll(root);
    ClearNodeWHE(root);
    const MetricsContext context{surface, d.lengths, settings.DefaultShowDetail, {}};
    NodeWHE whe;
    ASSERT_TRUE(GetNodeWHE(root, context, whe).ok());
    const ChartBox b = readChartBox(root);
    setAttrDouble(root, "X", double(d.lengths.SH) + b.E + double(d.lengths.BW));
    setAttrDouble(root, "Y", 2.0 * double(d.lengths.SV) + double(d.lengths.BH));
    SetNodeXY(root, d.lengths);
    EXPECT_EQ(stored, chartAttributes(root));
}

TEST(DrawChart, ElementsItNoLongerMeasuresLoseTheirMetrics)
{
    auto doc = parseChart(R"(<F Mode="1201"><W Mode="601"><B Mode="603"><C Mode="210"/></B></W></F>)");
    pugi::xml_node root = doc->document_element();
    SyncSubtreeExpandedAll(root);
    ChartDrawing d;
    ASSERT_TRUE(DrawChart(root, TVornConfig(), {}, d).ok());
    const pugi::xml_node code = nodeAt(*doc, {0, 0, 0});
    ASSERT_TRUE(hasAttr(code, "W"));

    // Collapsing the loop without a sync: its body is not measured any more.
    setAttrBool(nodeAt(*doc, {0}), "Expanded", false);
    ASSERT_TRUE(DrawChart(root, TVornConfig(), {}, d).ok());
    EXPECT_FALSE(hasAttr(code, "W") || hasAttr(code, "H") || hasAttr(code, "E"));
    EXPECT_FALSE(hasAttr(code, "X") || hasAttr(code, "Y")) << "nor is it placed";
    EXPECT_FALSE(hasAttr(nodeAt(*doc, {0, 0}), "W"));
    EXPECT_TRUE(hasAttr(nodeAt(*doc, {0}), "W"));
}

TEST(DrawChart, StoredChartAttributesComeLastInTheirOwnOrderAsAfterAFreshSync)
{
    // A redraw over the attributes of an earlier layout must leave the document as a redraw after
    // a sync that removed them: the same values, the chart attributes last, in the order W, H, E,
    // X, Y, whatever was added or taken away since.
    const char* xml = R"(<F Mode="1201"><I Mode="301" Caption="a"><Y Mode="303"><C Mode="210"/></Y>)"
                      R"(<N Mode="304"/></I><C Mode="210" Caption="b"/></F>)";
    const auto attributes = [](const pugi::xml_document& doc) {
        std::string all;
        for (pugi::xml_node n = doc.document_element(); n; n = nextInSubtree(n, doc.document_element())) {
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                all += std::string(a.name()) + "=" + a.value() + " ";
            all += "\n";
        }
        return all;
    };
    // Each change is made to two copies of a document laid out before; one of them is then
    // cleared as a sync clears it.
    const std::vector<std::pair<const char*, std::function<void(pugi::xml_node)>>> changes = {
        {"nothing", [](pugi::xml_node) {}},
        {"an attribute added",
         [](pugi::xml_node f) { setAttr(f.child("I"), "Comment", std::string_view("c")); }},
        {"a caption lengthened",
         [](pugi::xml_node f) {
             setAttr(f.child("C"), "Caption", std::string_view("a much longer caption"));
         }},
        {"a branch collapsed", [](pugi::xml_node f) { setAttrBool(f.child("I"), "Expanded", false); }},
        {"a chart attribute moved to the front",
         [](pugi::xml_node f) {
             pugi::xml_node c = f.child("C");
             c.remove_attribute("E");
             c.prepend_attribute("E").set_value("7");
         }},
    };
    for (const auto& [what, change] : changes) {
        ChartDrawing d;
        auto laidOut = parseChart(xml), fresh = parseChart(xml);
        for (const auto* doc : {laidOut.get(), fresh.get()}) {
            SyncSubtreeExpandedAll(doc->document_element());
            ASSERT_TRUE(DrawChart(doc->document_element(), TVornConfig(), {}, d).ok());
            change(doc->document_element());
        }
        for (pugi::xml_node n = fresh->document_element(); n; n = nextInSubtree(n, fresh->document_element()))
            removeSingleLetterAttrs(n, "XYEWH");

        ASSERT_TRUE(DrawChart(laidOut->document_element(), TVornConfig(), {}, d).ok());
        ASSERT_TRUE(DrawChart(fresh->document_element(), TVornConfig(), {}, d).ok());
        EXPECT_EQ(attributes(*laidOut), attributes(*fresh)) << what;
    }
}

class SelectionFrame : public ::testing::Test
{
protected:
    // A function holding two plain Code boxes: the function is at X 65, Y 64; its children at
    // Y 64 and 108.
    std::unique_ptr<pugi::xml_document> doc = parseChart(
        R"(<Root Mode="0"><F Mode="1201"><a Mode="210" ShowDetailCode="2"/><b Mode="210" ShowDetailCode="2"/></F><G Mode="1201"/></Root>)");
    pugi::xml_node chartRoot = nodeAt(*doc, {0});

    ChartDrawing refresh(pugi::xml_node current, const TVornConfig& settings = TVornConfig())
    {
        SyncSubtreeExpandedAll(chartRoot);
        ChartDrawing d;
        EXPECT_TRUE(RefreshChart(chartRoot, current, settings, {}, d).ok());
        return d;
    }
};

TEST_F(SelectionFrame, TurnsWhiteIntoTheSelectionColourAndInvertsLines)
{
    const ChartDrawing d = refresh(nodeAt(*doc, {0, 1}));
    // The second box: X 65, Y 108, W 100, H 44. left = 15; the frame spans x 8 to 122 (right
    // edge exclusive) and y 98 to 142.
    const QImage& img = d.image;
    const QRgb aqua = qRgb(0, 255, 255);
    EXPECT_EQ(img.pixel(8, 98), aqua);
    EXPECT_EQ(img.pixel(121, 141), aqua);
    EXPECT_TRUE(white(img, 7, 120));
    EXPECT_TRUE(white(img, 122, 120));
    EXPECT_TRUE(white(img, 20, 97));
    EXPECT_NE(img.pixel(20, 142), aqua);
    // The box's top edge (black) is inverted to the complement of white's change: red.
    EXPECT_EQ(img.pixel(40, 108), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(65, 100), qRgb(255, 0, 0)) << "the connector above the box";
}

TEST_F(SelectionFrame, IsDrawnForNodesBelowTheChartRootOnly)
{
    const QImage plain = refresh({}).image;
    EXPECT_EQ(refresh(chartRoot).image, plain) << "the chart root itself";
    EXPECT_EQ(refresh(nodeAt(*doc, {1})).image, plain) << "a node outside the chart";
    EXPECT_NE(refresh(nodeAt(*doc, {0, 0})).image, plain);
}

TEST_F(SelectionFrame, SitsOnTheFigureOfAShrunkChart)
{
    // At zoom 60 the chart (130 wide at zoom 1) is shrunk to fit; the frame uses the lengths
    // of the drawing that was made, not those of the zoom asked for.
    TVornConfig settings;
    settings.Zoom = 60.0f;
    const ChartDrawing d = refresh(nodeAt(*doc, {0, 1}), settings);
    ASSERT_LT(d.scale, 40.0f);
    const ChartBox b = readChartBox(nodeAt(*doc, {0, 1}));
    const double left = std::nearbyint(b.X - b.E - double(d.lengths.BW));
    const int insideX = int(left) + 2;
    const int insideY = int(std::nearbyint(b.Y)) - 2;
    EXPECT_EQ(d.image.pixel(insideX, insideY), qRgb(0, 255, 255));
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {

// Every statement kind drawn from the fixture; the checks read the positions the layout stored,
// so they hold whatever the font makes of the detailed Code element's height.
class FixturePicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(document.load(QStringLiteral(OSTREL_FIXTURES "/chart-all-kinds.xml")).ok());
        RepairNode(document.root());
        SyncSubtreeExpandedAll(document.root());
        ASSERT_TRUE(DrawChart(document.root(), TVornConfig(), {}, drawing).ok());
    }

    pugi::xml_node find(int mode, int nth = 0) const
    {
        for (const pugi::xpath_node& x : document.root().select_nodes("//*")) {
            if (modeOf(x.node()) == mode && nth-- == 0)
                return x.node();
        }
        return {};
    }

    QRgb at(double x, double y) const
    {
        return drawing.image.pixel(int(std::nearbyint(x)), int(std::nearbyint(y)));
    }
    bool darkAt(double x, double y) const { return qGray(at(x, y)) < 128; }

    ProjectDocument document;
    ChartDrawing drawing;
    const QRgb green = qRgb(0, 255, 0);
};

TEST_F(FixturePicture, FiguresAndLanesSitWhereTheLayoutPutThem)
{
    const QImage& img = drawing.image;
    const ChartBox root = readChartBox(document.root());
    EXPECT_EQ(img.width(), int(std::nearbyint(root.E + root.W + 30)));
    EXPECT_EQ(img.height(), int(std::nearbyint(root.H + 40 + 88)));
    EXPECT_TRUE(darkAt(root.X, 20)) << "START";
    EXPECT_TRUE(darkAt(root.X, std::nearbyint(root.Y) + std::nearbyint(root.H))) << "END";

    const ChartBox ifBox = readChartBox(find(ModeIf));
    const ChartBox no = readChartBox(find(ModeIf).last_child());
    EXPECT_EQ(at(ifBox.X, ifBox.Y + 4), green) << "decision fill";
    EXPECT_TRUE(darkAt(ifBox.X, ifBox.Y)) << "diamond outline at its top vertex";
    EXPECT_TRUE(darkAt((ifBox.X + 50 + no.X) / 2, ifBox.Y + 24)) << "line to the NO branch";
    EXPECT_TRUE(darkAt(no.X, ifBox.Y + ifBox.H - 20)) << "join corner";

    const ChartBox forBox = readChartBox(find(ModeFor));
    EXPECT_EQ(at(forBox.X - 50 + 2, forBox.Y + 3), green) << "FOR header fill";
    EXPECT_TRUE(darkAt(forBox.X + forBox.W - 50, forBox.Y + forBox.H / 2 - 8)) << "exit lane";
    EXPECT_TRUE(darkAt(forBox.X - 50 - forBox.E, forBox.Y + forBox.H / 2 - 8)) << "return lane";
    EXPECT_TRUE(darkAt(forBox.X + forBox.W - 50, forBox.Y + forBox.H / 2 + 3))
        << "arrow head on the exit lane";

    const ChartBox whileBox = readChartBox(find(ModeWhile));
    EXPECT_EQ(at(whileBox.X, whileBox.Y + 20 + 4), green) << "WHILE decision below its gap";
    EXPECT_TRUE(darkAt(whileBox.X - 50 - whileBox.E, whileBox.Y + 2)) << "return lane reaches the top";

    const ChartBox repeatBox = readChartBox(find(ModeRepeat));
    const ChartBox repeatBody = readChartBox(find(ModeRepeat).first_child());
    EXPECT_EQ(at(repeatBox.X, repeatBody.Y + repeatBody.H + 4), green) << "REPEAT decision under its body";

    for (pugi::xml_node item = find(ModeSwitch).first_child(); item; item = item.next_sibling()) {
        const ChartBox b = readChartBox(item);
        EXPECT_EQ(at(b.X, b.Y - 88 + 4), green) << "case diamond of " << item.attribute("Caption").value();
    }
    const ChartBox tryBox = readChartBox(find(ModeTry));
    EXPECT_TRUE(darkAt(tryBox.X - 50, tryBox.Y + 12)) << "TRY header";
    EXPECT_TRUE(darkAt(tryBox.X - 50, tryBox.Y + tryBox.H - 44 + 12)) << "TRY END";
    EXPECT_EQ(at(tryBox.X + 100, tryBox.Y + 12), qRgb(255, 255, 255)) << "nothing right of a narrow TRY";
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {

TEST(CrispLines, AxisLinesStayOnePixelInTheLineColourAtEveryZoom)
{
    // A lone plain Code element: a spine from START to the box, and the box's top and bottom.
    for (const float zoom : {1.0f, 1.2f, 1.5f, 1.2f * 1.2f * 1.2f, 1.0f / 1.2f}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        const auto doc = parseChart(
            R"(<Root Mode="0" Caption="r"><CODE Mode="210" Caption="" ShowDetailCode="2"/></Root>)");
        const pugi::xml_node root = doc->document_element();
        TVornConfig settings;
        settings.Zoom = zoom;
        const ChartDrawing d = draw(root, settings);
        const QImage& image = d.image;
        const ChartBox b = readChartBox(root.first_child());
        // The spine between START and the box: one black pixel per row, white on either side.
        const int connectorRow = int((double(d.lengths.SV) + double(d.lengths.BH) + b.Y) / 2);
        int darkColumns = 0, spine = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (!white(image, x, connectorRow)) {
                ++darkColumns;
                spine = x;
            }
        }
        EXPECT_EQ(darkColumns, 1);
        EXPECT_EQ(image.pixel(spine, connectorRow), qRgb(0, 0, 0));
        // The box's top edge: one black row, white rows above and below, midway across.
        const int column = spine + 5;
        int darkRows = 0;
        for (int y = int(b.Y) - 4; y <= int(b.Y) + 4; ++y) {
            if (!white(image, column, y)) {
                ++darkRows;
                EXPECT_EQ(image.pixel(column, y), qRgb(0, 0, 0)) << y;
            }
        }
        EXPECT_EQ(darkRows, 1);
    }
}

} // namespace
} // namespace ostrel
