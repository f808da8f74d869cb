#include "chart/ChartZoom.h"

namespace ostrel {

// Each step is computed in extended precision and stored back in the single-precision field,
// so the reachable values are the same whichever way the steps went.

bool ZoomIn(TVornConfig& settings)
{
    if (!(static_cast<long double>(settings.Zoom) < 10.0L / 3.0L))
        return false;
    settings.Zoom = static_cast<float>(static_cast<long double>(settings.Zoom) * 1.2L);
    return true;
}

bool ZoomOut(TVornConfig& settings)
{
    if (!(static_cast<long double>(settings.Zoom) > 0.24L))
        return false;
    settings.Zoom = static_cast<float>(static_cast<long double>(settings.Zoom) / 1.2L);
    return true;
}

} // namespace ostrel
