/*
 * Decides where a pasted or dropped node goes. `GetPlacement` turns the two kinds and the Ctrl and
 * Shift keys into a Place and a flag for turning the node into a SET. `canDrop` rules on a drag
 * beforehand.
 */
#include "model/Placement.h"

#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"

namespace ostrel {

namespace {

// Next to a statement: after it, or before it with Shift.
Place besideStatement(bool shift)
{
    return shift ? Place::Before : Place::After;
}

// On a SET: inside, unless Ctrl (after) or Shift (before) is held.
Place onSet(bool ctrl, bool shift)
{
    if (ctrl)
        return Place::After;
    return shift ? Place::Before : Place::Inside;
}

Place onTarget(int target, bool ctrl, bool shift)
{
    // Container kinds always take the node inside, whatever keys are held.
    if (IsModeInList(target, ContainerModes))
        return Place::Inside;
    if (target == ModeSet)
        return onSet(ctrl, shift);
    return besideStatement(shift);
}

} // namespace

Placement GetPlacement(int moved, int target, bool ctrl, bool shift)
{
    if (IsModeInList(moved, BodyModes))
        return {true, onTarget(target, ctrl, shift)};
    // A case item goes beside another case item or before the default part, not at all onto the
    // SWITCH itself, and onto anything else it is converted like a body part.
    if (moved == ModeCaseItem) {
        if (target == ModeSwitch)
            return {false, Place::None};
        if (target == ModeCaseItem)
            return {false, besideStatement(shift)};
        if (target == ModeCaseDefault)
            return {false, Place::Before};
        return {true, onTarget(target, ctrl, shift)};
    }
    return {false, onTarget(target, ctrl, shift)};
}

bool canDrop(pugi::xml_node dragged, pugi::xml_node target)
{
    if (!dragged || !target)
        return false;
    const int moved = modeOf(dragged);
    if (IsModeInList(moved, PinnedModes))
        return false;
    // Also true when the target is the dragged node itself, so a node is never dropped into its
    // own subtree.
    if (isInSubtree(target, dragged))
        return false;
    const int on = modeOf(target);
    if (moved == ModeCaseItem)
        return on == ModeSwitch || on == ModeCaseItem || on == ModeCaseDefault;
    if (moved == ModeFunction)
        return on == ModeFile || on == ModeFunction;
    return true;
}

} // namespace ostrel
