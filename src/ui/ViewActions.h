#pragma once

#include <QObject>

namespace ostrel {

class TMainForm;

// The View menu's choices of how the chart is shown: shrink big charts to fit (kept with the
// window's memory), the readable chart style (kept in the settings file) and one function at a
// time (kept in the settings file, followed by the session). Each entry is checkable; setting
// a choice checks its entry and the entry's signal carries it out.
class ViewActions : public QObject
{
    Q_OBJECT
public:
    // Wires the window's View entries and checks them as the settings say.
    explicit ViewActions(TMainForm& window);

    void setShrinkToFit(bool on);
    void setReadableChart(bool on);
    void setOneFunctionAtATime(bool on);
    // The window's memory arrived: the shrink choice it remembers is taken.
    void memoryRestored();
    // The Options dialog may have changed the chart style: the entry follows it.
    void settingsChanged();

private:
    TMainForm& m_window;
};

} // namespace ostrel
