#include "ChartTestSupport.h"

#include "chart/ShapeRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ostrel {
namespace {

using test::ink;
using test::totalInk;
using test::whiteImage;

const QRgb black = qRgb(0, 0, 0);

TEST(ShapeRaster, FillsWithTheShareOfEachPixelInside)
{
    // Pixel centres are whole coordinates: x from 2 to 6.5 covers half of pixel 2, pixels 3 to 6
    // and nothing of pixel 7; y from 3.25 to 5.5 covers a quarter of row 3, row 4 and row 5.
    QImage image = whiteImage(12, 10);
    ShapeRaster shapes;
    shapes.begin(image);
    const std::vector<QPointF> box{{2, 3.25}, {6.5, 3.25}, {6.5, 5.5}, {2, 5.5}};
    ASSERT_TRUE(shapes.fillPolygon(box.data(), int(box.size()), black));
    shapes.end();
    EXPECT_NEAR(ink(image, 2, 4), 0.5, 0.01);
    EXPECT_NEAR(ink(image, 4, 4), 1.0, 0.01);
    EXPECT_NEAR(ink(image, 6, 4), 1.0, 0.01);
    EXPECT_EQ(ink(image, 7, 4), 0);
    EXPECT_NEAR(ink(image, 4, 3), 0.25, 0.01);
    EXPECT_NEAR(ink(image, 2, 3), 0.125, 0.01);
    EXPECT_NEAR(ink(image, 4, 5), 1.0, 0.01);
    EXPECT_EQ(ink(image, 4, 6), 0);
    EXPECT_NEAR(totalInk(image), 4.5 * 2.25, 0.05);
}

TEST(ShapeRaster, SlantedShapesGetTheirAreaWhicheverWayTheyWind)
{
    QImage image = whiteImage(60, 40);
    ShapeRaster shapes;
    shapes.begin(image);
    // A diamond 40 wide and 24 high, anticlockwise, and a triangle clockwise.
    const std::vector<QPointF> diamond{{20.3, 5.1}, {0.3, 17.1}, {20.3, 29.1}, {40.3, 17.1}};
    const std::vector<QPointF> triangle{{45.5, 5.5}, {55.5, 15.5}, {45.5, 25.5}};
    ASSERT_TRUE(shapes.fillPolygon(diamond.data(), 4, black));
    ASSERT_TRUE(shapes.fillPolygon(triangle.data(), 3, black));
    shapes.end();
    EXPECT_NEAR(totalInk(image), 40 * 24 / 2 + 10 * 20 / 2, 0.5);
    EXPECT_NEAR(ink(image, 20, 17), 1.0, 0.01) << "inside";
    EXPECT_EQ(ink(image, 3, 7), 0) << "outside, next to the slant";
    EXPECT_NEAR(ink(image, 46, 15), 1.0, 0.01);
}

TEST(ShapeRaster, StrokesSlantedLinesOnePixelWide)
{
    QImage image = whiteImage(50, 50);
    ShapeRaster shapes;
    shapes.begin(image);
    const std::vector<QPointF> line{{5.2, 5.7}, {35.2, 45.7}}; // 50 long
    ASSERT_TRUE(shapes.strokePolyline(line.data(), 2, black));
    shapes.end();
    EXPECT_NEAR(totalInk(image), 50.0, 0.3);
    // Across a row the ink adds up to the line's width measured along the row: 1 / sin.
    double row = 0;
    for (int x = 0; x < 50; ++x)
        row += ink(image, x, 25);
    EXPECT_NEAR(row, 50.0 / 40.0, 0.02);
}

TEST(ShapeRaster, AnOutlineInksItsCornersOnce)
{
    // Two lines meeting at a corner: their rectangles overlap a little inside the corner, where
    // the ink counts once (a rectangle wound the other way would cut a hole there instead).
    QImage image = whiteImage(40, 40);
    ShapeRaster shapes;
    shapes.begin(image);
    const std::vector<QPointF> corner{{5, 30}, {20, 5}, {35, 30}};
    ASSERT_TRUE(shapes.strokePolyline(corner.data(), 3, black));
    shapes.end();
    const double length = 2 * std::hypot(15.0, 25.0);
    const double ink_ = totalInk(image);
    EXPECT_NEAR(ink_, length, 0.5);
    EXPECT_GT(ink(image, 20, 6), 0.9) << "just inside the corner";
    EXPECT_GT(ink(image, 20, 5), 0.5) << "the corner itself";
}

TEST(ShapeRaster, ShapesAnywhereOutsideThePictureLeaveItUntouched)
{
    // Shapes wholly beside the picture, however far out (beyond what an int holds, too), and
    // shapes that only graze its edge: the picture stays white and nothing outside it is read
    // or written.
    const double far = 3e9;
    const std::vector<std::vector<QPointF>> shapes{
        {{-60, 5}, {-40, 5}, {-50, 15}},
        {{-1e6, 5}, {-1e6 + 20, 5}, {-1e6 + 10, 15}},
        {{25, 5}, {45, 5}, {35, 15}},
        {{5, -60}, {15, -60}, {10, -40}},
        {{5, 25}, {15, 25}, {10, 45}},
        {{-far, -far}, {-far + 40, -far}, {-far + 20, -far + 24}},
        {{far, far}, {far + 40, far}, {far + 20, far + 24}},
        {{-far, 5}, {-far + 40, 5}, {-far + 20, 15}},
        {{5, far}, {15, far}, {10, far + 10}},
        {{-20, 5}, {-1, 5}, {-1, 15}},
    };
    QImage image = whiteImage(20, 20);
    ShapeRaster raster;
    raster.begin(image);
    for (const std::vector<QPointF>& shape : shapes) {
        raster.fillPolygon(shape.data(), int(shape.size()), black);
        raster.strokePolyline(shape.data(), int(shape.size()), black);
    }
    raster.end();
    EXPECT_EQ(totalInk(image), 0);
}

TEST(ShapeRaster, ClipsToTheImageAndDeclinesAbsurdShapes)
{
    QImage image = whiteImage(20, 20);
    ShapeRaster shapes;
    shapes.begin(image);
    // A triangle reaching far outside on three sides, its tip inside: what lies inside is
    // still exact.
    const std::vector<QPointF> big{{-30, -30}, {15, 10}, {-30, 50}};
    ASSERT_TRUE(shapes.fillPolygon(big.data(), 3, black));
    EXPECT_NEAR(ink(image, 0, 10), 1.0, 0.01);
    EXPECT_NEAR(ink(image, 10, 10), 1.0, 0.01);
    EXPECT_EQ(ink(image, 19, 10), 0);
    EXPECT_EQ(ink(image, 10, 0), 0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<QPointF> huge{{0, 0}, {1e9, 0}, {1e9, 1e9}};
    const std::vector<QPointF> notNumbers{{5, 5}, {nan, 0}, {0, 5}};
    EXPECT_FALSE(shapes.fillPolygon(huge.data(), 3, black));
    EXPECT_FALSE(shapes.strokePolyline(notNumbers.data(), 3, black));
    shapes.end();

    QImage other(10, 10, QImage::Format_Grayscale8);
    shapes.begin(other);
    EXPECT_FALSE(shapes.isActive());
    EXPECT_FALSE(shapes.fillPolygon(big.data(), 3, black));
}

} // namespace
} // namespace ostrel
