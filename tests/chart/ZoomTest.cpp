#include "chart/ChartZoom.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(Zoom, InStopsAfterSevenStepsFromOne)
{
    TVornConfig s;
    int steps = 0;
    while (ZoomIn(s))
        ++steps;
    EXPECT_EQ(steps, 7);
    EXPECT_NEAR(s.Zoom, 3.5832, 1e-4);
    const float top = s.Zoom;
    EXPECT_FALSE(ZoomIn(s));
    EXPECT_EQ(s.Zoom, top);
}

TEST(Zoom, OutStopsAfterEightStepsFromOne)
{
    TVornConfig s;
    int steps = 0;
    while (ZoomOut(s))
        ++steps;
    EXPECT_EQ(steps, 8);
    EXPECT_NEAR(s.Zoom, 0.2326, 1e-4);
    const float bottom = s.Zoom;
    EXPECT_FALSE(ZoomOut(s));
    EXPECT_EQ(s.Zoom, bottom);
}

TEST(Zoom, StepsAreSinglePrecision)
{
    TVornConfig s;
    ASSERT_TRUE(ZoomIn(s));
    EXPECT_EQ(s.Zoom, 1.2f);
    ASSERT_TRUE(ZoomOut(s));
    EXPECT_EQ(s.Zoom, 1.0f) << "1.2f / 1.2 is a hair above 1 and rounds back to exactly 1";
}

} // namespace
} // namespace ostrel
