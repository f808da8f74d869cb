#include "chart/ChartPlacement.h"

#include "chart/ChartNumbers.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

namespace ostrel {

namespace {

void place(pugi::xml_node child, double x, double y)
{
    setAttrDouble(child, "X", x);
    setAttrDouble(child, "Y", y);
}

double storedH(pugi::xml_node element)
{
    return attrDouble(element, "H").value_or(0.0);
}

// Children stacked on the element's axis from `top` down, each starting where the one before ends.
void stack(pugi::xml_node element, double x, double top)
{
    double y = top;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        place(c, x, y);
        y += storedH(c);
    }
}

} // namespace

void SetNodeXY(pugi::xml_node element, const ScaledLengths& lengths)
{
    if (!isExpanded(element))
        return;
    const double BW = lengths.BW, BH = lengths.BH, SH = lengths.SH, SV = lengths.SV;
    const double X0 = attrDouble(element, "X").value_or(0.0);
    const double Y0 = attrDouble(element, "Y").value_or(0.0);
    pugi::xml_node first = element.first_child();

    switch (modeOf(element)) {
    case ModeCode:
        // A Code element is measured as a leaf whatever it holds.
        return;
    case ModeIf:
        if (first) {
            place(first, X0, Y0 + 2 * BH + SV);
            if (pugi::xml_node no = first.next_sibling()) {
                const double W0 = attrDouble(first, "W").value_or(0.0);
                const double E1 = attrDouble(no, "E").value_or(0.0);
                place(no, X0 + W0 + SH + E1, Y0 + 2 * BH + SV);
            }
        }
        break;
    case ModeFor:
        if (first)
            place(first, X0, Y0 + BH + SV);
        break;
    case ModeWhile:
        if (first)
            place(first, X0, Y0 + 2 * BH + 2 * SV);
        break;
    case ModeRepeat:
        if (first)
            place(first, X0, Y0 + SV);
        break;
    case ModeSwitch: {
        double right = 0;
        for (pugi::xml_node c = first; c; c = c.next_sibling()) {
            const ChartBox m = readChartBox(c);
            const double x = c == first ? X0 : right + 2 * SH + m.E + BW;
            place(c, x, Y0 + 2 * BH + 2 * SV);
            right = x + m.W - BW;
        }
        break;
    }
    case ModeTry:
    case ModeCatch:
    case ModeFinally:
        stack(element, X0, Y0 + BH + SV);
        break;
    default:
        stack(element, X0, Y0);
        break;
    }

    // Only the children the metrics measured carry `W`; the others stay without a position.
    for (pugi::xml_node c = first; c; c = c.next_sibling()) {
        if (isLaidOut(c))
            SetNodeXY(c, lengths);
    }
}

} // namespace ostrel
