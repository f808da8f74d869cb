/*
 * Tests of text measuring and drawing on a ScreenSurface, of font family fallback and of
 * colour-value conversion. Every surface is built from a default TVornConfig, a scale and the
 * lengths chartLengths gives for that same config and scale. Measuring tests only call
 * MeasureText. Drawing tests call begin on a white QImage, draw inside an inner block so the
 * surface is gone before the pixels are read, and then scan the picture for dark pixels.
 */
#include "chart/ScreenSurface.h"
#include "chart/ChartColors.h"
#include "chart/ChartFont.h"
#include "chart/ChartRefresh.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Builds a fresh surface for each call, passing the same scale to the surface and to chartLengths
// so the two agree; only the font family is changed from the defaults.
QSizeF measureAt(float scale, const QString& text, const QString& family = QStringLiteral("MS Sans Serif"))
{
    TVornConfig settings;
    settings.FontName = family;
    ScreenSurface surface(settings, scale, chartLengths(settings, scale));
    return surface.MeasureText(text);
}

// Bounds come from the ink, not from the advance widths: blanks between glyphs add width, while a
// string that is empty or only blanks measures (0, 0).
TEST(MeasureText, IsTheTightBoundsOfTheGlyphs)
{
    const QSizeF a = measureAt(1, QStringLiteral("A"));
    const QSizeF spaced = measureAt(1, QStringLiteral("A   A"));
    EXPECT_GT(a.width(), 3);
    EXPECT_LT(a.height(), 10) << "tight bounds of a capital at 10 pixels are lower than the font's line";
    // The three spaces lie between two inked glyphs, so they count towards the width.
    EXPECT_GT(spaced.width(), 2 * a.width());
    EXPECT_DOUBLE_EQ(spaced.height(), a.height());
    EXPECT_EQ(measureAt(1, QString()), QSizeF(0, 0));
    EXPECT_EQ(measureAt(1, QStringLiteral("   ")), QSizeF(0, 0));
    // A descender reaches below the baseline, so "Ag" is taller than "A".
    EXPECT_GT(measureAt(1, QStringLiteral("Ag")).height(), a.height());
}

// Both "\r" and "\n" end a line, and "\r\n" counts as one break, so both strings hold three lines
// of "AA".
TEST(MeasureText, LineBreaksStackLinesByTheLineSpacing)
{
    const QSizeF one = measureAt(1, QStringLiteral("AA"));
    const QSizeF three = measureAt(1, QStringLiteral("AA\rAA\nAA"));
    const QSizeF crlf = measureAt(1, QStringLiteral("AA\r\nAA\r\nAA"));
    EXPECT_DOUBLE_EQ(three.width(), one.width());
    EXPECT_EQ(three, crlf) << "CR LF is one break";
    // The tight height of three lines is one line's ink plus two line spacings; for example, if
    // one line is 8 high and three lines are 32, the spacing is 12.
    const double spacing = (three.height() - one.height()) / 2;
    EXPECT_GT(spacing, 10) << "a 10-pixel font has a line spacing above 10";
    EXPECT_LT(spacing, 14);
    // A leading empty line moves the glyphs down without adding outline above them.
    EXPECT_DOUBLE_EQ(measureAt(1, QStringLiteral("\rAA")).height(), one.height());
}

// At the 10-pixel base size, a scale of 1.05 asks for a 10.5-pixel font, so these ratios only hold
// if fractional pixel sizes are kept rather than rounded.
TEST(MeasureText, ScalesLinearlyWithFractionalPixelSizes)
{
    const QString text = QStringLiteral("while (a < b) a = next(a);");
    const QSizeF base = measureAt(1.0f, text);
    for (float s : {1.05f, 1.2f, 1.25f, 2.5f}) {
        const QSizeF scaled = measureAt(s, text);
        // Width must follow the scale within 0.5 percent and height within 1 percent.
        EXPECT_NEAR(scaled.width() / base.width(), s, 0.005) << s;
        EXPECT_NEAR(scaled.height() / base.height(), s, 0.01) << s;
    }
}

