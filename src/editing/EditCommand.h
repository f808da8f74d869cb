#pragma once

#include "editing/TreeDocumentEditor.h"

#include <QUndoCommand>

#include <functional>
#include <optional>
#include <vector>

namespace ostrel {

// Which node is current and which is the chart root, by path, so that undo and redo can put the
// window back as it was around an edit.
struct EditSelection
{
    std::optional<std::vector<int>> current;
    std::vector<int> chartRoot;
};

// What an edit needs of the window around it.
class EditContext
{
public:
    virtual ~EditContext() = default;
    virtual TreeDocumentEditor& editor() = 0;
    virtual EditSelection selection() const = 0;
    // Makes the selection's nodes current and chart root again, shows the current node in the
    // tree and the inspector, and redraws the chart.
    virtual void restoreSelection(const EditSelection& selection) = 0;
    // An attribute changed by typing: the tree text and the chart follow, the inspector stays.
    virtual void attributeTyped(pugi::xml_node element, const std::string& name) = 0;
};

// One edit of the document's structure. Its first run performs `action`, which records every step
// it makes and leaves the window's selection as it should be after the edit; undo takes the steps
// back in reverse order and restores the selection before it, redo applies them again.
class EditCommand : public QUndoCommand
{
public:
    using Action = std::function<void(EditRecorder&)>;

    EditCommand(EditContext& context, const QString& text, Action action);

    void undo() override;
    void redo() override;

    bool changedAnything() const { return !m_steps.empty(); }

private:
    EditContext& m_context;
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
    AttributeCommand(EditContext& context, pugi::xml_node element, const std::string& name,
                     const std::string& value);

    void undo() override;
    void redo() override;
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    EditContext& m_context;
    EditStep m_step;
    EditSelection m_selection;
    bool m_typed = true;
};

} // namespace ostrel
