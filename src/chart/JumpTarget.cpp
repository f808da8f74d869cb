/*
 * Finds where a jump statement in the chart's XML tree sends control by climbing its ancestors. It
 * also tells whether a jump closes a CASE item and chooses the text the jump's figure shows. All
 * three read only the node modes and attributes that the model helpers return.
 */
#include "chart/JumpTarget.h"

#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

namespace ostrel {

namespace {

bool isLoop(int mode)
{
    return mode == ModeFor || mode == ModeWhile || mode == ModeRepeat;
}

} // namespace

JumpTarget jumpTargetOf(pugi::xml_node jump, pugi::xml_node chartRoot)
{
    const int mode = modeOf(jump);
    if (mode != ModeBreak && mode != ModeContinue && mode != ModeReturn)
        return {};
    // Nothing is searched when the jump is itself the chart root.
    for (pugi::xml_node p = jump.parent(); p && jump != chartRoot; p = p.parent()) {
        const int m = modeOf(p);
        if ((mode == ModeBreak && (isLoop(m) || m == ModeSwitch)) || (mode == ModeContinue && isLoop(m)) ||
            (mode == ModeReturn && m == ModeFunction))
            return {true, p};
        // The root is tested before the loop stops, so the root itself can be the owner.
        if (p == chartRoot)
            break;
    }
    // An EXIT with no enclosing function still counts as found and carries a null owner.
    if (mode == ModeReturn)
        return {true, pugi::xml_node()};
    return {};
}

bool endsCaseItem(pugi::xml_node jump)
{
    const int parent = modeOf(jump.parent());
    return (parent == ModeCaseItem || parent == ModeCaseDefault) && !jump.next_sibling();
}

QString jumpCaption(pugi::xml_node jump)
{
    const QString caption = attrQString(jump, "Caption");
    return caption.isEmpty() ? attrQString(jump, "Source") : caption;
}

} // namespace ostrel
