// The SVG export after a real refresh: the file must show the chart the screen shows (apart from
// colours, fonts and the few figures the export draws its own way) and render in a real renderer.

#include "../common/MissingTool.h"
#include "SvgRenderCheck.h"

#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "export/svg/ExportSvg.h"
#include "model/NodeKinds.h"
#include "model/ProjectDocument.h"
#include "model/RepairNode.h"
#include "model/XmlAttributes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace ostrel;

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(OSTREL_FIXTURES "/") + QLatin1String(name);
}

struct Exported
{
    ChartDrawing screen;
    QByteArray svg;
    pugi::xml_document parsed;
};

// Opens the project, expands everything like a freshly opened file, collapses the elements of
// the given kinds, refreshes as the window does and exports at the scale of that refresh.
bool exportAfterRefresh(ProjectDocument& project, const char* file, float zoom, const std::set<int>& collapse,
                        Exported& out)
{
    if (!project.load(fixture(file)))
        return false;
    RepairNode(project.root());
    SyncSubtreeExpandedAll(project.root());
    for (pugi::xpath_node n : project.root().select_nodes("descendant-or-self::*[@Mode]")) {
        if (collapse.count(modeOf(n.node())))
            setAttrBool(n.node(), "Expanded", false);
    }
    TVornConfig settings;
    settings.Zoom = zoom;
    if (!DrawChart(project.root(), settings, {}, out.screen))
        return false;
    settings.Zoom = out.screen.scale;
    if (!BuildChartSVG(project.root(), settings, out.svg))
        return false;
    return bool(out.parsed.load_buffer(out.svg.constData(), size_t(out.svg.size())));
}

struct Pt
{
    double x, y;
};

std::vector<Pt> pointList(const char* text)
{
    std::vector<double> v;
    std::string s(text);
    for (char& c : s) {
        if (c == ',')
            c = ' ';
    }
    std::istringstream in(s);
    for (double d; in >> d;)
        v.push_back(d);
    std::vector<Pt> pts;
    for (size_t i = 0; i + 1 < v.size(); i += 2)
        pts.push_back({v[i], v[i + 1]});
    return pts;
}

// The outline of a notched CATCH/FINALLY header: six points, closed, its notch pointing back
// left. The export draws that header narrower than the screen, so its corners are not on screen.
bool isExportOwnNotch(const std::vector<Pt>& p)
{
    return p.size() == 6 && p.front().x == p.back().x && p.front().y == p.back().y && p[2].x < p[1].x;
}

// Points of the file's figures that lie on the screen picture's lines: the vertices of lines
// and diamonds, the corners of boxes, and the middles of the terminators' straight edges.
std::vector<Pt> figurePoints(pugi::xml_node svg)
{
    std::vector<Pt> points;
    for (pugi::xml_node e : svg.children()) {
        const std::string name = e.name();
        if (name == "polyline" || name == "polygon") {
            std::vector<Pt> p = pointList(e.attribute("points").value());
            if (!isExportOwnNotch(p))
                points.insert(points.end(), p.begin(), p.end());
        } else if (name == "rect") {
            const double x = e.attribute("x").as_double(), y = e.attribute("y").as_double();
            const double w = e.attribute("width").as_double(), h = e.attribute("height").as_double();
            if (e.attribute("rx")) {
                points.push_back({x + w / 2, y});
                points.push_back({x + w / 2, y + h});
            } else {
                points.insert(points.end(), {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}});
            }
        }
    }
    return points;
}

bool inkNear(const QImage& image, Pt p, int radius)
{
    const int cx = int(std::lround(p.x)), cy = int(std::lround(p.y));
    for (int y = cy - radius; y <= cy + radius; ++y) {
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 200)
                return true;
        }
    }
    return false;
}

struct Case
{
    const char* file;
    float zoom;
    std::set<int> collapse;
    const char* what;
};

const Case kCases[] = {
    {"svg-every-kind.xml", 1.0f, {}, "every kind expanded"},
    {"svg-every-kind.xml",
     1.0f,
     {ModeSet, ModeIf, ModeFor, ModeWhile, ModeCaseItem, ModeCatch, ModeFinally},
     "every kind collapsed"},
    {"svg-every-kind.xml", 1.2f, {}, "zoom 1.2"},
    {"svg-every-kind.xml", 0.6944444f, {ModeRepeat, ModeTry, ModeSwitch}, "zoom out, more collapsed"},
    // Wider than the largest picture: the refresh shrinks it by its fit factor.
    {"svg-wide-switch.xml", 1.0f, {}, "shrunk to fit"},
};

} // namespace

