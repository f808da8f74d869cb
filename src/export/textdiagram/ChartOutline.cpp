/*
 * Decides how the text diagrams draw one tree node. It picks a shape and the lines its figure says
 * from the node's mode, whether it has children and whether the chart shows it expanded. The tests
 * run in order: Code, sections, empty containers, collapsed or childless nodes, then compound
 * statements.
 */
#include "export/textdiagram/ChartOutline.h"

#include "export/textdiagram/TextDiagram.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

namespace ostrel {

OutlineElement outlineElement(pugi::xml_node node, const TVornConfig& settings)
{
    const int mode = modeOf(node);
    const bool hasChildren = bool(node.first_child());
    const bool section = IsModeInList(mode, SectionModes);
    // Tested first, so Code is a box of its figure lines whatever its children or expansion.
    if (mode == ModeCode)
        return {OutlineShape::Box, figureLines(node, settings)};
    if (section) {
        // A collapsed section with children shows a placeholder; an empty or expanded one only
        // lays out its children.
        if (hasChildren && !isExpanded(node))
            return {OutlineShape::Box, {QStringLiteral("... ...")}};
        return {OutlineShape::Sequence, {}};
    }
    switch (mode) {
    case ModeFile:
    case ModeFunction:
    case ModeSet:
    case ModeCircleSet:
    case ModeYes:
    case ModeElse:
        // Without children these kinds draw nothing at all, rather than a box with their kind's
        // name.
        if (!hasChildren)
            return {OutlineShape::Sequence, {}};
        break;
    default:
        break;
    }
    if (!hasChildren || !isExpanded(node)) {
        // A jump shows what it does; any other figure without its children shows its kind.
        if (IsModeInList(mode, JumpModes))
            return {OutlineShape::Box, figureLines(node, settings)};
        return {OutlineShape::Box, {GetModeName(mode)}};
    }
    switch (mode) {
    case ModeIf:
        return {OutlineShape::If, figureLines(node, settings)};
    case ModeFor:
    case ModeWhile:
        return {OutlineShape::Loop, figureLines(node, settings)};
    case ModeRepeat:
        return {OutlineShape::Repeat, figureLines(node, settings)};
    case ModeSwitch:
        return {OutlineShape::Switch, figureLines(node, settings)};
    case ModeTry:
        return {OutlineShape::Try, figureLines(node, settings)};
    // Any other expanded kind draws just its children.
    default:
        return {OutlineShape::Sequence, {}};
    }
}

} // namespace ostrel
