#pragma once

#include <QAction>
#include <QEvent>

namespace ostrel {

// An action that knows whether its shortcut set it off: a command steered by the keys held while
// it is chosen (Paste: Ctrl and Shift say where the node goes) ignores the keys of its own
// shortcut.
class CommandAction : public QAction
{
public:
    using QAction::QAction;

    // True while the action runs because its shortcut was pressed.
    bool triggeredByShortcut() const { return m_byShortcut; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::Shortcut)
            return QAction::event(e);
        m_byShortcut = true;
        const bool handled = QAction::event(e);
        m_byShortcut = false;
        return handled;
    }

private:
    bool m_byShortcut = false;
};

} // namespace ostrel
