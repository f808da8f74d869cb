/*
 * Shows a call stack in a dock as "function, line N" rows; the owner calls showStack for each step
 * and clear when there is none.
 */
#include "ui/CallStackDock.h"

#include <QListWidget>

namespace ostrel {

CallStackDock::CallStackDock(QWidget* parent) : QDockWidget(QStringLiteral("Call stack"), parent)
{
    setObjectName(QStringLiteral("CallStackDock"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CallStackList"));
    setWidget(m_list);
}

void CallStackDock::clear()
{
    m_list->clear();
}

void CallStackDock::showStack(const QList<RunFrame>& stack)
{
    // Updates are held during the rebuild so the list repaints once; the first row, the innermost
    // frame, is then selected.
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    for (const RunFrame& f : stack)
        m_list->addItem(QStringLiteral("%1, line %2").arg(f.function).arg(f.line));
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_list->setUpdatesEnabled(true);
}

} // namespace ostrel
