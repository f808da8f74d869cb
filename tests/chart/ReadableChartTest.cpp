// The Readable chart style drawn for real: every example and random projects are laid out by the
// refresh and walked onto a surface that keeps the geometry, and exported to SVG. Every jump must
// point at where control goes and not fall through, captions must show, functions must be framed
// by their own terminators, branches labelled, and no two figures may overlap.
#include "ChartTestSupport.h"

#include "chart/ChartLayout.h"
#include "chart/ChartNumbers.h"
#include "chart/ChartRefresh.h"
#include "chart/DrawNode.h"
#include "chart/FunctionTitle.h"
#include "export/svg/ExportSvg.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/ProjectDocument.h"
#include "model/XmlAttributes.h"
#include "settings/IniFile.h"
#include "settings/TVornConfig.h"

#include <QDir>
#include <QRectF>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <random>

namespace ostrel::test {
namespace {

// What the walk drew, as geometry.
class GeometrySurface : public ChartSurface
{
public:
    // One drawn shape as its bounding rectangle, together with its text and a kind string that the
    // checks filter on.
    struct Figure
    {
        QRectF rect;
        QString text;
        QString kind;
    };

    // The scaled lengths are kept because most drawing calls pass only an anchor point, so the
    // rectangles are rebuilt from BW and BH.
    explicit GeometrySurface(const ScaledLengths& l) : m_l(l) {}

    void DrawPolyline(const std::vector<QPointF>& points) override { lines.push_back(points); }
    // A filled polygon is recorded as its bounding box, grown point by point from the first point;
    // the colour is ignored.
    void FillPolygon(const std::vector<QPointF>& points, std::int32_t) override
    {
        QRectF r(points.front(), points.front());
        for (const QPointF& p : points)
            r = r.united(QRectF(p, p));
        figures.push_back({r, QString(), QStringLiteral("header")});
    }
    void DrawArrowHead(double x, double y, bool down) override
    {
        arrowHeads.push_back({QPointF(x, y), down});
    }
    // The rectangle spans BW + widen on each side of the axis x and 2·(BH + deepen) down from y;
    // with no widening or deepening that is 100 by 48 at the default lengths.
    void DrawDecision(const QString& text, double x, double y, double widen, double deepen) override
    {
        const double a = m_l.BW + widen, b = m_l.BH + deepen;
        figures.push_back({QRectF(x - a, y, 2 * a, 2 * b), text, QStringLiteral("decision")});
    }
    // Boxes are recorded at the standard 2·BW by BH, centred on x, whatever width and height the
    // caller passes.
    void DrawBox(const QString& text, bool, double x, double y, double, double) override
    {
        figures.push_back({QRectF(x - m_l.BW, y, 2.0 * m_l.BW, m_l.BH), text, QStringLiteral("box")});
    }
    // Text boxes keep the given width and height, with the left edge at x − BW.
    void DrawTextBox(const QString& text, double x, double y, double w, double h) override
    {
        figures.push_back({QRectF(x - m_l.BW, y, w, h), text, QStringLiteral("text")});
    }
    // r is BW/2 rounded, and half of BH is added at each end: with BW 50 and BH 24 the rectangle
    // is 74 wide and starts at x − 37.
    void DrawTerminator(const QString& text, double x, double y) override
    {
        const double r = std::nearbyint(m_l.BW / 2.0);
        figures.push_back(
            {QRectF(x - r - m_l.BH / 2.0, y, 2 * r + m_l.BH, m_l.BH), text, QStringLiteral("terminator")});
    }
    void DrawLoopShape(const QString& text, LoopShapeKind, bool, double x, double y) override
    {
        figures.push_back({QRectF(x - m_l.BW, y, 2.0 * m_l.BW, m_l.BH), text, QStringLiteral("loop")});
    }
    // Labels go to their own list, so the overlap check, which runs over figures only, never
    // compares them.
    void DrawLabel(const QString& text, double x, double y, double w, double h) override
    {
        labels.push_back({QRectF(x, y, w, h), text, QStringLiteral("label")});
    }
    QSizeF MeasureText(const QString& text) override { return QSizeF(7.0 * text.size(), 12); }

