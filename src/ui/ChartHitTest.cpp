#include "ui/ChartHitTest.h"

#include "chart/ChartNumbers.h"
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
        if (!entered)
            return result;
        element = entered;
        result = entered;
    }
    return result;
}

} // namespace ostrel
