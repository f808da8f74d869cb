#pragma once

#include "run/RunTypes.h"

#include <QDockWidget>

class QListWidget;

namespace ostrel {

// The Call stack dock: the functions a step is in, innermost first, each with its line.
class CallStackDock : public QDockWidget
{
    Q_OBJECT
public:
    explicit CallStackDock(QWidget* parent = nullptr);

    void showStack(const QList<RunFrame>& stack);
    void clear();
    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list;
};

} // namespace ostrel