    std::vector<Figure> figures;
    std::vector<Figure> labels;
    std::vector<std::vector<QPointF>> lines;
    std::vector<std::pair<QPointF, bool>> arrowHeads;

private:
    ScaledLengths m_l;
};

// Points are equal within 0.01 on both axes, which absorbs floating rounding in the layout
// numbers.
bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01;
}

// Words only: the figures wrap their captions into lines.
QString words(const QString& text)
{
    // simplified() turns each run of whitespace, line breaks included, into one space and trims
    // the ends, so texts compare equal when their words match.
    return text.simplified();
}

TVornConfig readableSettings()
{
    // Readable settings parsed from INI text, with the font fixed.
    return ReadSettings(IniFile::parse("[Main]\nChartStyle=1\nFontName=DejaVu Sans\n"));
}

// Whether the element is drawn: every ancestor up to the chart root is expanded.
bool isShown(pugi::xml_node n, pugi::xml_node root)
{
    // Walks up from the parent: the first collapsed ancestor, the root included, hides the
    // element, and reaching the root shows it. The root itself is always shown, and a node whose
    // ancestors never reach root is not.
    for (pugi::xml_node p = n.parent(); n != root && p; p = p.parent()) {
        if (!isExpanded(p))
            return false;
        if (p == root)
            return true;
    }
    return n == root;
}

bool isLoop(int mode)
{
    return mode == ModeFor || mode == ModeWhile || mode == ModeRepeat;
}

// The statement a jump leaves and the point control goes to, from the layout's numbers: the point
// after a loop or SWITCH, a loop's test, a function's end terminator or the chart's END. None for
// a jump that has nowhere to go in the chart.
std::optional<QPointF> expectedTarget(pugi::xml_node jump, pugi::xml_node root, const ScaledLengths& l)
{
    // The nearest enclosing element that can take the jump wins. A BREAK inside an IF inside a FOR
    // targets the FOR, and a CONTINUE passes through a SWITCH to the loop around it. A NaN y means
    // only x is checked. The walk stops at root, so a RETURN outside any function falls back to
    // the chart's end.
    const int mode = modeOf(jump);
    for (pugi::xml_node p = jump.parent(); p; p = p.parent()) {
        const int m = modeOf(p);
        const ChartBox o = readChartBox(p);
        if (mode == ModeBreak && (isLoop(m) || m == ModeSwitch))
            return QPointF(o.X, o.Y + o.H);
        if (mode == ModeContinue && m == ModeWhile)
            return QPointF(o.X, o.Y + l.SV); // the top of its diamond
        if (mode == ModeContinue && m == ModeFor)
            return QPointF(o.X - l.BW, std::nan("")); // the left end of its header
        if (mode == ModeContinue && m == ModeRepeat) {
            const ChartBox body = readChartBox(p.first_child());
            return QPointF(o.X, body.Y + body.H); // the top of its condition
        }
        if (mode == ModeReturn && m == ModeFunction)
            return QPointF(o.X, o.Y + o.H - l.BH - l.SV);
        if (p == root)
            break;
    }
    if (mode == ModeReturn) {
        const ChartBox r = readChartBox(root);
        // Y and H are rounded separately before adding: Y 0.4 and H 99.6 give 0 + 100 = 100.
        return QPointF(r.X, std::nearbyint(r.Y) + std::nearbyint(r.H));
    }
    return std::nullopt;
}

const GeometrySurface::Figure* figureAt(const GeometrySurface& s, QPointF topCentre, const QString& kind)
{
    // Returns the first figure of the kind whose top edge centre lies within 0.01 of the point, or
    // null if none does.
    for (const auto& f : s.figures) {
        if (f.kind == kind && near(QPointF(f.rect.center().x(), f.rect.top()), topCentre))
            return &f;
    }
    return nullptr;
}

// Lays the chart out as the window does and walks it onto the geometry surface.
struct ReadableChart
{
    // The order matters. DrawChart lays the chart out and fixes the scale and the scaled lengths,
    // which the surface and DrawChartFigures then need. atScale is the settings with Zoom set to
    // that scale, so an SVG export from it uses the same scale.
    explicit ReadableChart(pugi::xml_node chartRoot) : root(chartRoot), settings(readableSettings())
    {
        EXPECT_TRUE(DrawChart(root, settings, {}, drawing).ok());
        atScale = settings;
        atScale.Zoom = drawing.scale;
        surface = std::make_unique<GeometrySurface>(drawing.lengths);
        DrawChartFigures(root, readChartBox(root), *surface, drawing.lengths, atScale);
    }

