#pragma once

#include "chart/ChartLayout.h"
#include "chart/ChartNumbers.h"
#include "model/Result.h"

#include <pugixml.hpp>

namespace ostrel {

// The positions the last refresh stored on the chart root (`X`, `Y`, `W`, `H`, `E`), which every
// vector export starts from: the exports draw what the chart page shows and never lay out again.
// Fails without touching `box` when there is no chart root, or when one of the five is missing or
// not a number; the message names the attribute (and the text that is no number) and tells the
// user to refresh the chart. With a layout the numbers come from it instead, and a chart root it did
// not lay out fails the same way.
Result readStoredChartBox(pugi::xml_node chartRoot, ChartBox& box, const ChartLayout* layout = nullptr);

} // namespace ostrel
