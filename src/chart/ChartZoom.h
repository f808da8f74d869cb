#pragma once

#include "settings/TVornConfig.h"

namespace ostrel {

// One zoom step in: by 1.2 while the zoom is below 10/3, so that 1.2^7 (about 3.58) is the
// largest zoom reached from 1. Returns whether the zoom changed; the chart is redrawn only then.
bool ZoomIn(TVornConfig& settings);

// One zoom step out: divides by 1.2 while the zoom is above 0.24, so that 1.2^-8 (about 0.233)
// is the smallest zoom reached from 1. Returns whether the zoom changed; the chart page
// redraws after a zoom-out step in either case.
bool ZoomOut(TVornConfig& settings);

} // namespace ostrel
