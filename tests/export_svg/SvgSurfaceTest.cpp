/*
 * Pins down the exact markup SvgSurface writes: export lengths and their zoom scaling, half-even
 * rounding of coordinates worked out in extended precision, plain decimal numbers, each figure's
 * element and caption, caption splitting on CR, LF and CRLF, escaping, and the error for
 * coordinates that cannot be rounded. Each test draws on a fresh Canvas, whose surface appends
 * elements to a byte array. It then either compares those bytes as a string or reads them back
 * wrapped in an svg element. Worked numbers below use the defaults BW 50, BH 24 and SV 20.
 */
#include "export/svg/SvgSurface.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace ostrel;

namespace {

// Every element the surface writes carries this namespace declaration right after its tag name,
// because the output is a run of fragments without a root.
constexpr const char* NS = "xmlns=\"http://www.w3.org/2000/svg\"";

// A surface with the default settings (50, 24, 15, 20, zoom 1) unless told.
struct Canvas
{
    // Members initialise in declaration order: settings is copied first, so exportLengths and the
    // surface read the given cfg, and bytes exists before surface, which appends each drawn
    // element to it.
    explicit Canvas(TVornConfig cfg = TVornConfig{})
        : settings(cfg), surface(bytes, SvgSurface::exportLengths(settings), settings)
    {
    }

    // The elements drawn so far, exactly as they are written to the file.
    std::string written() const { return bytes.toStdString(); }

    // The same read back, under an "svg" element, line breaks as they were written.
    pugi::xml_node root()
    {
        // The svg wrapper gives the run of fragments the single root that XML needs.
        const std::string text = "<svg>" + written() + "</svg>";
        // Turning off parse_eol keeps CR and CRLF inside text values as written; each call reloads
        // doc, so nodes from an earlier call must not be used after a later one.
        EXPECT_TRUE(doc.load_buffer(text.data(), text.size(), pugi::parse_default & ~pugi::parse_eol));
        return doc.document_element();
    }

    TVornConfig settings;
    QByteArray bytes;
    SvgSurface surface;
    pugi::xml_document doc;
};

std::string stroke()
{
    return "fill=\"none\" stroke=\"black\" stroke-width=\"2\"";
}

std::string polyline(const std::string& points)
{
    return std::string("<polyline ") + NS + " points=\"" + points + "\" " + stroke() + "/>";
}

std::string centredText(int x, int y, int fontSize, const std::string& content)
{
    return std::string("<text ") + NS + " x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\" style=\"text-anchor:middle\" font-size=\"" + std::to_string(fontSize) + "\">" + content +
           "</text>";
}

} // namespace

TEST(SvgExportLengths, ScaleWithZoomAndFallBackToTheExportsOwnDefaults)
{
    TVornConfig cfg;
    ScaledLengths l = SvgSurface::exportLengths(cfg);
    EXPECT_EQ(l.BW, 50.0f);
    EXPECT_EQ(l.BH, 24.0f);
    EXPECT_EQ(l.SH, 15.0f);
    EXPECT_EQ(l.SV, 20.0f);

    cfg.Zoom = 1.2f;
    l = SvgSurface::exportLengths(cfg);
    EXPECT_EQ(l.BW, 50 * 1.2f);
    EXPECT_EQ(l.BH, 24 * 1.2f);

    // A zero product is replaced, and the fallback is not scaled.
    cfg.BaseWidth = cfg.BaseHeight = cfg.SpaceHorz = cfg.SpaceVert = 0;
    l = SvgSurface::exportLengths(cfg);
    EXPECT_EQ(l.BW, 50.0f);
    EXPECT_EQ(l.BH, 30.0f);
    EXPECT_EQ(l.SH, 20.0f);
    EXPECT_EQ(l.SV, 20.0f);
}

