// Shapes that fall out of the window of live shapes are packed, and written from their packed
// records: the package must not change by a byte, whatever the window.

#include "VisioTestSupport.h"

#include "export/XmlStreamWriter.h"
#include "export/visio/ExportVisio.h"
#include "export/visio/PackedShapes.h"
#include "export/visio/VisioSurface.h"
#include "export/visio/VsdxDrawing.h"
#include "export/visio/VsdxShapeXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace ostrel::test {
namespace {

using namespace ostrel::vsdx;

// Never packs anything in these tests.
constexpr int Unlimited = std::numeric_limits<int>::max();

// Writes one shape into a throwaway Shapes document and returns the bytes; both copies get the
// same dx and dy, so any difference comes from the shapes themselves.
QByteArray xmlOf(const VsdxShape& s, double dx = 0.125, double dy = -3.5)
{
    XmlStreamWriter out("Shapes", "urn:test");
    writeShape(out, s, dx, dy);
    return out.finish();
}

// Raw bit pattern of a double, so -0.0 differs from 0.0 and a NaN equals itself, which == on
// doubles would not give.
std::uint64_t bitsOf(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Field-by-field equality that recurses into group members in order; SCOPED_TRACE tags each
// failure with the shape's id.
void expectSame(const VsdxShape& a, const VsdxShape& b)
{
    SCOPED_TRACE(a.id);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.figure, b.figure);
    EXPECT_EQ(a.masterId, b.masterId);
    const double av[] = {a.pinX, a.pinY, a.width, a.height, a.beginX, a.beginY};
    const double bv[] = {b.pinX, b.pinY, b.width, b.height, b.beginX, b.beginY};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bitsOf(av[i]), bitsOf(bv[i])) << "value " << i;
    const std::optional<double> ao[] = {a.linePattern, a.fillPattern, a.characterSize};
    const std::optional<double> bo[] = {b.linePattern, b.fillPattern, b.characterSize};
    for (int i = 0; i < 3; ++i) {
        // ASSERT leaves this comparison when presence differs, before the empty optional on one
        // side could be dereferenced.
        ASSERT_EQ(ao[i].has_value(), bo[i].has_value()) << "optional " << i;
        if (ao[i]) {
            EXPECT_EQ(bitsOf(*ao[i]), bitsOf(*bo[i])) << "optional " << i;
        }
    }
    // Text is compared by value and by length, so a lost or added code unit shows in either check.
    EXPECT_TRUE(a.text == b.text);
    EXPECT_EQ(a.text.size(), b.text.size());
    ASSERT_EQ(a.members.size(), b.members.size());
    for (size_t i = 0; i < a.members.size(); ++i)
        expectSame(*a.members[i], *b.members[i]);
}

// Sets only pin and size; all other fields stay as VsdxShape's constructor leaves them.
std::unique_ptr<VsdxShape> shape(int id, Figure figure, double x, double y, double w, double h)
{
    auto s = std::make_unique<VsdxShape>(id, figure);
    s->pinX = x;
    s->pinY = y;
    s->width = w;
    s->height = h;
    return s;
}

