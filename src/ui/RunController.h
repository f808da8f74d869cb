#pragma once

#include "codegen/Languages.h"
#include "codegen/TCodeGenOptions.h"
#include "run/Runner.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <pugixml.hpp>

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace ostrel {

class ProjectSession;
struct ChangeEvent;

// One run of the session's project as the window drives it: the runner, the steps it reported
// (kept so that the user can look back at them), how often each node ran, and the breakpoints.
// A stepping run is traced throughout, so that every step is recorded and counted; the window
// shows the step the controller shows (the live one, or a recorded one after Step back).
class RunController : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Idle,     // no run, or the last one was cleared by an edit
        Running,  // the program runs (freely, or stepping on its own in an animated run)
        Paused,   // the program waits at a step for the user
        Finished, // the program ended; its steps can still be looked at
    };

    // How many steps a run keeps; older ones are dropped.
    static constexpr int DefaultStepLimit = 100000;

    explicit RunController(ProjectSession& session, QObject* parent = nullptr);
    ~RunController() override;

    // Whether programs in this language can be stepped through (the compiled ones only run).
    static bool languageCanStep(const LanguageItem& language);

    // Starts a run of the session's project. `stepping`: pause at the first step; otherwise run
    // on at the animation speed. False, with `error`, when the code cannot be generated.
    bool start(const LanguageItem& language, const TCodeGenOptions& codeOptions, bool stepping,
               QString& error);
    // Run: continues from a pause (from a look back, first returns to the live step) at the
    // animation speed, up to a breakpoint or the end.
    void resume();
    void stepInto();
    void stepOver();
    void stepOut();
    // Shows the recorded step before the one shown; the program does not move.
    void stepBack();
    void pause();
    // Ends the program in every state; its steps stay to be looked at.
    void stop();
    // Ends the program and forgets the run: the document it was made from goes away or changes.
    void clear();
    void writeInput(const QByteArray& bytes);

    // Milliseconds between two steps of an animated run; 0 runs at full speed.
    void setStepDelay(int ms);
    int stepDelay() const { return m_delay; }
    // A test may keep fewer steps than a user does.
    void setStepLimit(int steps) { m_limit = steps; }

    State state() const { return m_state; }
    bool isActive() const { return m_state == State::Running || m_state == State::Paused; }
    bool canStep() const { return m_canStep; }
    Runner* runner() const { return m_runner.get(); }
    // The recorded steps, oldest first, and how many older ones were dropped.
    const std::deque<RunStep>& steps() const { return m_steps; }
    qint64 droppedSteps() const { return m_dropped; }
    // The step the window shows; null when there is none.
    const RunStep* shownStep() const;
    bool inPast() const { return m_shown >= 0 && m_shown + 1 < int(m_steps.size()); }
    bool canStepBack() const;
    // The node of the shown step in the session's document; none when there is no step.
    pugi::xml_node shownNode() const;
    // The variables changed since the step shown before (at the last pause, for a new pause; the
    // step before, looking back), as variableKey() names them.
    const QSet<QString>& changedVariables() const { return m_changed; }
    static QString variableKey(const RunFrame& frame, const RunVariable& variable);

    // How often each node ran in this run (every step counted, also those dropped from the
    // record). Empty once the run is cleared.
    const std::map<NodePath, int>& counts() const { return m_counts; }
    int countOf(pugi::xml_node node) const;
    int highestCount() const;

    // Breakpoints, by node: they follow their nodes through edits of other nodes and go with a
    // removed node.
    void toggleBreakpoint(pugi::xml_node node);
    bool hasBreakpoint(pugi::xml_node node) const;
    const std::vector<pugi::xml_node>& breakpoints() const { return m_breakpoints; }

signals:
    void stateChanged();
    // Another step is shown (a pause, a look back or forward, the last step of a stretch run at
    // full speed).
    void stepShown();
    void output(const QByteArray& text, bool isError);
    // What the user should know of the run: how it ended, steps dropped.
    void note(const QString& text);
    void breakpointsChanged();
    void countsChanged();
    // The run was forgotten.
    void cleared();

private:
    void sessionChanged(const ChangeEvent& event);
    void record(const RunStep& step);
    void onStopped(const RunStep& step);
    void onStepped(const RunStep& step);
    void onFailed(const RunError& error);
    void onTerminated(int status);
    // Shows a recorded step, marking what changed since `baseline` (by default the step before).
    void show(int index);
    void show(int index, int baseline);
    void goLive();
    void nextAnimatedStep();
    void setState(State state);
    QList<NodePath> breakpointPaths() const;
    int depthAt(int index) const;

    ProjectSession& m_session;
    std::unique_ptr<Runner> m_runner;
    State m_state = State::Idle;
    bool m_canStep = false;
    std::deque<RunStep> m_steps;
    qint64 m_dropped = 0;
    int m_limit = DefaultStepLimit;
    int m_shown = -1;
    // The step shown at the last pause.
    int m_pausedAt = -1;
    QSet<QString> m_changed;
    std::map<NodePath, int> m_counts;
    std::vector<pugi::xml_node> m_breakpoints;
    int m_delay = 0;
    // An animated run goes on stepping after each pause; a run at full speed shows its latest
    // step at most once a frame.
    bool m_animating = false;
    QTimer m_animation;
    QTimer m_frame;
    bool m_unshown = false;
    bool m_failed = false;
    bool m_stopping = false;
    bool m_slowingDown = false;
};

} // namespace ostrel
