/*
 * Fills in what an opened document lacks on every element below a given one. RepairNode walks in
 * pre-order and hands each node to repairOne. That adds empty Caption, Source and Comment
 * attributes and, when Mode is missing, infers one: first from the parent's kind and the element's
 * position, then from its first child's kind, and last from whether it has children. Because
 * parents come first, modeFromParent sees a repaired parent, while modeFromFirstChild sees a child
 * still as it was read.
 */
#include "model/RepairNode.h"

#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <optional>

namespace ostrel {

namespace {

std::optional<int> modeFromParent(pugi::xml_node element)
{
    pugi::xml_node parent = element.parent();
    // The element at the top of the document has no element parent, so its kind can only come from
    // its children.
    if (parent.type() != pugi::node_element)
        return std::nullopt;
    const std::optional<int> parentMode = nodeMode(parent);
    if (!parentMode)
        return std::nullopt;
    const bool first = !element.previous_sibling();
    const bool last = !element.next_sibling();
    // Example: in an If the first child is the Yes branch and any later one is an Else; in a
    // Switch the last child is the default case; in a Try the first is the body and the rest are
    // Catch.
    switch (*parentMode) {
    case ModeIf:
        return first ? ModeYes : ModeElse;
    case ModeFor:
    case ModeWhile:
    case ModeRepeat:
        return ModeCircleSet;
    case ModeSwitch:
        return last ? ModeCaseDefault : ModeCaseItem;
    case ModeTry:
        return first ? ModeCircleSet : ModeCatch;
    default:
        return std::nullopt;
    }
}

std::optional<int> modeFromFirstChild(pugi::xml_node element)
{
    pugi::xml_node first = element.first_child();
    if (!first)
        return std::nullopt;
    // The first child's kind as stored in the file: it has not been repaired yet.
    const std::optional<int> childMode = nodeMode(first);
    if (!childMode)
        return std::nullopt;
    switch (*childMode) {
    case ModeCircleSet:
        // A CircleSet first child alone means a loop, read as For; with a second child, such as a
        // Catch, the element is a Try.
        return childCount(element) < 2 ? ModeFor : ModeTry;
    case ModeYes:
        return ModeIf;
    case ModeCaseItem:
    case ModeCaseDefault:
        return ModeSwitch;
    default:
        return std::nullopt;
    }
}

void repairOne(pugi::xml_node element)
{
    // Only missing attributes are added; existing values, even empty ones, stay.
    for (const char* name : {"Caption", "Source", "Comment"}) {
        if (!hasAttr(element, name))
            setAttr(element, name, std::string_view());
    }
    // A Mode already present is kept, even when it does not fit the parent.
    if (hasAttr(element, "Mode"))
        return;
    std::optional<int> mode = modeFromParent(element);
    if (!mode)
        mode = modeFromFirstChild(element);
    if (!mode)
        mode = element.first_child() ? ModeSet : ModeCode;
    setAttrInt(element, "Mode", *mode);
}

} // namespace

void RepairNode(pugi::xml_node element)
{
    // Pre-order without recursion: a parent is repaired before its children.
    pugi::xml_node node = element;
    while (node) {
        repairOne(node);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbs until a node has a next sibling, but never above `element`, so its own siblings
        // are never visited.
        while (node && node != element && !node.next_sibling())
            node = node.parent();
        if (!node || node == element)
            break;
        node = node.next_sibling();
    }
}

} // namespace ostrel
