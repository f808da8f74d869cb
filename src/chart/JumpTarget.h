#pragma once

#include <QString>
#include <pugixml.hpp>

namespace ostrel {

// Where a BREAK, CONTINUE or EXIT sends control. `owner` is the statement the jump leaves: the
// innermost loop or SWITCH for a BREAK, the innermost loop for a CONTINUE, the innermost
// function for an EXIT. An EXIT outside every function goes to the end of the chart, with a
// null owner. `found` is false for a GOTO and for a jump whose statement lies outside the chart.
struct JumpTarget
{
    bool found = false;
    pugi::xml_node owner;
};

// The target of `jump`, looked for among its ancestors up to `chartRoot`.
JumpTarget jumpTargetOf(pugi::xml_node jump, pugi::xml_node chartRoot);

// Whether the jump is the last statement of a CASE item.
bool endsCaseItem(pugi::xml_node jump);

// What a jump's figure says: its caption, or its source when the caption is empty.
QString jumpCaption(pugi::xml_node jump);

} // namespace ostrel
