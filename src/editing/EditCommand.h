#pragma once

#include "editing/EditStep.h"
#include "editing/ProjectSession.h"

#include <QUndoCommand>
#include <pugixml.hpp>

#include <functional>
#include <vector>

namespace ostrel {

// Records the steps of one command as the command makes them.
class EditRecorder
{
public:
    EditRecorder(ProjectSession& session, std::vector<EditStep>& steps) : m_session(session), m_steps(steps)
    {
    }

    pugi::xml_node insert(pugi::xml_node parent, int index, const std::string& xml);
    void remove(pugi::xml_node element);
    // Moves `element` under `parent`, before the child at `index` there (at the end past the
    // last one); returns it.
    pugi::xml_node move(pugi::xml_node element, pugi::xml_node parent, int index);
    void setAttribute(pugi::xml_node element, const char* name, const std::string& value);

private:
    ProjectSession& m_session;
    std::vector<EditStep>& m_steps;
};

// One edit of the document's structure. Its first run performs `action`, which records every step
// it makes and leaves the session's current node and chart root as they should be after the
// edit; undo takes the steps back in reverse order and restores the selection before it, redo
// applies them again.
class EditCommand : public QUndoCommand
{
public:
    using Action = std::function<void(EditRecorder&)>;

    EditCommand(ProjectSession& session, const QString& text, Action action);

    void undo() override;
    void redo() override;

    bool changedAnything() const { return !m_steps.empty(); }

private:
    ProjectSession& m_session;
    Action m_action;
    std::vector<EditStep> m_steps;
    EditSelection m_before;
    EditSelection m_after;
    bool m_done = false;
};

// A value typed into one row of the inspector. Typing on in the same row of the same node adds
// to the same step.
class AttributeCommand : public QUndoCommand
{
public:
    AttributeCommand(ProjectSession& session, pugi::xml_node element, const std::string& name,
                     const std::string& value);

    void undo() override;
    void redo() override;
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    ProjectSession& m_session;
    EditStep m_step;
    EditSelection m_selection;
    bool m_typed = true;
};

} // namespace ostrel