TEST(PackedShapes, EveryFieldComesBackBitForBit)
{
    std::vector<std::unique_ptr<VsdxShape>> shapes;
    // Signed zeros, a denormal, infinity, NaN and a value just past float's range all fail if the
    // packed form narrows or rounds a double.
    const double awkward[] = {0.0,
                              -0.0,
                              1.0,
                              -1.0,
                              2.5,
                              0.1,
                              0.65 + 0.24 / 2,
                              1e300,
                              -1e-300,
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              double(std::numeric_limits<float>::max()),
                              3.4028235677973366e38, // just above the largest float
                              7.0 / 72};
    int id = 1000;
    for (double v : awkward) {
        // Each value v fills several fields: pin (v, -v), width 3v, begin (v, 1 - v), line pattern
        // and character size; for v = 2.5 that gives width 7.5 and beginY -1.5.
        auto s = shape(id, Figure::Rectangle, v, -v, v * 3, 0.5);
        s->beginX = v;
        s->beginY = 1 - v;
        s->linePattern = v;
        s->characterSize = v;
        shapes.push_back(std::move(s));
        id -= 7; // ids go down as well as up
    }
    auto line = shape(5, Figure::Line, 1, 2, 0, 0.75);
    line->beginY = 1;
    shapes.push_back(std::move(line));
    // An id of 1 << 30 (1073741824), with a master and a text full of XML special characters.
    auto dropped = shape(1 << 30, Figure::Diamond, 3, 7, 1, 0.48);
    dropped->masterId = 2;
    dropped->text = QStringLiteral("Grüße, \"quotes\" <&> \u00ff");
    shapes.push_back(std::move(dropped));
    // A negative id and master id 300.
    auto wide = shape(-3, Figure::Stadium, 0.5, 0.5, 1, 0.24);
    wide->masterId = 300;
    // Beyond Latin-1, a pair of surrogates, a lone one, U+FFFE and control characters.
    wide->text =
        QStringLiteral("漢字 \U0001F600 ") + QChar(0xD800) + QChar(0xFFFE) + QStringLiteral("\r\n\t\x01 end");
    // fillPattern set to 0 rather than left empty, so both presence and value are checked.
    wide->fillPattern = 0;
    shapes.push_back(std::move(wide));

    // Groups in groups, with text on the group and patterns only on some.
    auto inner = shape(20, Figure::Group, 0.3, 0.4, 0.6, 0.8);
    inner->members.push_back(shape(21, Figure::Line, 0.1, 0.2, 0.2, 0));
    inner->members.push_back(shape(22, Figure::Line, 0.3, 0.2, 0, 0.4));
    auto outer = shape(30, Figure::Group, 5, 6, 2, 1);
    outer->members.push_back(shape(23, Figure::Line, 1, 0.5, 2, 0));
    outer->members.push_back(std::move(inner));
    outer->text = QStringLiteral("loop é");
    outer->linePattern = 0;
    shapes.push_back(std::move(outer));

    // A text far longer than a block of the store.
    auto longText = shape(40, Figure::Rectangle, 1, 1, 1, 1);
    // 700000 repeats of one character plus a different final one, so the tail after the long run
    // must survive too; the next shape does the same with 1500000 Latin letters.
    longText->text = QString(700000, QChar(0x4E2D)) + QStringLiteral("x");
    shapes.push_back(std::move(longText));
    auto longLatin = shape(41, Figure::Rectangle, 1, 1, 1, 1);
    longLatin->text = QString(1500000, QLatin1Char('a')) + QStringLiteral("é");
    shapes.push_back(std::move(longLatin));
    shapes.push_back(shape(42, Figure::Line, 9, 9, 1, 1)); // after the long ones

    PackedShapes packed;
    for (const auto& s : shapes)
        packed.append(*s);
    EXPECT_EQ(packed.count(), int(shapes.size()));
    // size_t(2) << 20 is 2 MiB.
    EXPECT_GT(packed.bytes(), size_t(2) << 20) << "the long texts span blocks";

    size_t i = 0;
    // forEach must return the shapes in append order, each equal field by field and producing
    // identical XML.
    packed.forEach([&](const VsdxShape& s) {
        ASSERT_LT(i, shapes.size());
        expectSame(*shapes[i], s);
        EXPECT_EQ(xmlOf(*shapes[i]), xmlOf(s));
        ++i;
    });
    // Catches a forEach that stops early.
    EXPECT_EQ(i, shapes.size());
}

TEST(PackedShapes, CellValuesOfHugeNumbersAreWrittenInFull)
{
    // Fixed notation with twelve decimals: the largest doubles take over 300 digits.
    const struct
    {
        double value;
        std::string text;
    } cases[] = {
        {std::ldexp(1.0, 200), "1606938044258990275541962092341162602522202993782792835301376"},
        {-std::ldexp(1.0, 180) - std::ldexp(1.0, 128),
         "-1532495540865889198640713948088772646993346553951813632"},
        {std::numeric_limits<double>::max(), ""},
        {0.5, "0.5"},
        {-1e-13, "0"},
    };
    // An empty expected text marks the largest double, checked by its 309-digit length and leading
    // digits. 0.5 shows trailing zeros are dropped. -1e-13 rounds to zero at twelve decimals and
    // must print as "0", with no minus sign.
    for (const auto& c : cases) {
        const std::string written = number(c.value);
        if (!c.text.empty())
            EXPECT_EQ(written, c.text) << c.value;
        else
            EXPECT_TRUE(written.size() == 309 && written.rfind("17976931348623157", 0) == 0) << written;
    }
}