    pugi::xml_node root;
    TVornConfig settings;
    TVornConfig atScale;
    ChartDrawing drawing;
    std::unique_ptr<GeometrySurface> surface;
};

// Everything the Readable style promises, checked on one chart.
void checkReadable(pugi::xml_node root)
{
    const ReadableChart chart(root);
    const GeometrySurface& s = *chart.surface;
    const ScaledLengths l = chart.drawing.lengths;

    // Every pair of figures is compared. An intersection counts only when it exceeds 0.5 pixel in
    // both directions, so shapes that merely share an edge pass.
    for (size_t i = 0; i < s.figures.size(); ++i) {
        for (size_t j = i + 1; j < s.figures.size(); ++j) {
            const QRectF overlap = s.figures[i].rect.intersected(s.figures[j].rect);
            EXPECT_FALSE(overlap.width() > 0.5 && overlap.height() > 0.5)
                << "\"" << s.figures[i].text.toStdString() << "\" " << s.figures[i].kind.toStdString()
                << " and \"" << s.figures[j].text.toStdString() << "\" " << s.figures[j].kind.toStdString()
                << " overlap";
        }
    }

    // nextInSubtree visits root and then its descendants; hidden elements and those for which
    // isLaidOut is false are skipped.
    for (pugi::xml_node n = root; n; n = nextInSubtree(n, root)) {
        if (!isShown(n, root) || !isLaidOut(n))
            continue;
        const ChartBox b = readChartBox(n);
        const int mode = modeOf(n);
        const QString caption = attrQString(n, "Caption");
        // An element counts as a collapsed box only when it has children, is not expanded and its
        // mode is not in SectionModes.
        const bool collapsed = n.first_child() && !isExpanded(n) && !IsModeInList(mode, SectionModes);

        if (mode == ModeBreak || mode == ModeContinue || mode == ModeReturn) {
            // A BREAK that is the last statement of a CASE item or default closes the item. It
            // must show the mode's name and needs no arrow. A jump with no target likewise needs
            // no arrow; it shows its caption, or its Source when the caption is empty.
            const bool closesCase =
                mode == ModeBreak && !n.next_sibling() &&
                (modeOf(n.parent()) == ModeCaseItem || modeOf(n.parent()) == ModeCaseDefault);
            const GeometrySurface::Figure* f = figureAt(s, QPointF(b.X, b.Y), QStringLiteral("box"));
            ASSERT_TRUE(f) << "no figure for jump \"" << caption.toStdString() << "\"";
            const std::optional<QPointF> target = expectedTarget(n, root, l);
            if (closesCase || !target) {
                EXPECT_EQ(words(f->text),
                          closesCase ? GetModeName(mode)
                                     : words(caption.isEmpty() ? attrQString(n, "Source") : caption));
                continue;
            }
            EXPECT_EQ(words(f->text), words(caption.isEmpty() ? attrQString(n, "Source") : caption));
            // An arrow leaves the jump's side and ends on its target.
            const auto arrow =
                std::find_if(s.lines.begin(), s.lines.end(), [&](const std::vector<QPointF>& line) {
                    const QPointF start = line.front();
                    return std::abs(start.y() - (b.Y + l.BH / 2)) < 0.01 &&
                           (std::abs(start.x() - (b.X + l.BW)) < 0.01 ||
                            std::abs(start.x() - (b.X - l.BW)) < 0.01);
                });
            ASSERT_NE(arrow, s.lines.end()) << "no arrow from jump \"" << caption.toStdString() << "\"";
            const QPointF end = arrow->back();
            // The target of a FOR's CONTINUE has a NaN y, so only the end's x is compared.
            if (std::isnan(target->y())) {
                EXPECT_NEAR(end.x(), target->x(), 0.01);
            } else {
                EXPECT_TRUE(near(end, *target))
                    << "jump \"" << caption.toStdString() << "\" ends at (" << end.x() << ", " << end.y()
                    << "), its target is at (" << target->x() << ", " << target->y() << ")";
            }
            // Nothing runs down from the jump to the statement below it.
            for (const auto& line : s.lines) {
                // No segment on the jump's axis may span the gap from the box bottom to where the
                // next figure starts, with 1 pixel of slack at each end. With Y 100, BH 24 and SV
                // 20, a vertical segment reaching from 125 or above down to 143 or below fails.
                for (size_t k = 1; k < line.size(); ++k) {
                    const QPointF p = line[k - 1], q = line[k];
                    const double top = std::min(p.y(), q.y()), bottom = std::max(p.y(), q.y());
                    EXPECT_FALSE(std::abs(p.x() - b.X) < 0.01 && std::abs(q.x() - b.X) < 0.01 &&
                                 top <= b.Y + l.BH + 1 && bottom >= b.Y + l.BH + l.SV - 1)
                        << "jump \"" << caption.toStdString() << "\" is joined to the figure below it by ("
                        << p.x() << ", " << p.y() << ")-(" << q.x() << ", " << q.y() << ") in a "
                        << modeOf(n.parent()) << " in a " << modeOf(n.parent().parent()) << ", jump at "
                        << b.Y;
                }
            }
        } else if (mode == ModeFunction && !collapsed) {
            // A function has a terminator at its top, titled from its caption, and another one BH
            // + SV above its bottom.
            const GeometrySurface::Figure* title =
                figureAt(s, QPointF(b.X, b.Y), QStringLiteral("terminator"));
            ASSERT_TRUE(title) << "function \"" << caption.toStdString() << "\" has no title";
            EXPECT_EQ(title->text, functionTitle(caption, GetModeName(mode)));
            EXPECT_TRUE(figureAt(s, QPointF(b.X, b.Y + b.H - l.BH - l.SV), QStringLiteral("terminator")))
                << "function \"" << caption.toStdString() << "\" has no end";
        } else if (collapsed) {
            // A collapsed element is a box showing its caption's words, or the mode name when the
            // caption is empty.
            const GeometrySurface::Figure* f = figureAt(s, QPointF(b.X, b.Y), QStringLiteral("box"));
            ASSERT_TRUE(f);
            EXPECT_EQ(words(f->text), caption.isEmpty() ? GetModeName(mode) : words(caption));
        } else if (mode == ModeIf) {
            int yes = 0, no = 0;
            // A label counts for the IF when it lies between SV above the IF's top and the IF's
            // bottom, and its left edge lies between the axis and X + W.
            for (const auto& label : s.labels) {
                const bool beside = label.rect.top() >= b.Y - l.SV && label.rect.bottom() <= b.Y + b.H &&
                                    label.rect.left() >= b.X && label.rect.left() <= b.X + b.W;
                yes += beside && label.text == QStringLiteral("YES");
                no += beside && label.text == QStringLiteral("NO");
            }
            EXPECT_GE(yes, 1) << "IF \"" << caption.toStdString() << "\" has no YES label";
            EXPECT_GE(no, 1) << "IF \"" << caption.toStdString() << "\" has no NO label";
        }
    }
}

// Random projects: functions holding every kind of statement, jumps anywhere, some of it
// collapsed, captions short, long, empty and on several lines.
class RandomProject
{
public:
    // The same seed always builds the same project, so a failure traced with SCOPED_TRACE(seed)
    // can be rebuilt.
    explicit RandomProject(unsigned seed) : m_random(seed) {}

