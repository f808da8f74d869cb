#pragma once

#include <pugixml.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace ostrel {

// Chart numbers are rounded to the nearest integer with a half going to the even neighbour.
// std::nearbyint does exactly that in the default rounding mode, which nothing here changes.
inline double roundHalfEven(double value)
{
    return std::nearbyint(value);
}

// The rounded value as a signed 32-bit integer; values beyond the range saturate instead of
// being undefined, so that absurd settings cannot break the arithmetic that follows.
inline std::int32_t roundToInt32(double value)
{
    const double r = std::nearbyint(value);
    if (!(r == r))
        return 0;
    if (r >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(r);
}

// The chart attributes every placed element carries.
struct ChartBox
{
    double X = 0;
    double Y = 0;
    double W = 0;
    double H = 0;
    double E = 0;
};

// Reads `X`, `Y`, `W`, `H`, `E` as stored; a missing or unreadable value reads as 0.
ChartBox readChartBox(pugi::xml_node element);
// True when the last layout placed the element (it carries `X` and `Y`).
bool isPlaced(pugi::xml_node element);
// True when the last layout measured and placed the element (`W`, `X` and `Y`): the elements the
// placement recurses into and the walk draws.
bool isLaidOut(pugi::xml_node element);

} // namespace ostrel
