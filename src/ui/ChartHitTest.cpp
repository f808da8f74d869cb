#include "ui/ChartHitTest.h"

#include "chart/ChartNumbers.h"

namespace ostrel {

namespace {

bool boxContains(pugi::xml_node element, QPoint p, int boxWidth)
{
    const ChartBox b = readChartBox(element);
    const double X = roundHalfEven(b.X), Y = roundHalfEven(b.Y), W = roundHalfEven(b.W),
                 H = roundHalfEven(b.H), E = roundHalfEven(b.E);
    const double left = X - E - boxWidth;
    return p.x() >= left && p.x() <= left + W + E && p.y() >= Y && p.y() <= Y + H;
}

} // namespace

QTreeWidgetItem* HitTestChart(QTreeWidgetItem* chartRootItem, pugi::xml_node chartRoot, QPoint point,
                              int boxWidth)
{
    QTreeWidgetItem* item = chartRootItem;
    pugi::xml_node element = chartRoot;
    QTreeWidgetItem* result = nullptr;
    while (item && element) {
        if (item->childCount() == 0 || !item->isExpanded())
            return item;
        QTreeWidgetItem* entered = nullptr;
        pugi::xml_node child = element.first_child();
        for (int i = 0; i < item->childCount() && child; ++i, child = child.next_sibling()) {
            if (boxContains(child, point, boxWidth)) {
                entered = item->child(i);
                break;
            }
        }
        if (!entered)
            return result;
        item = entered;
        element = child;
        result = entered;
    }
    return result;
}

} // namespace ostrel
