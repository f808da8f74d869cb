#include "chart/ChartSync.h"

#include "model/NodeTree.h"
#include "model/XmlAttributes.h"

namespace ostrel {

void SyncSubtreeExpandedAll(pugi::xml_node element)
{
    for (pugi::xml_node n = element; n; n = nextInSubtree(n, element)) {
        // Every refresh runs this over the whole chart, and the state rarely changes: the value is
        // written only when it differs.
        const bool expanded = bool(n.first_child());
        if (attrTextOrEmpty(n, "Expanded") !=
            (expanded ? std::string_view("True") : std::string_view("False")))
            setAttrBool(n, "Expanded", expanded);
        removeSingleLetterAttrs(n, "XYEWH");
    }
}

} // namespace ostrel
