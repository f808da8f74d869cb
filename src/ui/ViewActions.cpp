/*
 * Keeps the View menu's three checkable entries and the state they control in step. Each setter is
 * reached from its entry's toggled signal or called directly. A direct call whose value differs
 * from the entry only checks the entry, and the resulting signal calls the setter again with
 * matching values, which then does the work. memoryRestored and settingsChanged move the check
 * marks under a QSignalBlocker so that the setters do not run.
 */
#include "ui/ViewActions.h"

#include "editing/ProjectSession.h"
#include "ui/ChartPane.h"
#include "ui/MainActions.h"
#include "ui/TMainForm.h"
#include "ui/WindowMemory.h"

#include <QAction>
#include <QSignalBlocker>
#include <QStatusBar>

namespace ostrel {

ViewActions::ViewActions(TMainForm& window) : QObject(&window), m_window(window)
{
    // The entries are checked before their signals are connected, so this does not run the
    // setters; for that reason the session is given the one-function choice directly.
    const MainActions& a = window.actions();
    const TVornConfig& settings = window.settings();
    a.menuReadableChart->setChecked(settings.ChartStyle == ChartStyles::Readable);
    a.menuOneFunction->setChecked(settings.OneFunctionAtATime);
    window.session().setShowsOneFunction(settings.OneFunctionAtATime);
    connect(a.menuShrinkToFit, &QAction::toggled, this, &ViewActions::setShrinkToFit);
    connect(a.menuReadableChart, &QAction::toggled, this, &ViewActions::setReadableChart);
    connect(a.menuOneFunction, &QAction::toggled, this, &ViewActions::setOneFunctionAtATime);
}

void ViewActions::setShrinkToFit(bool on)
{
    QAction* entry = m_window.actions().menuShrinkToFit;
    if (entry->isChecked() != on) {
        // The entry's own signal comes back here.
        entry->setChecked(on);
        return;
    }
    // Without a window memory, the choice is applied to the chart but not remembered.
    if (WindowMemory* memory = m_window.memory())
        memory->setShrinkCharts(on);
    m_window.chartPane().setShrinkToFit(on);
}

void ViewActions::setReadableChart(bool on)
{
    QAction* entry = m_window.actions().menuReadableChart;
    if (entry->isChecked() != on) {
        entry->setChecked(on);
        return;
    }
    TVornConfig& settings = m_window.settings();
    const ChartStyles style = on ? ChartStyles::Readable : ChartStyles::Classic;
    // When the style is unchanged, nothing is written or redrawn.
    if (settings.ChartStyle == style)
        return;
    setChartStyle(settings, style);
    if (!WriteSettings(m_window.settingsPath(), settings))
        m_window.statusBar()->showMessage(
            QStringLiteral(
                "The chart style could not be saved to \"%1\"; it is used until the program closes.")
                .arg(m_window.settingsPath()),
            8000);
    // Redrawn even when saving failed, since the style is already in the settings held in memory.
    m_window.UpdateChart();
}

void ViewActions::setOneFunctionAtATime(bool on)
{
    QAction* entry = m_window.actions().menuOneFunction;
    if (entry->isChecked() != on) {
        entry->setChecked(on);
        return;
    }
    // The session follows before the early return, so it matches the entry even when the settings
    // already held the value.
    m_window.session().setShowsOneFunction(on);
    TVornConfig& settings = m_window.settings();
    if (settings.OneFunctionAtATime == on)
        return;
    settings.OneFunctionAtATime = on;
    if (!WriteOneFunctionAtATime(m_window.settingsPath(), on))
        m_window.statusBar()->showMessage(
            QStringLiteral("The view could not be saved to \"%1\"; the next start will not have it.")
                .arg(m_window.settingsPath()));
}

void ViewActions::memoryRestored()
{
    WindowMemory* memory = m_window.memory();
    if (memory && memory->shrinkCharts() != m_window.chartPane().shrinksToFit()) {
        QSignalBlocker block(m_window.actions().menuShrinkToFit);
        m_window.actions().menuShrinkToFit->setChecked(memory->shrinkCharts());
        m_window.chartPane().setShrinkToFit(memory->shrinkCharts());
    }
}

void ViewActions::settingsChanged()
{
    QSignalBlocker block(m_window.actions().menuReadableChart);
    m_window.actions().menuReadableChart->setChecked(m_window.settings().ChartStyle == ChartStyles::Readable);
}

} // namespace ostrel
