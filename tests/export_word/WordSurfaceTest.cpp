// The shapes and calls the Word surface makes for each chart figure.

#include "RecordingWord.h"

#include "export/word/WordSurface.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Opens a recorded document and takes its last paragraph range as the anchor, then builds the
// surface on it. The recorder is declared before the connection, so the connection binds to a
// constructed recorder.
struct SurfaceFixture
{
    explicit SurfaceFixture(const TVornConfig& settings = {}) : connection(recorder)
    {
        EXPECT_TRUE(connection.NewDocument(document).ok());
        anchor = &document->Paragraphs().Last().Range();
        // The calls made while opening the document are cleared, so each test sees only what the
        // surface itself asked for, and shape numbering starts at S1.
        recorder.calls.clear();
        surface = std::make_unique<WordSurface>(*document, anchor, settings);
    }
    WordRecorder recorder;
    RecordingConnection connection;
    std::unique_ptr<WordDocument> document;
    WordRange* anchor = nullptr;
    std::unique_ptr<WordSurface> surface;
};

TEST(WordSurface, TextStyleOrderOfAMultiLineCodeTextIsOneLeftAlignedShapeWithMargin5)
{
    TVornConfig settings;
    settings.FontColor = 0x0000FF;
    settings.FontName = QStringLiteral("Arial");
    SurfaceFixture f(settings);
    f.surface->DrawTextBox(QStringLiteral("a = 1;\r\nb = 2;\r\nc = 3;\r\n"), 65, 64, 120, 80);

    // The colour 0x0000FF logs as 255. Left is 65 − 50, half the default base width, while width
    // and height come from the arguments 120 and 80. Code text keeps its line breaks, gets a left
    // margin of 5 and alignment 0.
    const QStringList expected = {
        QStringLiteral("Shapes.AddShape(61,15,64,120,80,anchor)"),
        QStringLiteral("S1.Font.Color=255"),
        QStringLiteral("S1.Font.Size=8"),
        QStringLiteral("S1.Font.Name=Arial"),
        QStringLiteral("S1.Text=a = 1;\\r\\nb = 2;\\r\\nc = 3;\\r\\n"),
        QStringLiteral("S1.MarginLeft=5"),
        QStringLiteral("S1.MarginTop=0"),
        QStringLiteral("S1.MarginRight=0"),
        QStringLiteral("S1.MarginBottom=0"),
        QStringLiteral("S1.Paragraphs.Format.Alignment=0"),
    };
    EXPECT_EQ(f.recorder.calls, expected);
    EXPECT_EQ(f.recorder.shapes.size(), 1u);
}

// Geometry, type, boldness and alignment of every figure with a shape of its own, at the default
// settings (half width 50, height 24).
TEST(WordSurface, FigureShapesAtDefaultSettings)
{
    struct Case
    {
        const char* name;
        std::function<void(WordSurface&)> draw;
        int type;
        float left, top, width, height;
        bool bold;
    };
    // Decision at axis 200 gives left 150 (200 − 50), width 100 and height 48, twice 24. The box
    // ignores the 999 size and uses 100 × 24. The terminator is half as wide: left 175, width 50.
    // A label takes its geometry as given.
    const std::vector<Case> cases = {
        {"decision", [](WordSurface& s) { s.DrawDecision(QStringLiteral("t"), 200, 100, 0, 0); }, 63, 150,
         100, 100, 48, false},
        {"box", [](WordSurface& s) { s.DrawBox(QStringLiteral("t"), false, 200, 100, 999, 999); }, 61, 150,
         100, 100, 24, false},
        {"box with bars", [](WordSurface& s) { s.DrawBox(QStringLiteral("t"), true, 200, 100, 999, 999); },
         65, 150, 100, 100, 24, false},
        {"terminator", [](WordSurface& s) { s.DrawTerminator(QStringLiteral("t"), 200, 100); }, 69, 175, 100,
         50, 24, true},
        {"label", [](WordSurface& s) { s.DrawLabel(QStringLiteral("t"), 10, 20, 30, 40); }, 61, 10, 20, 30,
         40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceFixture f;
        c.draw(*f.surface);
        ASSERT_EQ(f.recorder.shapes.size(), 1u);
        const RecordedShape& s = *f.recorder.shapes[0];
        EXPECT_EQ(s.type, c.type);
        EXPECT_EQ(s.left, c.left);
        EXPECT_EQ(s.top, c.top);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.anchor, QStringLiteral("anchor"));
        EXPECT_EQ(s.bold.has_value(), c.bold);
        EXPECT_EQ(s.alignment, 1);
        EXPECT_EQ(s.text, QStringLiteral("t"));
        for (const auto& m : s.margins)
            EXPECT_EQ(m, 0.0f);
    }
}

TEST(WordSurface, LabelHidesLineAndFillOfTheLastShapeAfterItsText)
{
    SurfaceFixture f;
    f.surface->DrawLabel(QStringLiteral("for i"), 10, 20, 30, 40);
    // Everything after the label's text styling: it counts the shapes, fetches the last one by
    // that count, then hides its line and fill.
    const QStringList tail = f.recorder.calls.mid(
        f.recorder.calls.indexOf(QStringLiteral("S1.Paragraphs.Format.Alignment=1")) + 1);
    const QStringList expected = {
        QStringLiteral("Shapes.Count"),
        QStringLiteral("Shapes.Item(1)"),
        QStringLiteral("S1.Line.Visible=0"),
        QStringLiteral("S1.Fill.Visible=0"),
    };
    EXPECT_EQ(tail, expected);
}