TEST(SvgRounding, HalvesGoToTheEvenNeighbour)
{
    const struct
    {
        long double in;
        long long out;
    } cases[] = {{27.5L, 28}, {98.5L, 98},     {101.5L, 102}, {0.5L, 0},  {-0.5L, 0},
                 {-1.5L, -2}, {2.4999999L, 2}, {-2.6L, -3},   {80.8L, 81}};
    for (const auto& c : cases)
        EXPECT_EQ(SvgSurface::roundHalfEven(c.in), c.out) << double(c.in);
    // Values with no 64-bit integer form, such as 1e30 and NaN, give a result that converts to
    // false.
    EXPECT_FALSE(SvgSurface::roundHalfEven(1e30L));
    EXPECT_FALSE(SvgSurface::roundHalfEven(NAN));
}

TEST(SvgNumberForm, UnroundedValuesArePlainDecimalsThatReadBack)
{
    EXPECT_EQ(SvgSurface::formatNumber(130), "130");
    EXPECT_EQ(SvgSurface::formatNumber(-0.0), "0");
    EXPECT_EQ(SvgSurface::formatNumber(70.5), "70.5");
    EXPECT_EQ(SvgSurface::formatNumber(0.1), "0.1");
    // No exponent notation, which not every SVG reader accepts in attributes.
    EXPECT_EQ(SvgSurface::formatNumber(1e20), "100000000000000000000");
    EXPECT_EQ(SvgSurface::formatNumber(0.0000001), "0.0000001");
    for (double v : {156.00000381469727, 1.0 / 3.0, 123456.789})
        EXPECT_EQ(std::stod(SvgSurface::formatNumber(v)), v);
}

TEST(SvgSurfaceOutput, TerminatorIsARoundedRectWithItsCaption)
{
    Canvas c;
    // x 28 is 27.5 rounded half-even, the left edge of a 75-wide shape centred on 65; the corner
    // radius 12 is half the height BH 24, and the font size 0.4 × 24 = 9.6 rounds to 10.
    c.surface.DrawTerminator(QStringLiteral("START"), 65, 20);
    EXPECT_EQ(c.written(), std::string("<rect ") + NS +
                               " x=\"28\" y=\"20\" width=\"75\" height=\"24\" rx=\"12\" ry=\"12\" " +
                               stroke() + "/>" + centredText(65, 38, 10, "START"));
}

TEST(SvgSurfaceOutput, BoxIgnoresBarsAndElementSize)
{
    // The rectangle is 2 × BW wide on centre x (65 − 50 = 15, width 100) and BH high, and the
    // caption baseline 64 + 0.7 × 24 = 80.8 rounds to 81.
    const std::string expected = std::string("<rect ") + NS +
                                 " x=\"15\" y=\"64\" width=\"100\" height=\"24\" " + stroke() + "/>" +
                                 centredText(65, 81, 10, "Code");
    for (bool bars : {false, true}) {
        Canvas c;
        c.surface.DrawBox(QStringLiteral("Code"), bars, 65, 64, 300, 77);
        EXPECT_EQ(c.written(), expected) << "bars " << bars;
    }
}

TEST(SvgSurfaceOutput, DecisionIsAPolygonWithSpacedPairs)
{
    Canvas c;
    c.surface.DrawDecision(QStringLiteral("i < n"), 200, 100, 0, 0);
    // The tips are (x, y), (x + BW, y + BH), (x, y + 2BH) and (x − BW, y + BH); the caption
    // baseline 100 + 1.2 × 24 = 128.8 rounds to 129, and < becomes &lt;.
    EXPECT_EQ(c.written(), std::string("<polygon ") + NS + " points=\"200,100, 250,124, 200,148, 150,124\" " +
                               stroke() + "/>" + centredText(200, 129, 10, "i &lt; n"));
}

TEST(SvgSurfaceOutput, PolylineRoundsEveryCoordinateAndJoinsWithCommas)
{
    Canvas c;
    // Each coordinate rounds on its own, half to even: 65.5 to 66, 63.5 to 64, −0.5 to 0 and 2.5
    // to 2.
    c.surface.DrawPolyline({QPointF(65, 44), QPointF(65.5, 63.5), QPointF(-0.5, 2.5)});
    EXPECT_EQ(c.written(), polyline("65,44,66,64,0,2"));
}

