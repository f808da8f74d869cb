/*
 * Keeps the run's state and passes every report through it. Public commands act only in the states
 * that allow them and then call the subclass's do-hooks. The report methods called by subclasses
 * change the state and emit signals, and drop anything after the run has finished. Output is
 * counted against the options' limit, and passing the limit cuts the text and stops the run.
 */
#include "run/Runner.h"

namespace ostrel {

Runner::Runner(RunOptions options, QObject* parent) : QObject(parent), m_options(std::move(options)) {}

void Runner::start()
{
    // Start works only once. The state is already Running inside doStart, so a failure reported
    // there finishes the run from Running.
    if (m_state != RunState::Idle)
        return;
    setState(RunState::Running);
    doStart();
}

void Runner::resume()
{
    command(Command::Continue);
}

void Runner::stepInto()
{
    command(Command::StepInto);
}

void Runner::stepOver()
{
    command(Command::StepOver);
}

void Runner::stepOut()
{
    command(Command::StepOut);
}

void Runner::command(Command c)
{
    // Step commands are taken only while paused. The state moves to Running before the subclass
    // sends the command, so a stop reported at once pauses the run again.
    if (m_state != RunState::Paused)
        return;
    setState(RunState::Running);
    doCommand(c);
}

void Runner::pause()
{
    if (m_state == RunState::Running && canStep())
        doPause();
}

void Runner::stop()
{
    if (m_state == RunState::Finished)
        return;
    // A run never started has no process, so it finishes here with status 1.
    if (m_state == RunState::Idle) {
        setState(RunState::Finished);
        emit terminated(1);
        return;
    }
    doStop();
}

void Runner::setBreakpoints(const QList<NodePath>& paths)
{
    m_options.breakpoints = paths;
    // The list is always kept for a later start; the subclass is told of it only during a run.
    if (m_state == RunState::Running || m_state == RunState::Paused)
        doBreakpoints();
}

void Runner::reportStopped(const RunStep& step)
{
    if (m_state == RunState::Finished)
        return;
    setState(RunState::Paused);
    emit stopped(step);
}

void Runner::reportStep(const RunStep& step)
{
    if (m_state != RunState::Finished)
        emit stepped(step);
}

void Runner::reportOutput(const QByteArray& text, bool isError)
{
    if (m_outputCut || text.isEmpty())
        return;
    const qint64 room = m_options.outputLimit - m_outputBytes;
    // With a 10 MB limit, 9.5 MB already sent and a 1 MB chunk, room is 0.5 MB: that half is
    // emitted, then the note, and the run is stopped.
    if (text.size() <= room) {
        m_outputBytes += text.size();
        emit output(text, isError);
        return;
    }
    if (room > 0)
        emit output(text.left(room), isError);
    // The count is pinned at the limit, and m_outputCut drops every later report.
    m_outputBytes = m_options.outputLimit;
    m_outputCut = true;
    emit output(
        QStringLiteral("\n[Ostrel: the output passed %1 MB and was cut here; the program was stopped.]\n")
            .arg(m_options.outputLimit / (1024 * 1024))
            .toUtf8(),
        true);
    stop();
}

void Runner::reportError(const RunError& error)
{
    if (m_state != RunState::Finished)
        emit failed(error);
}

void Runner::reportFinished(int exitStatus)
{
    if (m_state == RunState::Finished)
        return;
    setState(RunState::Finished);
    emit terminated(exitStatus);
}

void Runner::setState(RunState state)
{
    // stateChanged fires only on a real change.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

} // namespace ostrel
