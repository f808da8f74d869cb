#include "chart/ChartNumbers.h"

#include "model/XmlAttributes.h"

namespace ostrel {

ChartBox readChartBox(pugi::xml_node element)
{
    ChartBox b;
    b.X = attrDouble(element, "X").value_or(0.0);
    b.Y = attrDouble(element, "Y").value_or(0.0);
    b.W = attrDouble(element, "W").value_or(0.0);
    b.H = attrDouble(element, "H").value_or(0.0);
    b.E = attrDouble(element, "E").value_or(0.0);
    return b;
}

bool isPlaced(pugi::xml_node element)
{
    return hasAttr(element, "X") && hasAttr(element, "Y");
}

void stripChartAttributes(pugi::xml_node element)
{
    for (const char* name : {"X", "Y", "E", "W", "H"})
        removeAttr(element, name);
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        stripChartAttributes(c);
}

} // namespace ostrel
