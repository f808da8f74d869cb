#include "chart/ChartSync.h"

#include "model/XmlAttributes.h"

namespace ostrel {

void SyncSubtreeExpandedAll(pugi::xml_node element)
{
    setAttrBool(element, "Expanded", bool(element.first_child()));
    for (const char* name : {"X", "Y", "E", "W", "H"})
        removeAttr(element, name);
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        SyncSubtreeExpandedAll(c);
}

} // namespace ostrel