// A page driven through the automation interface, with a given window.
struct Drawing
{
    // The application writes saved packages into saved. saved is declared before app, so it is
    // built first and destroyed last.
    explicit Drawing(int window) : app(std::make_unique<VsdxApplication>(&saved, window))
    {
        EXPECT_TRUE(app->Documents().AddEx(QStringLiteral("basflo_m.vst"), 0, 4));
        win = app->ActiveWindow().get();
    }
    VisioPage& page() { return win->Page(); }
    // static_cast relies on every page of a VsdxApplication being a VsdxPage, which gives tests
    // access to the packed store.
    VsdxPage& vsdxPage() { return static_cast<VsdxPage&>(win->Page()); }
    QByteArray save()
    {
        // The package lands in the saved buffer given to the application, whatever name is passed.
        EXPECT_TRUE(app->ActiveDocument()->SaveAsex(QStringLiteral("page.vsdx"), 0).ok());
        return saved;
    }

    QByteArray saved;
    std::unique_ptr<VsdxApplication> app;
    VisioWindow* win = nullptr;
};

TEST(VsdxPacking, ShapesBeyondTheWindowCountButCannotBeReached)
{
    // A window of two live shapes: after five rectangles, the first three are packed.
    Drawing d(2);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(d.page().DrawRectangle(i, i, i + 1, i + 2));
    VisioShapes& shapes = d.page().Shapes();
    EXPECT_EQ(shapes.Count(), 5);
    EXPECT_EQ(d.vsdxPage().shapes.packed.count(), 3);
    for (int j = 1; j <= 3; ++j) {
        const VisioReply<VisioShape> s = shapes.Item(j);
        EXPECT_FALSE(s);
        EXPECT_TRUE(s.error().contains(QStringLiteral("packed"))) << s.error().toStdString();
    }
    ASSERT_TRUE(shapes.Item(4));
    ASSERT_TRUE(shapes.Item(5));
    // Rectangle 5 was drawn from x 4 to 5, so its cell (1,1,0) reads 4.5, the centre.
    EXPECT_EQ(shapes.Item(5)->CellsSRC(1, 1, 0)->FormulaU(), QStringLiteral("4.5"));
    // Indices run from 1 to Count, so 6 and 0 are both out of range.
    EXPECT_FALSE(shapes.Item(6));
    EXPECT_FALSE(shapes.Item(0));

    // The last two group; the group takes their place and the count goes down by one.
    d.win->DeselectAll();
    ASSERT_TRUE(d.win->Select(*shapes.Item(5), 2).ok());
    ASSERT_TRUE(d.win->Select(*shapes.Item(4), 2).ok());
    ASSERT_TRUE(d.win->Selection().Group());
    // The two live shapes merge into one group at index 4, so five shapes become four.
    EXPECT_EQ(shapes.Count(), 4);
    // Grouping neither packs nor unpacks, so shapes 1 to 3 stay unreachable.
    EXPECT_EQ(d.vsdxPage().shapes.packed.count(), 3);
    EXPECT_FALSE(shapes.Item(3));
    ASSERT_TRUE(shapes.Item(4));
}

TEST(VsdxPacking, ASelectionThatLostAShapeToPackingDoesNotGroup)
{
    Drawing d(2);
    d.page().DrawRectangle(0, 0, 1, 1);
    d.page().DrawRectangle(1, 1, 2, 2);
    VisioShapes& shapes = d.page().Shapes();
    d.win->DeselectAll();
    ASSERT_TRUE(d.win->Select(*shapes.Item(1), 2).ok());
    ASSERT_TRUE(d.win->Select(*shapes.Item(2), 2).ok());
    d.page().DrawLine(0, 0, 3, 3); // packs shape 1, which is selected
    const VisioReply<VisioShape> group = d.win->Selection().Group();
    // Group refuses the whole selection rather than grouping only the live shape, and the page
    // keeps its three shapes.
    EXPECT_FALSE(group);
    EXPECT_TRUE(group.error().contains(QStringLiteral("packed"))) << group.error().toStdString();
    EXPECT_EQ(shapes.Count(), 3);

    // A fresh selection of live shapes groups again.
    d.win->DeselectAll();
    ASSERT_TRUE(d.win->Select(*shapes.Item(2), 2).ok());
    ASSERT_TRUE(d.win->Select(*shapes.Item(3), 2).ok());
    EXPECT_TRUE(d.win->Selection().Group());
    // Shapes 2 and 3 merge, leaving packed shape 1 and the group.
    EXPECT_EQ(shapes.Count(), 2);
}

