#pragma once

#include <QPoint>
#include <pugixml.hpp>

namespace ostrel {

// The element whose figure in the chart contains the point (in chart picture pixels), read from
// the positions the last refresh stored. `boxWidth` is the standard box width the chart was
// drawn with, in pixels. A collapsed or childless chart root is hit everywhere; inside an
// expanded figure, the deepest child whose box holds the point wins, and the figure itself when
// none does; in a SWITCH's top row, the diamond drawn for a CASE item (or the default part)
// belongs to that item. Nothing when the point lies in no child of the chart root.
pugi::xml_node HitTestChart(pugi::xml_node chartRoot, QPoint point, int boxWidth);

} // namespace ostrel