// resolveFamily gives an empty string for a family that is not installed, and ChartFont then takes
// a family that the font database does list.
TEST(ChartFonts, MissingFamilyFallsBackToAnInstalledSansSerif)
{
    const ChartFont fallback(QStringLiteral("MS Sans Serif"), 10, false);
    EXPECT_TRUE(QFontDatabase::families().contains(fallback.family())) << fallback.family().toStdString();
    EXPECT_TRUE(ChartFont::resolveFamily(QStringLiteral("MS Sans Serif")).isEmpty());
    // Runs only where that family is installed; the lowercase request must resolve to the
    // installed spelling, and text measured in it must differ from the fallback.
    if (QFontDatabase::families().contains(QStringLiteral("DejaVu Serif"))) {
        EXPECT_EQ(ChartFont(QStringLiteral("dejavu serif"), 10, false).family(),
                  QStringLiteral("DejaVu Serif"));
        EXPECT_NE(measureAt(1, QStringLiteral("Serif text"), QStringLiteral("DejaVu Serif")),
                  measureAt(1, QStringLiteral("Serif text")));
    }
}

// chartColor reads the low byte as red, the next as green and the third as blue, so 0x00123456
// gives red 0x56, green 0x34, blue 0x12; values with the top bit set are looked up as system
// colours instead.
TEST(ChartColors, WindowsValuesAreBlueGreenRed)
{
    EXPECT_EQ(chartColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(chartColor(65280), QColor(0, 255, 0));
    EXPECT_EQ(chartColor(16776960), QColor(0, 255, 255));
    EXPECT_EQ(chartColor(0x00123456), QColor(0x56, 0x34, 0x12));
    // System colours: window text and window background.
    EXPECT_EQ(chartColor(std::int32_t(0x80000008u)), QColor(0, 0, 0));
    EXPECT_EQ(chartColor(std::int32_t(0x80000005u)), QColor(255, 255, 255));
    EXPECT_EQ(resolvedColorValue(std::int32_t(0x8000000Du)), 0xD77800u) << "highlight, in BGR order";
}

// No begin call is made, so there is no image: the draw calls must return without drawing, and
// measuring must still work.
TEST(ScreenSurface, WithoutAnImageItOnlyMeasures)
{
    TVornConfig settings;
    ScreenSurface surface(settings, 1, chartLengths(settings, 1));
    surface.DrawBox(QStringLiteral("x"), true, 10, 10, 100, 44);
    surface.DrawTerminator(QStringLiteral("x"), 10, 10);
    EXPECT_GT(surface.MeasureText(QStringLiteral("x")).width(), 0);
}

TEST(ScreenSurface, TextStaysInsideItsRectangle)
{
    // A caption far longer than its box wraps and is clipped to the box.
    TVornConfig settings;
    const ScaledLengths l = chartLengths(settings, 1);
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The surface lives only in this block, so its lifetime ends before the image is scanned.
        ScreenSurface surface(settings, 1, l);
        surface.begin(image);
        surface.DrawBox(QStringLiteral("a caption that is much too long for a box of one hundred pixels"),
                        false, 150, 30, 100, 44);
    }
    bool inked = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The accepted region is x 100 to 200 and y 30 to 54; every pixel outside it must stay
            // white.
            const bool inBox = x >= 100 && x <= 200 && y >= 30 && y <= 54;
            if (!inBox)
                ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            else if (x > 101 && x < 199 && y > 31 && y < 53 && qGray(image.pixel(x, y)) < 160)
                inked = true;
        }
    }
    EXPECT_TRUE(inked) << "some text shows inside the box";
}

