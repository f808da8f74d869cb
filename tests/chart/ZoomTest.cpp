/*
 * Tests of the zoom steps in ChartZoom: each step changes the Zoom field of a TVornConfig and
 * returns false once the limit is reached, leaving Zoom unchanged.
 */
#include "chart/ChartZoom.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// From the default zoom of 1, stepping by 1.2 gives 1.2^7 ≈ 3.5832 after seven steps in and 1.2^-8
// ≈ 0.2326 after eight steps out.
TEST(Zoom, StepsStopAtTheirLimitAndStayThere)
{
    const struct
    {
        const char* what;
        bool (*step)(TVornConfig&);
        int steps;
        double limit;
    } cases[] = {
        {"in", &ZoomIn, 7, 3.5832},
        {"out", &ZoomOut, 8, 0.2326},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TVornConfig s;
        int steps = 0;
        while (c.step(s))
            ++steps;
        EXPECT_EQ(steps, c.steps);
        EXPECT_NEAR(s.Zoom, c.limit, 1e-4);
        // A refused step must leave Zoom exactly as it was.
        const float last = s.Zoom;
        EXPECT_FALSE(c.step(s));
        EXPECT_EQ(s.Zoom, last);
    }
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
