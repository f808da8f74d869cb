#pragma once

#include "chart/ChartSurface.h"
#include "settings/TVornConfig.h"

#include <pugixml.hpp>

namespace ostrel {

class ChartLayout;

// Draws the element and its visible descendants on the surface, reading the `X`, `Y`, `W`, `H`,
// `E` that the last layout stored. `lengths` are the walk's scaled lengths; `settings` gives the
// fill colour and the detail rule for Code elements. When the surface's ExportStyle() is true the
// walk runs in its export variant. With a layout the numbers are read from it instead.
void DrawNode(pugi::xml_node element, ChartSurface& surface, const ScaledLengths& lengths,
              const TVornConfig& settings, const ChartLayout* layout = nullptr);

} // namespace ostrel
