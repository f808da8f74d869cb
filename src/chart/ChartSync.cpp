#include "chart/ChartSync.h"

#include "model/XmlAttributes.h"

namespace ostrel {

void SyncSubtreeExpandedAll(pugi::xml_node element)
{
    setAttrBool(element, "Expanded", bool(element.first_child()));
    removeSingleLetterAttrs(element, "XYEWH");
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        SyncSubtreeExpandedAll(c);
}

} // namespace ostrel
