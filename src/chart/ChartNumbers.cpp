#include "chart/ChartNumbers.h"

#include "model/XmlAttributes.h"

namespace ostrel {

ChartBox readChartBox(pugi::xml_node element)
{
    // One pass over the attributes instead of a search for each of the five names: the walk
    // and the placement read these for every element of every refresh.
    ChartBox b;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        if (name[0] == 0 || name[1] != 0)
            continue;
        double* target = nullptr;
        switch (name[0]) {
        case 'X':
            target = &b.X;
            break;
        case 'Y':
            target = &b.Y;
            break;
        case 'W':
            target = &b.W;
            break;
        case 'H':
            target = &b.H;
            break;
        case 'E':
            target = &b.E;
            break;
        default:
            break;
        }
        if (target)
            *target = parseDouble(a.value()).value_or(0.0);
    }
    return b;
}

bool isPlaced(pugi::xml_node element)
{
    return hasAttr(element, "X") && hasAttr(element, "Y");
}

bool isLaidOut(pugi::xml_node element)
{
    bool x = false, y = false, w = false;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        if (name[0] == 0 || name[1] != 0)
            continue;
        x = x || name[0] == 'X';
        y = y || name[0] == 'Y';
        w = w || name[0] == 'W';
    }
    return x && y && w;
}

} // namespace ostrel
