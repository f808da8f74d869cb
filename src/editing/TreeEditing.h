#pragma once

#include "editing/EditCommand.h"
#include "model/NodeFactory.h"

#include <QString>
#include <pugixml.hpp>

#include <vector>

namespace ostrel {

class EditPrompts;
class ProjectSession;

// The editing commands of the tree, the chart's context menu and drag-and-drop: insertion,
// copy, cut, paste, delete, moving up and down, dropping. Each change of the document is one
// command on the session's undo stack; nothing else changes the tree's structure. Nodes are
// named by their paths of child indexes from `Root`. No command makes the project nest deeper
// than a project file may.
class TreeEditing
{
public:
    TreeEditing(ProjectSession& session, EditPrompts& prompts) : m_session(session), m_prompts(prompts) {}

    // A new statement at the end of the node at `selected` (a container) or of its parent.
    void insert(NewStatement kind, const std::vector<int>& selected);
    // A new CASE item before the default part of the SWITCH at `selected` (or of the SWITCH of
    // the CASE item or default part there).
    void newCase(const std::vector<int>& selected);
    // The clipboard commands, Delete and the moves act on the session's current node.
    void copy();
    void cut();
    // `ctrl` and `shift`: the keys held, which steer where the node goes.
    void paste(bool ctrl, bool shift);
    // The children of `statements` (read from source code, say) as one SET, placed at the current
    // node as a pasted SET would be, in one step.
    void pasteStatements(pugi::xml_node statements, const QString& caption);
    void deleteCurrent();
    void moveUp();
    void moveDown();
    // The drag test: may the node at `dragged` be dropped on the node at `target`?
    bool dropAllowed(const std::vector<int>& dragged, const std::vector<int>& target) const;
    // True when the drop moved the node.
    bool drop(const std::vector<int>& dragged, const std::vector<int>& target, bool ctrl, bool shift);

    // Whether the current node may move up or down: not the first (last) child, not a fixed part
    // of its statement, and a CASE item never passes the default part.
    bool canMoveUp() const;
    bool canMoveDown() const;

private:
    void push(const QString& text, EditCommand::Action action);
    // Says so and returns true when the subtree `xml` holds would nest the project deeper under
    // `parent` than a project file may (the commands refuse such an edit; loading would refuse
    // the file).
    bool refuseTooDeep(pugi::xml_node parent, const std::string& xml);

    ProjectSession& m_session;
    EditPrompts& m_prompts;
};

} // namespace ostrel