TEST(WordSurface, NotchedLoopShapeWithBarPutsATransparentBoldLabelOverTheOutline)
{
    SurfaceFixture f;
    f.surface->DrawLoopShape(QStringLiteral("CATCH"), LoopShapeKind::Notched, true, 100, 200);
    // The label fits inside the outline's bounding box read back from the shape, 50..126 by
    // 200..224, inset by 1: left 51, top 201, width 74, height 22. The bar runs 5 right of the
    // outline's left edge. The connector leaves the bottom, 224, on the axis and goes 20 down.
    const QStringList expected = {
        QStringLiteral("Shapes.AddPolyline(50,200 126,200 114,212 126,224 50,224 50,200;anchor)"),
        QStringLiteral("Shapes.Count"),
        QStringLiteral("Shapes.Item(1)"),
        QStringLiteral("S1.Left"),
        QStringLiteral("S1.Top"),
        QStringLiteral("S1.Width"),
        QStringLiteral("S1.Height"),
        QStringLiteral("Shapes.AddShape(61,51,201,74,22,anchor)"),
        QStringLiteral("S2.Line.Visible=0"),
        QStringLiteral("S2.Fill.Transparency=0.6"),
        QStringLiteral("S2.Font.Color=0"),
        QStringLiteral("S2.Font.Size=8"),
        QStringLiteral("S2.Font.Name=MS Sans Serif"),
        QStringLiteral("S2.Font.Bold=1"),
        QStringLiteral("S2.Text=CATCH"),
        QStringLiteral("S2.MarginLeft=0"),
        QStringLiteral("S2.MarginTop=0"),
        QStringLiteral("S2.MarginRight=0"),
        QStringLiteral("S2.MarginBottom=0"),
        QStringLiteral("S2.Paragraphs.Format.Alignment=1"),
        QStringLiteral("Shapes.AddPolyline(55,200 55,224;anchor)"),
        QStringLiteral("Shapes.AddPolyline(100,224 100,244;anchor)"),
    };
    EXPECT_EQ(f.recorder.calls, expected);
}

TEST(WordSurface, LoopOutlinesAreClosedByRepeatingTheirFirstPoint)
{
    for (LoopShapeKind kind : {LoopShapeKind::TopSlant, LoopShapeKind::Notched, LoopShapeKind::BottomSlant}) {
        SurfaceFixture f;
        f.surface->DrawLoopShape(QStringLiteral("TRY"), kind, false, 100, 200);
        const RecordedShape& outline = *f.recorder.shapes.at(0);
        ASSERT_TRUE(outline.polyline);
        ASSERT_GE(outline.points.size(), 5u);
        EXPECT_EQ(outline.points.front(), outline.points.back());
        // Each kind starts at half the base width left of the axis, 100 − 50, on the given top,
        // 200.
        EXPECT_EQ(outline.points.front(), (std::array<float, 2>{50, 200}));
        // Outline, label, connector: no bar without the flag.
        EXPECT_EQ(f.recorder.shapes.size(), 3u);
    }
    SurfaceFixture top;
    top.surface->DrawLoopShape(QStringLiteral("TRY"), LoopShapeKind::TopSlant, true, 100, 200);
    // The bar flag on TopSlant adds nothing: still outline, label and connector.
    EXPECT_EQ(top.recorder.shapes.size(), 3u) << "the bar belongs to the notched kind only";
}

TEST(WordSurface, ArrowHeadsAreFixedSizeUnroundedFivePointPolylines)
{
    TVornConfig zoomed;
    zoomed.Zoom = 2.0f;
    SurfaceFixture f(zoomed);
    f.surface->DrawArrowHead(100, 50, true);
    f.surface->DrawArrowHead(100.25, 50, false);
    // Zoom 2 leaves the head at 3 points long and 3 wide: a tip 3 from the given point, two
    // corners 1.5 to each side, back to the tip, then a stem to the base line. The x of 100.25 is
    // kept unrounded.
    const QStringList expected = {
        QStringLiteral("Shapes.AddPolyline(100,53 98.5,47 101.5,47 100,53 100,47;anchor)"),
        QStringLiteral("Shapes.AddPolyline(100.25,47 98.75,53 101.75,53 100.25,47 100.25,53;anchor)"),
    };
    EXPECT_EQ(f.recorder.calls, expected);
}

// BaseWidth 0 is not replaced by a default here: boxes and diamonds are 0 wide, at the axis.
// Sizes follow the zoom; the text size is FontSize·Zoom·0.8 without rounding.
TEST(WordSurface, ZeroBaseWidthAndZoomScaleShapesWithoutDefaults)
{
    TVornConfig settings;
    settings.BaseWidth = 0;
    settings.Zoom = 1.2f;
    SurfaceFixture f(settings);
    f.surface->DrawBox(QStringLiteral("Code"), false, 200, 100, 160, 44);
    f.surface->DrawDecision(QStringLiteral("c"), 200, 100, 0, 0);
    f.surface->DrawTerminator(QStringLiteral("END"), 200, 100);
    ASSERT_EQ(f.recorder.shapes.size(), 3u);
    for (const auto& s : f.recorder.shapes) {
        EXPECT_EQ(s->left, 200.0f);
        EXPECT_EQ(s->width, 0.0f);
        // The text size is FontSize × Zoom × 0.8 = 10 × 1.2 × 0.8 = 9.6, with no rounding.
        EXPECT_FLOAT_EQ(*s->size, 9.6f);
    }
    // Heights scale with the zoom: 24 × 1.2 = 28.8 for the box, and double that, 57.6, for the
    // decision.
    EXPECT_FLOAT_EQ(f.recorder.shapes[0]->height, 24 * 1.2f);
    EXPECT_FLOAT_EQ(f.recorder.shapes[1]->height, 2 * 24 * 1.2f);
}

} // namespace
} // namespace ostrel::test