TEST(SvgSurfaceOutput, ArrowHeadsHaveAFixedSizeAndRoundToEven)
{
    const struct
    {
        double x, y;
        bool down;
        float zoom;
        const char* points;
    } cases[] = {
        {100, 50, true, 1.0f, "100,53,98,47,102,47,100,53,100,47"},
        {100, 50, false, 1.0f, "100,47,98,53,102,53,100,47,100,53"},
        {101, 50, true, 1.0f, "101,53,100,47,102,47,101,53,101,47"},
        // The zoom does not change the head.
        {100, 50, true, 2.0f, "100,53,98,47,102,47,100,53,100,47"},
    };
    for (const auto& a : cases) {
        TVornConfig cfg;
        cfg.Zoom = a.zoom;
        Canvas c(cfg);
        // The tip sits 3 below the point when pointing down and 3 above otherwise, with the wings
        // 1.5 to either side at the other end. For x 100 the wings fall on 98.5 and 101.5,
        // rounding to 98 and 102; for x 101 they fall on 99.5 and 102.5, rounding to 100 and 102.
        c.surface.DrawArrowHead(a.x, a.y, a.down);
        EXPECT_EQ(c.written(), polyline(a.points)) << a.x << (a.down ? " down" : " up");
    }
}

TEST(SvgSurfaceOutput, LoopShapesByKind)
{
    // Every loop header ends in this connector from its bottom edge, 64 + BH = 88, down by SV to
    // 108.
    const std::string connector = polyline("65,88,65,108");
    const struct
    {
        LoopShapeKind kind;
        bool bar;
        std::string expected;
    } cases[] = {
        {LoopShapeKind::TopSlant, false,
         polyline("15,64,115,64,91,88,15,88,15,64") + centredText(65, 81, 10, "TRY") + connector},
        // The bar flag only matters for the notched header.
        {LoopShapeKind::TopSlant, true,
         polyline("15,64,115,64,91,88,15,88,15,64") + centredText(65, 81, 10, "TRY") + connector},
        {LoopShapeKind::BottomSlant, false,
         polyline("15,64,91,64,115,88,15,88,15,64") + centredText(65, 81, 10, "TRY") + connector},
        {LoopShapeKind::Notched, false,
         polyline("15,64,91,64,79,76,91,88,15,88,15,64") + centredText(59, 81, 10, "TRY") + connector},
        {LoopShapeKind::Notched, true,
         polyline("15,64,91,64,79,76,91,88,15,88,15,64") + centredText(59, 81, 10, "TRY") +
             polyline("20,64,20,88") + connector},
    };
    for (const auto& s : cases) {
        Canvas c;
        // A slant cuts BH off one right corner (115 − 24 = 91). The notched header ends at 91 top
        // and bottom, notches in to 79 at mid-height 76, centres its caption at 59 and draws the
        // bar 5 right of its left edge.
        c.surface.DrawLoopShape(QStringLiteral("TRY"), s.kind, s.bar, 65, 64);
        EXPECT_EQ(c.written(), s.expected) << int(s.kind) << " bar " << s.bar;
    }
}

TEST(SvgSurfaceOutput, LoopShapesUseTheSettingsWithoutFallbacks)
{
    // With BaseWidth 0 every other figure is 100 wide (fallback 50), while loop headers
    // collapse onto the axis.
    TVornConfig cfg;
    cfg.BaseWidth = 0;
    Canvas c(cfg);
    c.surface.DrawLoopShape(QStringLiteral("FINALLY"), LoopShapeKind::Notched, true, 65, 64);
    c.surface.DrawBox(QStringLiteral("Code"), false, 65, 64, 0, 0);
    // With BW 0 the left and right edges both sit on 65, so the ends fall at 65 − 24 = 41, the
    // notch at 29 and the bar at 70.
    EXPECT_EQ(c.written(), polyline("65,64,41,64,29,76,41,88,65,88,65,64") +
                               centredText(59, 81, 10, "FINALLY") + polyline("70,64,70,88") +
                               polyline("65,88,65,108") + "<rect " + NS +
                               " x=\"15\" y=\"64\" width=\"100\" height=\"24\" " + stroke() + "/>" +
                               centredText(65, 81, 10, "Code"));
}

