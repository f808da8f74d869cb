#include "ui/ChartHitTest.h"

#include "chart/ChartNumbers.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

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

// A SWITCH draws the diamond of each of its CASE items (and of its default part) in its top row,
// on the item's own axis above the item's column: a click there belongs to the item.
pugi::xml_node caseDiamondAt(pugi::xml_node switchNode, QPoint p, int boxWidth)
{
    const double top = roundHalfEven(readChartBox(switchNode).Y);
    for (pugi::xml_node item = switchNode.first_child(); item; item = item.next_sibling()) {
        if (!isPlaced(item))
            continue;
        const ChartBox b = readChartBox(item);
        const double axis = roundHalfEven(b.X), columnTop = roundHalfEven(b.Y);
        if (p.x() >= axis - boxWidth && p.x() <= axis + boxWidth && p.y() >= top && p.y() < columnTop)
            return item;
    }
    return pugi::xml_node();
}

} // namespace

pugi::xml_node HitTestChart(pugi::xml_node chartRoot, QPoint point, int boxWidth)
{
    pugi::xml_node element = chartRoot;
    pugi::xml_node result;
    while (element) {
        if (!element.first_child() || !isExpanded(element))
            return element;
        pugi::xml_node entered;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (boxContains(child, point, boxWidth)) {
                entered = child;
                break;
            }
        }
        if (!entered && modeOf(element) == ModeSwitch) {
            if (const pugi::xml_node item = caseDiamondAt(element, point, boxWidth))
                return item;
        }
        if (!entered)
            return result;
        element = entered;
        result = entered;
    }
    return result;
}

} // namespace ostrel
