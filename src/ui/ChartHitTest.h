#pragma once

#include <QPoint>
#include <QTreeWidgetItem>
#include <pugixml.hpp>

namespace ostrel {

// The tree item whose figure in the chart contains the point (in chart picture pixels), read
// from the positions the last refresh stored. `chartRootItem` and `chartRoot` are bound to each
// other; `boxWidth` is the standard box width the chart was drawn with, in pixels. A collapsed or
// childless chart root is hit everywhere; inside an expanded figure, the deepest child whose box
// holds the point wins, and the figure itself when none does. Nothing (nullptr) when the point
// lies in no child of the chart root.
QTreeWidgetItem* HitTestChart(QTreeWidgetItem* chartRootItem, pugi::xml_node chartRoot, QPoint point,
                              int boxWidth);

} // namespace ostrel