TEST(ScreenSurface, LinesOfATextStackDownwardsAndFollowTheAlignment)
{
    // Two lines, the second shorter: left-aligned they start at the same column, centred the
    // shorter one starts further right; either way the second lies below the first.
    TVornConfig settings;
    const ScaledLengths l = chartLengths(settings, 1);
    // Lists, in increasing order, every row that has a pixel darker than gray 128 between x0 and
    // x1 - 1.
    const auto rowsOf = [](const QImage& image, int x0, int x1) {
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = x0; x < x1; ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    rows << y;
                    break;
                }
            }
        }
        return rows;
    };
    // Scans columns from the left and returns the first one with a dark pixel in rows y0 to y1
    // inclusive, or -1 if there is none.
    const auto leftmostInk = [](const QImage& image, int y0, int y1) {
        for (int x = 0; x < image.width(); ++x)
            for (int y = y0; y <= y1; ++y)
                if (qGray(image.pixel(x, y)) < 128)
                    return x;
        return -1;
    };
    for (bool centred : {false, true}) {
        QImage image(300, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            ScreenSurface surface(settings, 1, l);
            surface.begin(image);
            // "\r\n" is a single break, so this is exactly two lines, and the second is seven Ms
            // shorter.
            const QString text = QStringLiteral("MMMMMMMMMM\r\nMMM");
            if (centred)
                surface.DrawLabel(text, 10, 10, 280, 100);
            else
                surface.DrawTextBox(text, 60, 10, 280, 100); // the box starts at x 10 and has a frame
        }
        // Rows with ink inside the box (away from its frame), split where a blank row lies.
        const QList<int> rows = rowsOf(image, 12, 288);
        ASSERT_FALSE(rows.isEmpty());
        // gap becomes the index of the first row that follows a blank row. Jumps that touch rows
        // at or above 12, or at or below 108, are ignored so a frame line is not taken for a text
        // line.
        int gap = -1;
        for (qsizetype i = 1; i < rows.size(); ++i) {
            if (rows[i] > rows[i - 1] + 1 && rows[i - 1] > 12 && rows[i] < 108) {
                gap = int(i);
                break;
            }
        }
        SCOPED_TRACE(centred ? "centred" : "left");
        ASSERT_GT(gap, 0) << "two separate lines";
        // Start rows are clamped to 13 and end rows to 107, keeping both searches off the frame.
        const int firstLeft = leftmostInk(image, rows.first() > 12 ? rows.first() : 13, rows[gap - 1]);
        const int secondLeft = leftmostInk(image, rows[gap], rows.last() < 108 ? rows.last() : 107);
        // When centred, the shorter line's left edge moves right by half the width of the seven
        // missing Ms, which is expected to be more than 25 pixels.
        if (centred)
            EXPECT_GT(secondLeft, firstLeft + 25) << "the shorter line is centred";
        else
            EXPECT_NEAR(secondLeft, firstLeft, 2) << "both lines start at the left";
    }
}

TEST(ScreenSurface, TextLooksTheSameOnEveryKindOfPicture)
{
    // Pictures of the chart's own format take the glyphs from a cache of masks; others are drawn
    // by the painter. Both must give the same text at every scale.
    for (float scale : {1.0f, 1.2f, 0.37f}) {
        TVornConfig settings;
        const ScaledLengths l = chartLengths(settings, scale);
        // The two images differ only in format, so any difference in the result comes from the two
        // drawing routes.
        QImage fast(300, 100, QImage::Format_RGB32);
        QImage painted(300, 100, QImage::Format_ARGB32);
        for (QImage* image : {&fast, &painted}) {
            image->fill(Qt::white);
            ScreenSurface surface(settings, scale, l);
            surface.begin(*image);
            // The fractional position means the glyphs do not start on whole pixels, so both
            // routes must place them at subpixel offsets.
            surface.DrawLabel(QStringLiteral("while (x < 10) { x++; }"), 10.3, 20.6, 280, 40);
        }
        // inkFast sums the darkness (255 - gray) of the fast image; difference sums the absolute
        // gray difference between the two images, pixel by pixel.
        double inkFast = 0, difference = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 300; ++x) {
                const int a = qGray(fast.pixel(x, y)), b = qGray(painted.pixel(x, y));
                inkFast += 255 - a;
                difference += std::abs(a - b);
            }
        }
        SCOPED_TRACE(scale);
        // At least the darkness of 20 black pixels, scaled down with the scale; at 0.37 that is
        // about 1887.
        EXPECT_GT(inkFast, 255.0 * 20 * scale) << "the text shows";
        // Glyphs placed a quarter pixel apart differ a little; a pixel apart they differ by more
        // than half their ink.
        EXPECT_LT(difference, inkFast * 0.1) << "and looks as the painter draws it";
    }
}

} // namespace
} // namespace ostrel