TEST(SvgExportAfterRefresh, FiguresLieOnTheScreenChartsLines)
{
    for (const Case& c : kCases) {
        ProjectDocument project;
        Exported ex;
        ASSERT_TRUE(exportAfterRefresh(project, c.file, c.zoom, c.collapse, ex)) << c.what;
        const QImage screen = ex.screen.image.convertToFormat(QImage::Format_RGB32);
        const std::vector<Pt> points = figurePoints(ex.parsed.child("svg"));
        ASSERT_GT(points.size(), 20u) << c.what;
        int off = 0;
        for (const Pt& p : points) {
            if (!inkNear(screen, p, 2) && ++off <= 5)
                ADD_FAILURE() << c.what << ": (" << p.x << ", " << p.y
                              << ") is on no line of the screen chart";
        }
        EXPECT_EQ(off, 0) << c.what;
    }
}

TEST(SvgExportAfterRefresh, FileIsAFlatListOfFiguresInsideItsOwnSize)
{
    const std::set<std::string> figures{"rect", "polygon", "polyline", "text"};
    for (const Case& c : kCases) {
        ProjectDocument project;
        Exported ex;
        ASSERT_TRUE(exportAfterRefresh(project, c.file, c.zoom, c.collapse, ex)) << c.what;
        pugi::xml_node svg = ex.parsed.child("svg");
        ASSERT_TRUE(svg) << c.what;
        const double width = svg.attribute("width").as_double();
        const double height = svg.attribute("height").as_double();
        // The same margins as the screen picture left and right.
        EXPECT_NEAR(width, ex.screen.image.width(), 0.5) << c.what;

        for (pugi::xml_node e : svg.children()) {
            ASSERT_EQ(figures.count(e.name()), 1u) << c.what << ": " << e.name();
            EXPECT_STREQ(e.first_attribute().name(), "xmlns");
            EXPECT_FALSE(e.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }));
        }
        for (const Pt& p : figurePoints(svg)) {
            EXPECT_TRUE(p.x >= 0 && p.x <= width && p.y >= 0 && p.y <= height)
                << c.what << ": (" << p.x << ", " << p.y << ") outside " << width << " x " << height;
        }
    }
}

TEST(SvgExportAfterRefresh, ShrunkChartKeepsItsFiguresApart)
{
    // Figures drawn at the user's zoom on positions shrunk by the fit factor would overlap; at
    // the refresh's own scale the decision diamonds of neighbouring cases stay apart.
    ProjectDocument project;
    Exported ex;
    ASSERT_TRUE(exportAfterRefresh(project, "svg-wide-switch.xml", 1.0f, {}, ex));
    ASSERT_LT(ex.screen.scale, 0.9f);
    double previousRight = -1e9;
    int diamonds = 0;
    for (pugi::xml_node p : ex.parsed.child("svg").children("polygon")) {
        const std::vector<Pt> v = pointList(p.attribute("points").value());
        ASSERT_EQ(v.size(), 4u);
        EXPECT_LT(previousRight, v[3].x) << "diamond " << diamonds;
        previousRight = v[1].x;
        ++diamonds;
    }
    EXPECT_EQ(diamonds, 40);
}

TEST(SvgExportAfterRefresh, RendersInAnIndependentRenderer)
{
    if (!test::haveSvgRenderer())
        OSTREL_SKIP_WITHOUT_TOOL("rsvg-convert is not installed");
    QTemporaryDir dir;
    for (const Case& c : kCases) {
        ProjectDocument project;
        Exported ex;
        ASSERT_TRUE(exportAfterRefresh(project, c.file, c.zoom, c.collapse, ex)) << c.what;
        const QString path = dir.filePath(QStringLiteral("chart.svg"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ex.svg);
        f.close();
        QString error;
        const QImage image = test::renderSvg(path, &error);
        ASSERT_FALSE(image.isNull()) << c.what << ": " << error.toStdString();
        pugi::xml_node svg = ex.parsed.child("svg");
        EXPECT_EQ(image.width(), int(std::ceil(svg.attribute("width").as_double()))) << c.what;
        EXPECT_EQ(image.height(), int(std::ceil(svg.attribute("height").as_double()))) << c.what;
        // Lines everywhere the screen has its figures, not just somewhere.
        const int thirds = image.height() / 3;
        for (int i = 0; i < 3; ++i)
            EXPECT_GT(test::darkPixels(image, 0, i * thirds, image.width(), thirds), 200)
                << c.what << " part " << i;
    }
}

TEST(SvgExportAfterRefresh, CommandLineWritesTheSameFile)
{
    ProjectDocument project;
    Exported ex;
    ASSERT_TRUE(exportAfterRefresh(project, "svg-every-kind.xml", 1.0f, {}, ex));
    QTemporaryDir dir;
    const QString byName = dir.filePath(QStringLiteral("chart.svg"));
    const QString byFormat = dir.filePath(QStringLiteral("chart.out"));
    for (const QStringList& args :
         {QStringList{QStringLiteral("-o"), byName},
          QStringList{QStringLiteral("--format"), QStringLiteral("svg"), QStringLiteral("-o"), byFormat}}) {
        QProcess p;
        p.start(QStringLiteral(OSTREL_CLI),
                QStringList{QStringLiteral("export"), fixture("svg-every-kind.xml")} + args);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    for (const QString& path : {byName, byFormat}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(f.readAll(), ex.svg) << path.toStdString();
    }
}
