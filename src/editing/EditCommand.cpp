/*
 * Turns edits into undoable commands. EditRecorder passes each insert, remove, move and attribute
 * change to the ProjectSession. Where the session reports success, it appends an EditStep of index
 * paths and the data needed to reverse it. EditCommand runs its action once through a recorder;
 * later redos replay the stored steps with apply, and undo reverts them last to first.
 * AttributeCommand holds a single step that merges with further typing in the same row.
 */
#include "editing/EditCommand.h"

#include "model/NodeTree.h"
#include "model/XmlAttributes.h"

namespace ostrel {

pugi::xml_node EditRecorder::insert(pugi::xml_node parent, int index, const std::string& xml)
{
    std::vector<int> path = pathFromRoot(parent);
    // The index is clamped to the child count so the recorded path names the place the element
    // really takes; any index past the end appends.
    path.push_back(std::min(index, childCount(parent)));
    const pugi::xml_node element = m_session.insert(path, xml);
    // A null result (parent not found, xml not parsed) records nothing, so undo has no insert to
    // take back.
    if (element)
        m_steps.push_back({EditStep::Kind::Insert, path, xml, {}, {}, {}, {}, 0, {}, {}, 0});
    return element;
}

void EditRecorder::remove(pugi::xml_node element)
{
    const std::vector<int> path = pathFromRoot(element);
    std::string xml = m_session.remove(path);
    // An empty string means the session removed nothing, as for the root or a path leading
    // nowhere.
    if (!xml.empty())
        m_steps.push_back({EditStep::Kind::Remove, path, std::move(xml), {}, {}, {}, {}, 0, {}, {}, 0});
}

pugi::xml_node EditRecorder::move(pugi::xml_node element, pugi::xml_node parent, int index)
{
    EditStep step;
    step.kind = EditStep::Kind::Move;
    step.path = pathFromRoot(element);
    step.toParent = pathFromRoot(parent);
    step.toRow = std::min(index, childCount(parent));
    const pugi::xml_node from = element.parent();
    // Example: siblings A B C D, D (fromRow 3) moved to index 1 gives A D B C; movedPath ends in 1
    // < 3, so backRow is 4, past the end, and undo appends D. B (fromRow 1) moved to the end lands
    // at 3, so backRow stays 1 and undo puts B before C.
    const int fromRow = step.path.back();
    const pugi::xml_node moved = m_session.move(step.path, step.toParent, step.toRow);
    if (!moved)
        return moved;
    // Both paths are read after the move, because inserting the element before an ancestor of its
    // old parent shifts that parent's path.
    step.movedPath = pathFromRoot(moved);
    step.backParent = pathFromRoot(from);
    // Back among the same siblings, the element's own place counts once it lies before the old one.
    step.backRow = (from == parent && step.movedPath.back() < fromRow) ? fromRow + 1 : fromRow;
    m_steps.push_back(std::move(step));
    return moved;
}

void EditRecorder::setAttribute(pugi::xml_node element, const char* name, const std::string& value)
{
    std::optional<std::string> before;
    if (auto text = attrText(element, name))
        before = std::string(*text);
    // An absent attribute differs from every value, even an empty one, so that case still records
    // a step; an unchanged value records nothing.
    if (before == value)
        return;
    const std::vector<int> path = pathFromRoot(element);
    m_session.setAttribute(path, name, value);
    m_steps.push_back({EditStep::Kind::SetAttribute, path, {}, name, before, value, {}, 0, {}, {}, 0});
}

// The selection before the edit is taken when the command is built, before its first redo.
EditCommand::EditCommand(ProjectSession& session, const QString& text, Action action)
    : QUndoCommand(text), m_session(session), m_action(std::move(action)), m_before(session.selection())
{
}

void EditCommand::redo()
{
    const ProjectSession::EditScope scope(m_session);
    if (!m_done) {
        m_done = true;
        EditRecorder recorder(m_session, m_steps);
        m_action(recorder);
        // The action serves only the first run; later redos replay m_steps, and clearing it
        // releases whatever it captured.
        m_action = nullptr;
        m_after = m_session.selection();
        // A command that changed nothing is marked obsolete, so QUndoStack drops it instead of
        // keeping an empty undo step.
        if (m_steps.empty())
            setObsolete(true);
    } else {
        for (const EditStep& step : m_steps)
            m_session.apply(step);
    }
    m_session.restoreSelection(m_after);
}

void EditCommand::undo()
{
    const ProjectSession::EditScope scope(m_session);
    // Steps are reverted last to first, so each finds the paths as they stood right after it ran.
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
        m_session.revert(*it);
    m_session.restoreSelection(m_before);
}

AttributeCommand::AttributeCommand(ProjectSession& session, pugi::xml_node element, const std::string& name,
                                   const std::string& value)
    : QUndoCommand(QStringLiteral("Edit %1").arg(QString::fromStdString(name))), m_session(session),
      m_selection(session.selection())
{
    // The value before is read from the node as it stands now, before the first redo writes
    // m_step.after; an absent attribute leaves it empty, and undo then removes the attribute.
    m_step.kind = EditStep::Kind::SetAttribute;
    m_step.path = pathFromRoot(element);
    m_step.name = name;
    if (auto text = attrText(element, name.c_str()))
        m_step.before = std::string(*text);
    m_step.after = value;
}

void AttributeCommand::redo()
{
    const ProjectSession::EditScope scope(m_session);
    m_session.apply(m_step);
    if (m_typed) {
        // The first run is the typing itself: the inspector already shows the value.
        m_typed = false;
        m_session.announceTyped(m_session.elementAt(m_step.path), m_step.name);
        return;
    }
    m_session.restoreSelection(m_selection);
}

void AttributeCommand::undo()
{
    const ProjectSession::EditScope scope(m_session);
    m_session.revert(m_step);
    m_session.restoreSelection(m_selection);
}

bool AttributeCommand::mergeWith(const QUndoCommand* other)
{
    // QUndoStack offers only commands with the same id(), 1 here, so other is taken as an
    // AttributeCommand.
    const auto* next = static_cast<const AttributeCommand*>(other);
    if (next->m_step.path != m_step.path || next->m_step.name != m_step.name)
        return false;
    // The merged step keeps the first before and takes the latest after: typing "xy" then "xyz"
    // over a caption "x" undoes straight back to "x".
    m_step.after = next->m_step.after;
    // Typing back to the value before makes the command obsolete, so the stack drops it.
    setObsolete(m_step.after == m_step.before);
    return true;
}

} // namespace ostrel
