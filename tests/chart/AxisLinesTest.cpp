#include "ChartTestSupport.h"

#include "chart/AxisLines.h"
#include "chart/ChartRefresh.h"
#include "chart/ScreenSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

using test::ink;
using test::totalInk;
using test::whiteImage;

TEST(AxisLines, WholeCoordinatesGiveCrispLinesWithBothEndsInked)
{
    QImage image = whiteImage(40, 40);
    AxisLines lines;
    lines.begin(image, qRgb(0, 0, 0));
    EXPECT_TRUE(lines.draw({10, 5}, {10, 20}));
    EXPECT_TRUE(lines.draw({30, 7}, {15, 7})); // drawn right to left
    lines.end();
    for (int y = 5; y <= 20; ++y)
        EXPECT_EQ(image.pixel(10, y), qRgb(0, 0, 0)) << y;
    for (int x = 15; x <= 30; ++x)
        EXPECT_EQ(image.pixel(x, 7), qRgb(0, 0, 0)) << x;
    for (auto [x, y] : {std::pair{9, 12}, {11, 12}, {10, 4}, {10, 21}, {14, 7}, {31, 7}, {20, 6}, {20, 8}})
        EXPECT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST(AxisLines, FractionalPositionsShareTheInkBetweenNeighbours)
{
    QImage image = whiteImage(40, 200);
    AxisLines lines;
    lines.begin(image, qRgb(0, 0, 0));
    // Short and tall lines take different paths; they must look alike.
    lines.draw({10.25, 4}, {10.25, 20});
    lines.draw({20.25, 4}, {20.25, 190});
    lines.draw({3, 195.25}, {35, 195.25});
    lines.end();
    for (int x : {10, 20}) {
        EXPECT_NEAR(ink(image, x, 12), 0.75, 0.01) << x;
        EXPECT_NEAR(ink(image, x + 1, 12), 0.25, 0.01) << x;
        EXPECT_EQ(ink(image, x - 1, 12), 0) << x;
        EXPECT_EQ(ink(image, x + 2, 12), 0) << x;
    }
    EXPECT_NEAR(ink(image, 20, 150), 0.75, 0.01);
    for (int x = 3; x <= 35; ++x) {
        EXPECT_NEAR(ink(image, x, 195), 0.75, 0.01) << x;
        EXPECT_NEAR(ink(image, x, 196), 0.25, 0.01) << x;
    }
    EXPECT_EQ(ink(image, 2, 195) + ink(image, 36, 195) + ink(image, 20, 197), 0);
    // The lines' rectangles are 1 by 17, 1 by 187 and 33 by 1 pixels.
    EXPECT_NEAR(totalInk(image), 17 + 187 + 33, 0.25);
}

TEST(AxisLines, ManyTallLanesAreDrawnWholeAcrossTheRowsTheyAreSplitInto)
{
    // Enough rows for the lanes to be drawn in two halves at once; every lane must come out
    // with its ink in every row, ends included, once.
    QImage image = whiteImage(130, 9000);
    AxisLines lines;
    lines.begin(image, qRgb(0, 0, 0));
    double area = 0;
    for (int k = 0; k < 40; ++k) {
        const double x = 3.5 + 3 * k, top = 7.25 + 13 * k, bottom = 8990 - 101 * k;
        lines.draw({x, top}, {x, bottom});
        area += bottom + 1 - top;
    }
    lines.end();
    // Half a pixel of ink comes out as 127 of 255 levels: 0.4% short.
    EXPECT_NEAR(totalInk(image), area, area * 0.005);
    for (int k = 0; k < 40; ++k) {
        const int left = 3 + 3 * k;
        int wrong = 0;
        for (int y = 8 + 13 * k; y < 8990 - 101 * k; ++y)
            wrong +=
                std::abs(ink(image, left, y) - 0.5) > 0.01 || std::abs(ink(image, left + 1, y) - 0.5) > 0.01;
        EXPECT_EQ(wrong, 0) << "lane " << k;
    }
    for (int k = 0; k < 40; ++k) {
        const int left = 3 + 3 * k;
        for (int y : {7 + 13 * k, 4500, 8990 - 101 * k}) {
            SCOPED_TRACE(testing::Message() << "lane " << k << " row " << y);
            const double expected = y == 7 + 13 * k ? 0.375 : 0.5;
            EXPECT_NEAR(ink(image, left, y), expected, 0.01);
            EXPECT_NEAR(ink(image, left + 1, y), expected, 0.01);
        }
    }
}

TEST(AxisLines, LinesOfAPolylineInkTheirSharedCornerOnce)
{
    // A box whose top and bottom lie a quarter pixel below pixel centres: those lines ink their
    // rows by 0.75 and 0.25. The corners belong to the box's first line and to the lines that
    // arrive there; the lines leaving a corner start beyond it, so the corner pixels carry the
    // ink of one line, as their neighbours do, instead of two lines blended on top of each other.
    const double x0 = 5, y0 = 6.25, x1 = 25, y1 = 16.25;
    QImage image = whiteImage(40, 30);
    {
        AxisLines lines;
        lines.begin(image, qRgb(0, 0, 0));
        lines.draw({x0, y0}, {x1, y0}, AxisLines::None);
        lines.draw({x1, y0}, {x1, y1}, AxisLines::TrimStart);
        lines.draw({x1, y1}, {x0, y1}, AxisLines::TrimStart);
        lines.draw({x0, y1}, {x0, y0}, AxisLines::TrimStart | AxisLines::TrimEnd);
        lines.end();
    }
    // Both lines at a corner cover these pixels in the same places; blended twice they would
    // come out at 1 - 0.25 * 0.25 or 1 - 0.75 * 0.75.
    for (int x : {5, 15, 25}) {
        EXPECT_NEAR(ink(image, x, 6), 0.75, 0.01) << x;
        EXPECT_NEAR(ink(image, x, 17), 0.25, 0.01) << x;
    }
    EXPECT_NEAR(ink(image, 15, 7), 0.25, 0.01);
    EXPECT_NEAR(ink(image, 25, 16), 1.0, 0.01) << "the right side runs through the corner row";
    EXPECT_NEAR(ink(image, 25, 12), 1.0, 0.01);
}

TEST(AxisLines, TheScreenPlacesAxisLinesOnWholePixels)
{
    // The same box drawn by the screen: every side is one crisp pixel in the line colour.
    QImage image = whiteImage(40, 30);
    {
        TVornConfig settings;
        ScreenSurface surface(settings, 1, chartLengths(settings, 1));
        surface.begin(image);
        surface.DrawPolyline({{5, 6.25}, {25, 6.25}, {25, 16.25}, {5, 16.25}, {5, 6.25}});
    }
    for (int x : {5, 15, 25}) {
        EXPECT_NEAR(ink(image, x, 6), 1.0, 0.01) << x;
        EXPECT_NEAR(ink(image, x, 16), 1.0, 0.01) << x;
        EXPECT_NEAR(ink(image, x, 17), 0.0, 0.01) << x;
    }
    EXPECT_NEAR(ink(image, 15, 7), 0.0, 0.01);
    EXPECT_NEAR(ink(image, 15, 5), 0.0, 0.01);
    for (int y : {6, 11, 16}) {
        EXPECT_NEAR(ink(image, 5, y), 1.0, 0.01) << y;
        EXPECT_NEAR(ink(image, 4, y), 0.0, 0.01) << y;
        EXPECT_NEAR(ink(image, 6, y), y == 6 || y == 16 ? 1.0 : 0.0, 0.01) << y;
    }
}

TEST(AxisLines, ClipsToTheImageAndIgnoresCoordinatesThatAreNoNumbers)
{
    QImage image = whiteImage(20, 20);
    AxisLines lines;
    lines.begin(image, qRgb(0, 0, 0));
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    lines.draw({5, -100}, {5, 1e300});
    lines.draw({-inf, 8}, {inf, 8});
    lines.draw({nan, 3}, {nan, 9});
    lines.draw({4, nan}, {9, nan});
    lines.draw({30, 2}, {30, 9}); // outside
    lines.draw({-3, -9}, {-3, 400});
    EXPECT_FALSE(lines.draw({1, 1}, {3, 4})) << "a slanted line is not an axis line";
    EXPECT_FALSE(lines.draw({1, 1}, {1, 1})) << "a single point has no length";
    lines.end();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(image.pixel(5, i), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(i, 8), qRgb(0, 0, 0));
    }
    EXPECT_NEAR(totalInk(image), 39, 0.01);
}

TEST(AxisLines, OtherImageFormatsAreLeftToThePainter)
{
    QImage image = whiteImage(60, 40, QImage::Format_ARGB32);
    AxisLines lines;
    lines.begin(image, qRgb(0, 0, 0));
    EXPECT_FALSE(lines.isActive());
    EXPECT_FALSE(lines.draw({10, 5}, {10, 20}));

    TVornConfig settings;
    {
        ScreenSurface surface(settings, 1, chartLengths(settings, 1));
        surface.begin(image);
        surface.DrawPolyline({{10, 5}, {10, 30}});
    }
    EXPECT_GT(ink(image, 10, 20), 0.9) << "the painter drew the line";
}

} // namespace
} // namespace ostrel