TEST(SvgSurfaceOutput, LabelIsCentredOnItsRectangle)
{
    Canvas c;
    c.surface.DrawLabel(QStringLiteral("for i"), 15, 64, 88, 24);
    // The caption is centred at 15 + 88 / 2 = 59, on the same baseline, 81, as a box at y 64.
    EXPECT_EQ(c.written(), centredText(59, 81, 10, "for i"));
}

TEST(SvgSurfaceOutput, TextBoxWritesOneLeftAnchoredTextPerLine)
{
    // Three lines at BH 24: f = 9.6, first baseline r(64 + (70.5 - 28.8) / 2) - 3 + 10 = 92,
    // then one rounded font size further down each; width and height stay unrounded.
    Canvas c;
    c.surface.DrawTextBox(QStringLiteral("a = 1;\r\nb = a & 2;\rc++;\n"), 65, 64, 123.5, 70.5);
    auto line = [](int y, const std::string& content) {
        return std::string("<text ") + NS + " x=\"19\" y=\"" + std::to_string(y) +
               "\" width=\"123.5\" height=\"70.5\" style=\"text-anchor:left\" font-size=\"10\">" + content +
               "</text>";
    };
    // CRLF, a lone CR and LF each end a line, and the final break adds none, so there are three
    // texts. The rectangle rounds 123.5 and 70.5 half-even to 124 and 70, and each text starts at
    // 19, 4 right of the edge, with & escaped.
    EXPECT_EQ(c.written(), std::string("<rect ") + NS + " x=\"15\" y=\"64\" width=\"124\" height=\"70\" " +
                               stroke() + "/>" + line(92, "a = 1;") + line(102, "b = a &amp; 2;") +
                               line(112, "c++;"));
}

TEST(SvgSurfaceOutput, TextBoxLineSplitting)
{
    const struct
    {
        const char* text;
        int lines;
    } cases[] = {
        {"", 0}, {"one", 1}, {"one\r\n", 1}, {"\r\n", 1}, {"a\n\nb", 3}, {"a\r\n\r\n", 2}, {"a\r\rb", 3},
    };
    for (const auto& s : cases) {
        Canvas c;
        c.surface.DrawTextBox(QString::fromUtf8(s.text), 65, 64, 100, 44);
        int texts = 0;
        for (pugi::xml_node e : c.root().children("text")) {
            ++texts;
            EXPECT_EQ(std::string(e.attribute("style").value()), "text-anchor:left");
        }
        EXPECT_EQ(texts, s.lines) << '"' << s.text << '"';
        EXPECT_EQ(std::string(c.root().first_child().name()), "rect");
    }
}

TEST(SvgSurfaceOutput, FillReachingTheSurfaceIsDrawnAsAClosedOutline)
{
    Canvas c;
    // The colour argument leaves no trace: the fill is written as the plain outline, closed by
    // repeating the first point.
    c.surface.FillPolygon({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)}, 0x00FF00);
    EXPECT_EQ(c.written(), polyline("0,0,10,0,10,10,0,0"));
}

TEST(SvgSurfaceOutput, ArithmeticBeforeRoundingIsExtendedPrecision)
{
    // 0.7 * 45 is 31.4999... in double precision but exactly 31.5 in extended precision, so the
    // text of a box at y 64 sits at r(95.5) = 96.
    TVornConfig cfg;
    cfg.BaseHeight = 45;
    Canvas c(cfg);
    c.surface.DrawBox(QStringLiteral("x"), false, 65, 64, 0, 0);
    pugi::xml_node text = c.root().child("text");
    EXPECT_STREQ(text.attribute("y").value(), "96");
    // The font size follows the same height: 0.4 × 45 = 18.
    EXPECT_STREQ(text.attribute("font-size").value(), "18");
}

TEST(SvgSurfaceOutput, ReservedCharactersAreEscapedAndReadBackAsTyped)
{
    Canvas c;
    const QString caption = QStringLiteral("a<b && c>\"d\" \u00e4\u4e2d");
    c.surface.DrawBox(caption, false, 65, 64, 0, 0);
    const std::string out = c.written();
    // <, > and & become entities, double quotes stay literal in text content, and non-ASCII
    // characters are written as raw UTF-8 rather than character references.
    EXPECT_NE(out.find(">a&lt;b &amp;&amp; c&gt;\"d\" \xc3\xa4\xe4\xb8\xad</text>"), std::string::npos)
        << out;

    pugi::xml_document back;
    ASSERT_TRUE(back.load_string(out.c_str()));
    EXPECT_EQ(QString::fromUtf8(back.child("text").child_value()), caption);
}

