#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace ostrel {

// One change of the session's document or of what the session holds around it (the current
// node, the chart root, the clipboard, the pending cut), as the tree model, the inspector and the
// chart hear of it. Structural changes come in pairs: the "about to" event before the document
// changes, the other after, so that an item model can bracket the change as Qt asks.
struct ChangeEvent
{
    enum class Type
    {
        AboutToInsert,
        Inserted,
        AboutToRemove,
        Removed,
        AboutToMove,
        Moved,
        // An attribute that the user sees or edits (Caption, Source, Enabled, Comment).
        AttributeChanged,
        // The expanded state of an element, which is layout: no undo step, no modified flag.
        ExpandedChanged,
        AboutToReset,
        Reset,
        // The session's own state, announced after it changed. `element` is the new node (none
        // when there is none), `previous` the one before.
        CurrentChanged,
        ChartRootChanged,
        // The private clipboard took a copied or cut node.
        ClipboardChanged,
        // The node a pending cut takes away; none once the cut is done or forgotten.
        CutChanged,
        // An undo or redo put the current node and the chart root back as they were around it:
        // whoever shows them shows them anew, even where they did not change.
        SelectionRestored,
        // An attribute typed in the inspector reached the document for the first time (`element`,
        // `attribute`); the inspector already shows it.
        AttributeTyped
    };
    Type type = Type::Reset;
    // Insert and remove: the parent's path and the row of the element in it. Move: where the
    // element comes from.
    std::vector<int> parentPath;
    int row = 0;
    // Move: the new parent's path as it stands before the move, and the row before which the
    // element goes, counted before the move (Qt's destination row of a row move).
    std::vector<int> toParentPath;
    int toRow = 0;
    // AttributeChanged and ExpandedChanged: the element; Inserted: the new element; AboutToRemove
    // and AboutToMove: the element leaving its place.
    pugi::xml_node element;
    // CurrentChanged, ChartRootChanged, CutChanged: what was there before.
    pugi::xml_node previous;
    // AttributeChanged and AttributeTyped: the attribute's name.
    std::string attribute;
    // ExpandedChanged: the states of the whole subtree below `element` changed, not only its own.
    bool wholeSubtree = false;
};

} // namespace ostrel
