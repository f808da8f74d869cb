#include "chart/ChartSync.h"

#include "model/XmlAttributes.h"

namespace ostrel {

void SyncSubtreeExpandedAll(pugi::xml_node element)
{
    // Every refresh runs this over the whole chart, and the state rarely changes: the value is
    // written only when it differs.
    const bool expanded = bool(element.first_child());
    if (attrTextOrEmpty(element, "Expanded") != (expanded ? std::string_view("True") : std::string_view("False")))
        setAttrBool(element, "Expanded", expanded);
    removeSingleLetterAttrs(element, "XYEWH");
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        SyncSubtreeExpandedAll(c);
}

} // namespace ostrel