    // The root is a file holding one to three functions, each filled from depth 0; half the time
    // the root also gets statements of its own at depth 1.
    void build(pugi::xml_node root)
    {
        root.append_attribute("Mode") = ModeFile;
        root.append_attribute("Caption") = "program";
        root.append_attribute("Expanded") = "True";
        for (int i = 1 + pick(3); i > 0; --i)
            fill(add(root, ModeFunction), 0);
        if (pick(2))
            fill(root, 1);
    }

private:
    // Uniform over 0 to n − 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    pugi::xml_node add(pugi::xml_node parent, int mode)
    {
        // Appends an element with a random caption from this list, the empty one included, Source
        // "src();" and, one time in eight, Expanded="False".
        static const char* const captions[] = {"",
                                               "x = 1",
                                               "i < n",
                                               "count the words of every line read from the file so far",
                                               "first line\nsecond line",
                                               "return total",
                                               "a"};
        pugi::xml_node n = parent.append_child("N");
        n.append_attribute("Mode") = mode;
        n.append_attribute("Caption") = captions[pick(int(std::size(captions)))];
        n.append_attribute("Source") = "src();";
        n.append_attribute("Expanded") = pick(8) ? "True" : "False";
        return n;
    }

    void fill(pugi::xml_node parent, int depth)
    {
        // Adds one to three statements, or one or two past depth 3. Past depth 3 only the first
        // two kinds, a Code box or a jump, are chosen, so the recursion ends.
        for (int i = depth > 3 ? 1 + pick(2) : 1 + pick(3); i > 0; --i) {
            switch (depth > 3 ? pick(2) : pick(9)) {
            case 0:
                add(parent, ModeCode);
                break;
            case 1:
                // One of the three modes starting at ModeBreak.
                add(parent, ModeBreak + pick(3));
                break;
            case 2: {
                pugi::xml_node n = add(parent, ModeIf);
                fill(add(n, ModeYes), depth + 1);
                fill(add(n, ModeNo), depth + 1);
                break;
            }
            case 3:
            case 4:
                // Both case 3 and case 4 build a loop, so loops come twice as often as any other
                // kind. It is a WHILE one time in three, otherwise a FOR or a REPEAT with equal
                // chance, always with a ModeCircleSet body.
                fill(add(add(parent, pick(3) == 0 ? ModeWhile : (pick(2) ? ModeFor : ModeRepeat)),
                         ModeCircleSet),
                     depth + 1);
                break;
            case 5: {
                pugi::xml_node n = add(parent, ModeSwitch);
                // Zero to two CASE items, then always a default.
                for (int k = pick(3); k > 0; --k)
                    fill(add(n, ModeCaseItem), depth + 1);
                fill(add(n, ModeCaseDefault), depth + 1);
                break;
            }
            case 6: {
                pugi::xml_node n = add(parent, ModeTry);
                fill(add(n, ModeCircleSet), depth + 1);
                fill(add(n, ModeCatch), depth + 1);
                break;
            }
            case 7:
                add(parent, ModeFunction); // a function with nothing in it
                break;
            default:
                // The remaining pick, 8, adds a ModeSet element filled one level deeper.
                fill(add(parent, ModeSet), depth + 1);
                break;
            }
        }
    }

