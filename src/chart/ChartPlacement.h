#pragma once

#include "chart/ChartSurface.h"

#include <pugixml.hpp>

namespace ostrel {

class CaptionFit;
class ChartLayout;

// Places the children of an expanded element relative to the element's own `X` and `Y` (which
// must be set) from their stored metrics, writing their `X` and `Y`, and so on all the way down.
// Children that the metrics did not measure (beyond the two branches of an IF or the body of a loop)
// get no position and are not drawn. With a layout the metrics are read from it and the positions
// written into it instead of the document's attributes. With a caption fit that grows the
// decisions, the branches and bodies make room for the diamonds and FOR headers the metrics grew.
void SetNodeXY(pugi::xml_node element, const ScaledLengths& lengths, ChartLayout* layout = nullptr,
               const CaptionFit* fit = nullptr);

} // namespace ostrel