// The surface's calls, drawn on a page of the given window; the saved package.
QByteArray drawnWithSurface(int window)
{
    Drawing d(window);
    TVornConfig settings;
    VisioSurface surface(*d.app, settings);
    // Far from the origin and on every side of it, so that the page bounds come from shapes
    // packed early as well as from the last ones.
    for (int i = 0; i < 40; ++i) {
        // For i = 0 this gives x = -412.5 and y = -422.5; the i % 7 and i % 5 terms spread the
        // boxes into all four quadrants.
        const double x = (i % 7 - 3) * 137.5 + i;
        const double y = (i % 5 - 2) * 211.25 - i * 3;
        // Each of the 40 positions gets every kind of drawing call, so every kind of shape is
        // packed many times over.
        surface.DrawBox(QStringLiteral("box %1 é").arg(i), i % 2 == 0, x, y, 100, 44);
        surface.DrawArrowHead(x, y + 50, i % 3 == 0);
        surface.DrawLoopShape(QStringLiteral("loop 漢 %1").arg(i), LoopShapeKind(i % 3), i % 2 == 1, x,
                              y + 60);
        surface.DrawDecision(QStringLiteral("a < b && \"c\""), x + 10, y + 100, i, i / 2.0);
        surface.DrawLabel(QStringLiteral("YES"), x, y + 150, 30, 12);
        surface.DrawTextBox(QStringLiteral("text\r\nbox"), x, y + 170, 100, 44);
        surface.DrawTerminator(QStringLiteral("END"), x, y + 220);
        surface.DrawPolyline(
            {{x, y}, {x + 5, y + 5}, {x + 10, y}, {x + 15, y + 5}, {x + 20, y}, {x + 25, y + 5}});
    }
    EXPECT_TRUE(surface.status().ok()) << surface.status().error().toStdString();
    // Unlimited packs nothing, so the packed count is checked only for small windows.
    if (window < 1000) {
        EXPECT_GT(d.vsdxPage().shapes.packed.count(), 100);
    }
    return d.save();
}

TEST(VsdxPacking, TheSurfaceDrawsTheSamePackageWhateverTheWindow)
{
    const QByteArray whole = drawnWithSurface(Unlimited);
    ASSERT_FALSE(whole.isEmpty());
    // Five is the most shapes the surface groups at once (a loop's notched outline).
    for (int window : {5, 6, 64}) {
        SCOPED_TRACE(window);
        EXPECT_TRUE(drawnWithSurface(window) == whole);
    }
}

TEST(VsdxPacking, TheExportWritesTheSamePackageWhateverTheWindow)
{
    // Each fixture is laid out once and exported twice, once with nothing packed and once with a
    // window of five.
    for (const char* fixture : {"visio-every-kind.xml", "chart-all-kinds.xml", "word-every-kind.xml"}) {
        SCOPED_TRACE(fixture);
        auto doc = loadFixture(fixture);
        ASSERT_TRUE(doc);
        layOutChart(doc->document_element(), TVornConfig());
        QByteArray packages[2];
        const int windows[2] = {Unlimited, 5};
        for (int k = 0; k < 2; ++k) {
            const int window = windows[k];
            // k and window are copied into the factory, so each export's application writes into
            // its own slot of packages.
            VisioExport exporter([&packages, k, window]() -> std::unique_ptr<VisioApplication> {
                return std::make_unique<VsdxApplication>(&packages[k], window);
            });
            // The path is passed along, but the bytes go to packages[k].
            const Result r = ExportChartVisio(exporter, doc->document_element(), QStringLiteral("chart.vsdx"),
                                              TVornConfig());
            ASSERT_TRUE(r.ok()) << r.error().toStdString();
        }
        ASSERT_FALSE(packages[0].isEmpty());
        EXPECT_TRUE(packages[0] == packages[1]);
    }
}

} // namespace
} // namespace ostrel::test