    std::mt19937 m_random;
};

QStringList exampleFiles()
{
    QStringList files;
    const QDir dir(QStringLiteral(OSTREL_EXAMPLES));
    // The .xml files of the examples directory, sorted by name so the traces come in a stable
    // order.
    for (const QString& name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

TEST(ReadableChart, EveryExampleShowsWhereItsJumpsGoWithNothingOverlapping)
{
    const QStringList files = exampleFiles();
    // An empty list would let the loop pass without checking anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        ProjectDocument doc;
        ASSERT_TRUE(doc.load(file).ok());
        checkReadable(doc.root());
    }
}

TEST(ReadableChart, RandomProjectsShowWhereTheirJumpsGoWithNothingOverlapping)
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        pugi::xml_document doc;
        RandomProject(seed).build(doc.append_child("Root"));
        checkReadable(doc.document_element());
    }
}

// The points of the SVG's polylines and its texts.
struct SvgContent
{
    std::vector<std::vector<QPointF>> lines;
    QStringList texts;
};

SvgContent readSvg(const QByteArray& svg)
{
    SvgContent c;
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(svg.constData(), size_t(svg.size())));
    for (pugi::xml_node n = doc.document_element(); n; n = nextInSubtree(n, doc.document_element())) {
        // The points attribute is split on commas alone and read as x, y pairs, so an odd last
        // number is dropped. Each text element adds its text.
        if (std::string(n.name()) == "polyline") {
            std::vector<QPointF> points;
            const QStringList numbers =
                QString::fromUtf8(n.attribute("points").value()).split(QLatin1Char(','));
            for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
                points.emplace_back(numbers[i].toDouble(), numbers[i + 1].toDouble());
            c.lines.push_back(points);
        } else if (std::string(n.name()) == "text") {
            c.texts << QString::fromUtf8(n.text().get());
        }
    }
    return c;
}