TEST(SvgSurfaceOutput, ValuesWithoutAnIntegerFormAreReported)
{
    Canvas c;
    c.surface.DrawBox(QStringLiteral("x"), false, 65, 64, 0, 0);
    EXPECT_TRUE(c.surface.numberError().isEmpty());
    c.surface.DrawPolyline({QPointF(1e300, 0), QPointF(0, 0)});
    // 1e300 has no integer form, so rounding it makes the surface report a non-empty numberError,
    // which a normal box leaves empty.
    EXPECT_FALSE(c.surface.numberError().isEmpty());
}

TEST(SvgSurfaceOutput, CaptionsOfSeveralLinesStackOneTextPerLine)
{
    // A decision at (200, 100): the caption's baseline is 128.8 and its font size 9.6.
    const struct
    {
        QString caption;
        std::vector<int> ys;
        std::vector<std::string> lines;
    } cases[] = {
        {QStringLiteral("one"), {129}, {"one"}},
        {QStringLiteral("one\r\n"), {129}, {"one\r\n"}}, // a final break adds no line
        {QStringLiteral("first\r\nsecond"), {124, 134}, {"first", "second"}},
        {QStringLiteral("a\nb\rc"), {119, 129, 138}, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        // Lines are spaced by the unrounded font size 9.6 about 128.8: two lines at ±4.8 give 124
        // and 133.6, which rounds to 134; three give 119.2, 128.8 and 138.4, which round to 119,
        // 129 and 138. A single caption keeps its trailing break inside its text.
        canvas.surface.DrawDecision(c.caption, 200, 100, 0, 0);
        std::vector<int> ys;
        std::vector<std::string> lines;
        for (pugi::xml_node t : canvas.root().children("text")) {
            ys.push_back(t.attribute("y").as_int());
            lines.emplace_back(t.child_value());
            EXPECT_STREQ(t.attribute("x").value(), "200");
            EXPECT_STREQ(t.attribute("font-size").value(), "10");
            EXPECT_STREQ(t.attribute("style").value(), "text-anchor:middle");
        }
        EXPECT_EQ(ys, c.ys) << c.caption.toStdString();
        EXPECT_EQ(lines, c.lines) << c.caption.toStdString();
    }
}

TEST(SvgSurfaceOutput, EveryShapeWithACaptionStacksItsLinesAboutItsOwnBaseline)
{
    const std::function<void(SvgSurface&, const QString&)> shapes[] = {
        [](SvgSurface& s, const QString& t) { s.DrawBox(t, false, 65, 64, 0, 0); },
        [](SvgSurface& s, const QString& t) { s.DrawTerminator(t, 65, 20); },
        [](SvgSurface& s, const QString& t) { s.DrawLoopShape(t, LoopShapeKind::TopSlant, false, 65, 64); },
        [](SvgSurface& s, const QString& t) { s.DrawLabel(t, 15, 64, 88, 24); },
    };
    for (size_t i = 0; i < std::size(shapes); ++i) {
        Canvas single, triple;
        shapes[i](single.surface, QStringLiteral("x"));
        shapes[i](triple.surface, QStringLiteral("x\ny\nz"));
        const int y = single.root().child("text").attribute("y").as_int();
        const int f = single.root().child("text").attribute("font-size").as_int();
        std::vector<int> ys;
        for (pugi::xml_node t : triple.root().children("text"))
            ys.push_back(t.attribute("y").as_int());
        ASSERT_EQ(ys.size(), 3u) << i;
        // The middle of three lines stays within 1 of the single-line baseline, and the outer
        // lines lie about two font sizes apart; the slack covers each line being rounded
        // separately.
        EXPECT_NEAR(ys[1], y, 1) << i;
        EXPECT_NEAR(ys[2] - ys[0], 2 * f, 2) << i;
    }
}
