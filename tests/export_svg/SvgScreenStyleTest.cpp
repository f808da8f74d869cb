// The SVG in the window's look: fills, line colour, font family, size and colour as the chart
// settings give them, the walk's screen variant, a file that is still well-formed and renders;
// and grown decisions, whose diamonds the file draws at their grown size.
#include "../common/MissingTool.h"
#include "SvgRenderCheck.h"

#include "chart/CaptionFit.h"
#include "chart/ChartFont.h"
#include "chart/ChartNumbers.h"
#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "export/svg/ExportSvg.h"
#include "model/ProjectDocument.h"
#include "model/RepairNode.h"
#include "model/XmlAttributes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace ostrel;

namespace {

// Keeps the raw bytes beside their parse, with ok set apart from any assertion so a failing test
// can still print the first bytes.
struct Svg
{
    QByteArray bytes;
    pugi::xml_document parsed;
    bool ok = false;
};

// The fixture laid out as the window lays it out, then exported at that scale.
void exportFixture(const char* file, TVornConfig settings, Svg& out, ProjectDocument& project)
{
    ASSERT_TRUE(project.load(QStringLiteral(OSTREL_FIXTURES "/") + QLatin1String(file)));
    RepairNode(project.root());
    SyncSubtreeExpandedAll(project.root());
    ChartDrawing drawing;
    // DrawChart lays the tree out as the window would, and its chosen scale becomes the export's
    // Zoom so the file matches that layout.
    ASSERT_TRUE(DrawChart(project.root(), settings, {}, drawing).ok());
    settings.Zoom = drawing.scale;
    ASSERT_TRUE(BuildChartSVG(project.root(), settings, out.bytes).ok());
    out.ok = bool(out.parsed.load_buffer(out.bytes.constData(), size_t(out.bytes.size())));
}

TVornConfig screenLook()
{
    TVornConfig s;
    s.SvgScreenStyle = true;
    s.FontName = QStringLiteral("DejaVu Sans");
    s.FontSize = 12;
    // Colours are held with blue in the high byte: 0x0000FF is expected in the file as #ff0000 and
    // 0xFF0000 as #0000ff.
    s.FontColor = 0x0000FF; // red
    s.LineColor = 0xFF0000; // blue
    s.IFColor = 0x00FFFF;   // yellow
    return s;
}

TEST(SvgScreenStyle, WritesTheWindowsColoursAndFontInAFileThatParses)
{
    ProjectDocument project;
    Svg svg;
    exportFixture("svg-every-kind.xml", screenLook(), svg, project);
    ASSERT_TRUE(svg.ok) << svg.bytes.left(300).toStdString();
    const pugi::xml_node root = svg.parsed.document_element();

    int filled = 0, outlines = 0, texts = 0, bold = 0;
    // Only direct children of the root are visited, so every figure and text is expected as a flat
    // child of the svg element.
    for (pugi::xml_node e : root.children()) {
        const std::string name = e.name();
        if (name == "text") {
            ++texts;
            EXPECT_STREQ(e.attribute("font-family").value(), "DejaVu Sans, sans-serif");
            EXPECT_STREQ(e.attribute("font-size").value(), "12");
            EXPECT_STREQ(e.attribute("fill").value(), "#ff0000");
            bold += std::string(e.attribute("font-weight").value()) == "bold";
            continue;
        }
        EXPECT_STREQ(e.attribute("stroke").value(), "#0000ff") << name;
        EXPECT_STREQ(e.attribute("stroke-width").value(), "1") << name;
        // Every non-text element must carry the line colour and width 1; only the IFColor fill,
        // 0x00FFFF written as #ffff00, counts as filled, and everything else counts as an outline.
        if (std::string(e.attribute("fill").value()) == "#ffff00")
            ++filled;
        else
            ++outlines;
    }
    // The fixture has decisions and a FOR header (filled), boxes and lines, plain and bold texts.
    EXPECT_GE(filled, 3);
    // Outlines outnumbering fills shows the fill is not put on every shape, and a bold count
    // strictly between none and all shows both caption weights occur.
    EXPECT_GT(outlines, filled);
    EXPECT_GT(bold, 0);
    EXPECT_LT(bold, texts);
}

TEST(SvgScreenStyle, TheWindowsLabelsReplaceTheExportsOwn)
{
    TVornConfig look = screenLook();
    ProjectDocument plainProject, screenProject;
    Svg plain, screen;
    exportFixture("svg-every-kind.xml", TVornConfig(), plain, plainProject);
    exportFixture("svg-every-kind.xml", look, screen, screenProject);
    ASSERT_TRUE(plain.ok && screen.ok);
    // The export writes "for" before a FOR caption; the window does not, and the file in its look
    // follows the window.
    EXPECT_TRUE(plain.bytes.contains(">for "));
    EXPECT_FALSE(screen.bytes.contains(">for "));
    // The default settings write no font-family at all, so the attribute in the screen file comes
    // from SvgScreenStyle.
    EXPECT_FALSE(plain.bytes.contains("font-family"));
}

TEST(SvgScreenStyle, RendersWithTheDecisionFillShowing)
{
    if (!test::haveSvgRenderer())
        OSTREL_SKIP_WITHOUT_TOOL("rsvg-convert is not installed");
    ProjectDocument project;
    Svg svg;
    exportFixture("function-with-if.xml", screenLook(), svg, project);
    ASSERT_TRUE(svg.ok);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.svg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(svg.bytes);
    file.close();
    QString error;
    // rsvg-convert reads a path, hence the temporary file.
    const QImage image = test::renderSvg(path, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    int yellow = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            yellow += (image.pixel(x, y) & 0xFFFFFFu) == 0xFFFF00u;
    }
    EXPECT_GT(yellow, 100);
}

TEST(SvgGrownDecisions, TheFileDrawsTheDiamondAtTheSizeTheLayoutGaveIt)
{
    TVornConfig settings;
    settings.GrowDecisions = true;
    settings.FontName = QStringLiteral("DejaVu Sans");
    ProjectDocument project;
    Svg svg;
    ASSERT_TRUE(project.load(QStringLiteral(OSTREL_FIXTURES "/function-with-if.xml")));
    RepairNode(project.root());
    pugi::xml_node decision = project.root().select_node("//*[@Mode='301']").node();
    ASSERT_TRUE(decision);
    // The long caption is set before the expanded-state sync and the layout, so the layout sizes
    // this node's diamond for it.
    setAttr(decision, "Caption", std::string_view("the list is not sorted yet"));
    SyncSubtreeExpandedAll(project.root());
    ChartDrawing drawing;
    ASSERT_TRUE(DrawChart(project.root(), settings, {}, drawing).ok());
    settings.Zoom = drawing.scale;
    ASSERT_TRUE(BuildChartSVG(project.root(), settings, svg.bytes).ok());
    ASSERT_TRUE(svg.parsed.load_buffer(svg.bytes.constData(), size_t(svg.bytes.size())));

    const DecisionSize d = CaptionFit(settings, drawing.lengths).decision(attrQString(decision, "Caption"));
    // Without this guard the points check could pass on an ungrown diamond; a is the half-width,
    // which must exceed BW.
    ASSERT_GT(d.a, drawing.lengths.BW);
    const ChartBox b = readChartBox(decision);
    // The check takes the first polygon under the root as this node's diamond.
    const pugi::xml_node polygon = svg.parsed.document_element().child("polygon");
    ASSERT_TRUE(polygon);
    // Top, right, bottom and left tips.
    const std::string expected =
        std::to_string(roundToInt32(b.X)) + ',' + std::to_string(roundToInt32(b.Y)) + ", " +
        std::to_string(roundToInt32(b.X + d.a)) + ',' + std::to_string(roundToInt32(b.Y + d.b)) + ", " +
        std::to_string(roundToInt32(b.X)) + ',' + std::to_string(roundToInt32(b.Y + 2 * d.b)) + ", " +
        std::to_string(roundToInt32(b.X - d.a)) + ',' + std::to_string(roundToInt32(b.Y + d.b));
    // The tips lie at x and x±a, and at y, y+b and y+2b from the box's top point, each rounded
    // with roundToInt32; with X 200, Y 100, a 50 and b 24 the string is 200,100, 250,124, 200,148,
    // 150,124.
    EXPECT_EQ(polygon.attribute("points").value(), expected);
}

} // namespace