// The SVG export of the same chart: each jump's arrow ends on its target, rounded as the file
// writes coordinates, and every IF brings its two labels.
void checkReadableSvg(pugi::xml_node root)
{
    const ReadableChart chart(root);
    QByteArray svg;
    // Exported at the same scale as the walked geometry, so the layout numbers in expectedTarget
    // still apply.
    ASSERT_TRUE(BuildChartSVG(root, chart.atScale, svg).ok());
    const SvgContent c = readSvg(svg);
    int ifs = 0;
    for (pugi::xml_node n = root; n; n = nextInSubtree(n, root)) {
        if (!isShown(n, root) || !isLaidOut(n))
            continue;
        const int mode = modeOf(n);
        // Counts the shown, expanded IFs; the SVG must hold at least as many YES and as many NO
        // texts.
        ifs += mode == ModeIf && isExpanded(n);
        if (mode != ModeBreak && mode != ModeContinue && mode != ModeReturn)
            continue;
        const std::optional<QPointF> target = expectedTarget(n, root, chart.drawing.lengths);
        const bool closesCase = mode == ModeBreak && !n.next_sibling() &&
                                (modeOf(n.parent()) == ModeCaseItem || modeOf(n.parent()) == ModeCaseDefault);
        if (!target || closesCase)
            continue;
        EXPECT_TRUE(std::any_of(c.lines.begin(), c.lines.end(),
                                [&](const std::vector<QPointF>& line) {
                                    // A tolerance of 1 pixel absorbs the rounding of coordinates
                                    // written to the file; a FOR's CONTINUE is matched on x only.
                                    return std::abs(line.back().x() - target->x()) <= 1 &&
                                           (std::isnan(target->y()) ||
                                            std::abs(line.back().y() - target->y()) <= 1);
                                }))
            << "no arrow of \"" << attrQString(n, "Caption").toStdString() << "\" ends on its target";
    }
    EXPECT_GE(c.texts.count(QStringLiteral("YES")), ifs);
    EXPECT_GE(c.texts.count(QStringLiteral("NO")), ifs);
}

TEST(ReadableChart, SvgOfEveryExampleAndOfRandomProjectsPointsTheJumpsAtTheirTargets)
{
    for (const QString& file : exampleFiles()) {
        SCOPED_TRACE(file.toStdString());
        ProjectDocument doc;
        ASSERT_TRUE(doc.load(file).ok());
        checkReadableSvg(doc.root());
    }
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        pugi::xml_document doc;
        RandomProject(seed).build(doc.append_child("Root"));
        checkReadableSvg(doc.document_element());
    }
}

