#pragma once

#include "run/RunTypes.h"

#include <QObject>

namespace ostrel {

// One run of one program, whatever runs it. The run is a state machine (see RunState) driven by
// the commands below; what happens is reported by the signals, in the shape of a debugger's
// events: a pause with the step where it happened, a step of a traced run, output, a failure, the
// end. Commands that do not fit the state are ignored. Every runner works off the caller's thread
// (a child process or a worker thread), so the caller's event loop must run for the signals.
class Runner : public QObject
{
    Q_OBJECT

public:
    explicit Runner(RunOptions options, QObject* parent = nullptr);

    RunState state() const { return m_state; }
    const RunOptions& options() const { return m_options; }
    // False for a runner that runs its program without steps (a compiled program).
    virtual bool canStep() const { return true; }

    void start();
    void resume(); // continue to the next breakpoint or the end
    void stepInto();
    void stepOver();
    void stepOut();
    void pause();
    // Ends the program in every state, its child processes with it.
    void stop();
    void setBreakpoints(const QList<NodePath>& paths);

    // The program's standard input, when the options name neither a file nor Ostrel's own input.
    virtual void writeInput(const QByteArray& bytes) = 0;
    virtual void closeInput() = 0;

signals:
    void stateChanged(ostrel::RunState state);
    void stopped(const ostrel::RunStep& step);
    void stepped(const ostrel::RunStep& step);
    void output(const QByteArray& text, bool isError);
    void failed(const ostrel::RunError& error);
    // The program ended with this exit status (1 after a failure, also after Stop).
    void terminated(int exitStatus);

protected:
    enum class Command
    {
        Continue,
        StepInto,
        StepOver,
        StepOut
    };

    virtual void doStart() = 0;
    virtual void doCommand(Command command) = 0;
    virtual void doPause() = 0;
    virtual void doStop() = 0;
    virtual void doBreakpoints() = 0;

    // For the runners: each moves the state and emits the matching signal.
    void reportStopped(const RunStep& step);
    void reportStep(const RunStep& step);
    // Counts the output against the limit; past it, the rest is cut with a note and the program
    // is stopped.
    void reportOutput(const QByteArray& text, bool isError);
    void reportError(const RunError& error);
    void reportFinished(int exitStatus);

private:
    void setState(RunState state);
    void command(Command command);

    RunOptions m_options;
    RunState m_state = RunState::Idle;
    qint64 m_outputBytes = 0;
    bool m_outputCut = false;
};

} // namespace ostrel
