#include "editing/EditCommand.h"

#include "model/NodeTree.h"
#include "model/XmlAttributes.h"

namespace ostrel {

EditCommand::EditCommand(EditContext& context, const QString& text, Action action)
    : QUndoCommand(text), m_context(context), m_action(std::move(action)), m_before(context.selection())
{
}

void EditCommand::redo()
{
    if (!m_done) {
        m_done = true;
        EditRecorder recorder(m_context.editor(), m_steps);
        m_action(recorder);
        m_action = nullptr;
        m_after = m_context.selection();
        if (m_steps.empty())
            setObsolete(true);
    } else {
        for (const EditStep& step : m_steps)
            m_context.editor().apply(step);
    }
    m_context.restoreSelection(m_after);
}

void EditCommand::undo()
{
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
        m_context.editor().revert(*it);
    m_context.restoreSelection(m_before);
}

AttributeCommand::AttributeCommand(EditContext& context, pugi::xml_node element, const std::string& name,
                                   const std::string& value)
    : QUndoCommand(QStringLiteral("Edit %1").arg(QString::fromStdString(name))), m_context(context),
      m_selection(context.selection())
{
    m_step.kind = EditStep::Kind::SetAttribute;
    m_step.path = pathFromRoot(element);
    m_step.name = name;
    if (auto text = attrText(element, name.c_str()))
        m_step.before = std::string(*text);
    m_step.after = value;
}

void AttributeCommand::redo()
{
    m_context.editor().apply(m_step);
    if (m_typed) {
        // The first run is the typing itself: the inspector already shows the value.
        m_typed = false;
        m_context.attributeTyped(m_context.editor().elementAt(m_step.path), m_step.name);
        return;
    }
    m_context.restoreSelection(m_selection);
}

void AttributeCommand::undo()
{
    m_context.editor().revert(m_step);
    m_context.restoreSelection(m_selection);
}

bool AttributeCommand::mergeWith(const QUndoCommand* other)
{
    const auto* next = static_cast<const AttributeCommand*>(other);
    if (next->m_step.path != m_step.path || next->m_step.name != m_step.name)
        return false;
    m_step.after = next->m_step.after;
    setObsolete(m_step.after == m_step.before);
    return true;
}

} // namespace ostrel