TEST(ReadableChart, SvgOfMenuLoopPointsItsJumpsAtTheirTargets)
{
    ProjectDocument doc;
    ASSERT_TRUE(doc.load(QStringLiteral(OSTREL_EXAMPLES "/menu-loop.xml")).ok());
    const pugi::xml_node root = doc.root();
    const ReadableChart chart(root);
    QByteArray svg;
    ASSERT_TRUE(BuildChartSVG(root, chart.atScale, svg).ok());
    const SvgContent c = readSvg(svg);

    const auto endsAt = [&](QPointF target) {
        return std::any_of(c.lines.begin(), c.lines.end(), [&](const std::vector<QPointF>& line) {
            return std::abs(line.back().x() - target.x()) <= 1 && std::abs(line.back().y() - target.y()) <= 1;
        });
    };
    // "Ask again" continues the WHILE: its arrow ends on the top of the WHILE's diamond.
    const pugi::xml_node loop = root.child("FUNCTION").child("WHILE");
    // A fixed path through the example: FUNCTION, WHILE, the loop's first child, IF, YES,
    // CONTINUE.
    const pugi::xml_node again = loop.first_child().child("IF").child("YES").child("CONTINUE");
    ASSERT_TRUE(again);
    const ChartBox w = readChartBox(loop);
    EXPECT_TRUE(endsAt(QPointF(w.X, w.Y + chart.drawing.lengths.SV)));
    const ChartBox j = readChartBox(again);
    // A two-point line starting at the bottom centre of the CONTINUE's box would be a fall-through
    // connector to the figure below.
    EXPECT_FALSE(std::any_of(c.lines.begin(), c.lines.end(), [&](const std::vector<QPointF>& line) {
        return line.size() == 2 && std::abs(line[0].x() - j.X) <= 1 &&
               std::abs(line[0].y() - (j.Y + chart.drawing.lengths.BH)) <= 1;
    })) << "the CONTINUE has a line to the figure below it";

    // The texts are joined with '|' so each phrase can be searched across all text elements at
    // once.
    const QString text = c.texts.join(QLatin1Char('|'));
    for (const char* shown : {"Ask again", "RunMenu", "YES", "NO", "START", "END"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
    // The BREAK that closes the "Quit" item is drawn as the Classic chart draws it.
    EXPECT_FALSE(text.contains(QStringLiteral("Leave the menu")));
}

// The picture itself: below "Ask again" the gap to the next figure stays white, while its arrow
// is inked on the way to the loop's return lane; in Classic the gap holds the connector.
TEST(ReadableChart, PictureOfMenuLoopHasTheArrowAndNoFallThroughLine)
{
    const auto gapAndArrowInk = [](const TVornConfig& settings) {
        ProjectDocument doc;
        EXPECT_TRUE(doc.load(QStringLiteral(OSTREL_EXAMPLES "/menu-loop.xml")).ok());
        ChartDrawing drawing;
        EXPECT_TRUE(DrawChart(doc.root(), settings, {}, drawing).ok());
        // At scale 1, layout coordinates are pixel coordinates in the image.
        EXPECT_FLOAT_EQ(drawing.scale, 1.0f);
        const pugi::xml_node jump = doc.root()
                                        .child("FUNCTION")
                                        .child("WHILE")
                                        .first_child()
                                        .child("IF")
                                        .child("YES")
                                        .child("CONTINUE");
        const ChartBox j = readChartBox(jump);
        const ScaledLengths& l = drawing.lengths;
        const ChartBox loop = readChartBox(jump.parent().parent().parent().parent());
        double gap = 0;
        // Samples the jump's axis from 2 pixels below the box to 1 pixel above where the next
        // figure starts, keeping the strongest ink.
        for (int y = int(j.Y + l.BH) + 2; y < int(j.Y + l.BH + l.SV) - 1; ++y)
            gap = std::max(gap, ink(drawing.image, int(std::lround(j.X)), y));
        // Halfway between the box's left side and the loop's return lane.
        const double lane = loop.X - l.BW - loop.E;
        const int midX = int(std::lround((j.X - l.BW + lane) / 2));
        double arrow = 0;
        // Three rows around the box's mid-height, so an arrow line off by one pixel still
        // registers.
        for (int dy = -1; dy <= 1; ++dy)
            arrow = std::max(arrow, ink(drawing.image, midX, int(std::lround(j.Y + l.BH / 2)) + dy));
        return std::pair{gap, arrow};
    };
    const auto [readableGap, readableArrow] = gapAndArrowInk(readableSettings());
    EXPECT_LT(readableGap, 0.1);
    EXPECT_GT(readableArrow, 0.5);
    // A default TVornConfig draws the Classic chart; only the font is set to match the Readable
    // settings.
    TVornConfig classic;
    classic.FontName = QStringLiteral("DejaVu Sans");
    const auto [classicGap, classicArrow] = gapAndArrowInk(classic);
    EXPECT_GT(classicGap, 0.5);
    EXPECT_LT(classicArrow, 0.1);
}

TEST(ReadableChart, ClassicKeepsItsKindNamesAndFallThroughLines)
{
    ProjectDocument doc;
    ASSERT_TRUE(doc.load(QStringLiteral(OSTREL_EXAMPLES "/menu-loop.xml")).ok());
    TVornConfig classic;
    classic.FontName = QStringLiteral("DejaVu Sans");
    ChartDrawing drawing;
    ASSERT_TRUE(DrawChart(doc.root(), classic, {}, drawing).ok());
    QByteArray svg;
    ASSERT_TRUE(BuildChartSVG(doc.root(), classic, svg).ok());
    const QString text = readSvg(svg).texts.join(QLatin1Char('|'));
    // Classic names the jump by its kind, "Continue", and shows neither its caption, the
    // function's name nor the YES label.
    EXPECT_TRUE(text.contains(QStringLiteral("Continue")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ask again")));
    EXPECT_FALSE(text.contains(QStringLiteral("RunMenu")));
    EXPECT_FALSE(text.contains(QStringLiteral("YES")));
}

// A long program: the screen shrinks it to half its zoom and no further, and shows the rest a
// part at a time; Classic shrinks it all the way into one picture.
TEST(ReadableChart, ShrinkingToFitStopsAtHalfTheZoom)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    root.append_attribute("Mode") = ModeFile;
    root.append_attribute("Expanded") = "True";
    // One thousand ModeSet statements in a single file.
    for (int i = 0; i < 1000; ++i) {
        pugi::xml_node n = root.append_child("N");
        n.append_attribute("Mode") = ModeSet;
        n.append_attribute("Caption") = "step";
        n.append_attribute("Expanded") = "True";
    }
    ChartDrawing readable;
    // Readable shrinks only to 0.5 and, with a viewport, leaves the chart taller than
    // MaxChartHeight.
    ASSERT_TRUE(DrawChart(root, readableSettings(), {}, readable, ChartRows::WhenShown).ok());
    EXPECT_FLOAT_EQ(readable.scale, 0.5f);
    ASSERT_TRUE(readable.viewport);
    EXPECT_GT(readable.size.height(), MaxChartHeight);

    ChartDrawing classic;
    // Classic shrinks below 0.5 until the whole chart fits within MaxChartHeight.
    ASSERT_TRUE(DrawChart(root, TVornConfig(), {}, classic, ChartRows::WhenShown).ok());
    EXPECT_LT(classic.scale, 0.5f);
    EXPECT_LE(classic.size.height(), MaxChartHeight);
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

// Expected titles are the name in front of a parameter list, with the return type, pointer star
// and keywords such as procedure, function or def dropped, and a qualified name kept. A plain name
// or phrase stays whole, and a blank caption gives the kind name passed in.
TEST(FunctionTitle, IsTheNameOfTheFunctionWhereTheCaptionIsItsHead)
{
    const struct
    {
        const char* caption;
        const char* title;
    } cases[] = {
        {"static int sum_positive(const int *values, int n)", "sum_positive"},
        {"int main(void)", "main"},
        {"char *name_of(int n)", "name_of"},
        {"procedure RunMenu;", "RunMenu"},
        {"function Factorial(n: Integer): Int64;", "Factorial"},
        {"def is_prime(n):", "is_prime"},
        {"merge_sort(a, n)", "merge_sort"},
        {"A::A()", "A::A"},
        {"Main program", "Main program"},
        {"RunMenu", "RunMenu"},
        {"  ", "Function"},
        {"", "Function"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(functionTitle(QString::fromUtf8(c.caption), QStringLiteral("Function")),
                  QString::fromUtf8(c.title))
            << c.caption;
}

} // namespace
} // namespace ostrel::test
