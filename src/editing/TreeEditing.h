#pragma once

#include "editing/EditCommand.h"
#include "model/NodeFactory.h"

#include <QString>
#include <QUndoStack>
#include <pugixml.hpp>

class QTreeWidgetItem;

namespace ostrel {

class TMainForm;

// The editing commands of the tree, the chart's context menu and drag-and-drop: insertion,
// copy, cut, paste, delete, moving up and down, dropping. Each change of the document is one
// command on the undo stack; nothing else changes the tree's structure.
class TreeEditing
{
public:
    explicit TreeEditing(TMainForm& window);

    QUndoStack& undoStack() { return m_stack; }

    // A new statement at the end of the selected node (a container) or of its parent.
    void insert(NewStatement kind);
    // A new CASE item before the default part of the selected SWITCH (or of the SWITCH of the
    // selected CASE item or default part).
    void newCase();
    void copy();
    void cut();
    // `ctrl` and `shift`: the keys held, which steer where the node goes.
    void paste(bool ctrl, bool shift);
    void deleteCurrent();
    void moveUp();
    void moveDown();
    // The drag test: may `dragged` be dropped on `target`?
    bool dropAllowed(QTreeWidgetItem* dragged, QTreeWidgetItem* target) const;
    void drop(QTreeWidgetItem* dragged, QTreeWidgetItem* target, bool ctrl, bool shift);

    bool clipboardHoldsNode() const;
    pugi::xml_node cutSource() const { return m_cutSource; }
    // A pending cut is forgotten (Copy, New, Open).
    void forgetCut() { m_cutSource = pugi::xml_node(); }
    // An element is about to leave the document.
    void aboutToRemove(pugi::xml_node removed);
    // Whether the current node may move up or down: not the first (last) child, not a fixed part
    // of its statement, and a CASE item never passes the default part.
    bool canMoveUp() const;
    bool canMoveDown() const;

private:
    void push(const QString& text, EditCommand::Action action);
    // Inserts a copy of `node` (same tag) as the child `index` of `parent`, then removes `node`;
    // the chart root follows it when it was the node or lay inside it. Returns the copy.
    pugi::xml_node moveNode(EditRecorder& recorder, pugi::xml_node node, pugi::xml_node parent, int index);
    void fillClipboard(pugi::xml_node node, const char* tag);

    TMainForm& m_window;
    QUndoStack m_stack;
    pugi::xml_node m_cutSource;
    int m_copiedKind = 0;
};

} // namespace ostrel
