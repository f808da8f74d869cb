#pragma once

#include "codegen/LineMap.h"
#include "ui/RunController.h"
#include "ui/RunOverlay.h"

#include <QObject>

#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QSlider;
class QToolBar;

namespace ostrel {

class CallStackDock;
class ConsoleDock;
class TMainForm;
class VariablesDock;

// Running the project in the window: the Run menu's commands and their tool bar, the speed of an
// animated run, the shown step on the chart (framed) and on the Code page (shaded lines), the
// Variables, Console and Call stack docks, breakpoints, and after a run the figures shaded by how
// often they ran. While a program runs or waits the project cannot be edited; a bar says so.
class RunActions : public QObject
{
    Q_OBJECT
public:
    explicit RunActions(TMainForm& window);
    ~RunActions() override;

    RunController& controller() { return m_controller; }
    const RunOverlay& overlay() const { return m_overlay; }
    VariablesDock* variablesDock() const { return m_variables; }
    ConsoleDock* consoleDock() const { return m_console; }
    CallStackDock* callStackDock() const { return m_callStack; }
    QToolBar* readOnlyBar() const { return m_readOnlyBar; }
    QSlider* speedSlider() const { return m_speed; }

    // The milliseconds between two steps at a position of the speed slider: one step a second
    // at its left end, full speed (0) at its right end.
    static int delayForSpeed(int position);
    static constexpr int FullSpeed = 10;

    // Ends the program, as the window closes.
    void endRun();

    QAction* run = nullptr;
    QAction* pause = nullptr;
    QAction* stop = nullptr;
    QAction* stepInto = nullptr;
    QAction* stepOver = nullptr;
    QAction* stepOut = nullptr;
    QAction* stepBack = nullptr;
    QAction* toggleBreakpoint = nullptr;
    // View > "Show how often each figure ran".
    QAction* showCounts = nullptr;

private:
    void buildActions();
    void buildDocks();
    void connectController();
    // Starts a run of the project in the selected language; `stepping` pauses at the first step.
    void startRun(bool stepping);
    void updateActions();
    void showStep();
    // Makes the chart show the node's figure: the chart root becomes the function that holds it
    // when the chart shows another part, and closed statements around it open.
    void revealFigure(pugi::xml_node node);
    bool eventFilter(QObject* watched, QEvent* event) override;

    TMainForm& m_window;
    RunController m_controller;
    RunOverlay m_overlay;
    // The Code page's lines, by node, for the code the run was started with.
    LineMap m_codeLines;
    QSlider* m_speed = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_readOnlyBar = nullptr;
    QLabel* m_readOnlyText = nullptr;
    // The commands that change the document, disabled together while a program runs.
    QActionGroup* m_editing = nullptr;
    VariablesDock* m_variables = nullptr;
    ConsoleDock* m_console = nullptr;
    CallStackDock* m_callStack = nullptr;
    bool m_docksShown = false;
    // The chart showed one function when the run started: it follows the steps from function to
    // function.
    bool m_followFunctions = false;
};

} // namespace ostrel
