#pragma once

#include "run/RunTypes.h"

#include <QDockWidget>
#include <QSet>

class QTreeWidget;

namespace ostrel {

// The Variables dock: the frames of a step's call stack, innermost first, each with its
// variables' names, values and types. Values the last step changed are marked.
class VariablesDock : public QDockWidget
{
    Q_OBJECT
public:
    explicit VariablesDock(QWidget* parent = nullptr);

    // `changed` holds the keys (RunController::variableKey) of the values to mark.
    void showStack(const QList<RunFrame>& stack, const QSet<QString>& changed);
    void clear();
    QTreeWidget* tree() const { return m_tree; }

private:
    QTreeWidget* m_tree;
};

} // namespace ostrel
