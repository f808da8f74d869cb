#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace ostrel {

// A node as a run names it: its path of child indexes from `Root`.
using NodePath = std::vector<int>;

// "0/2/1" for a path, "" for `Root`; the form the command line and the trace file use.
QString nodePathText(const NodePath& path);
// The path a text such as "0/2/1" names; false when it is not one.
bool parseNodePath(const QString& text, NodePath& path);

// Where a run stands. Commands move it: start leaves Idle, a step or a breakpoint pauses it,
// continue and the step commands run it again, and the end of the program or Stop finish it.
enum class RunState
{
    Idle,
    Running,
    Paused,
    Finished
};

struct RunVariable
{
    QString name;
    QString value; // as the language writes the value
    QString type;
};

// One frame of the call stack, innermost first in a step.
struct RunFrame
{
    QString function; // the function's name; "<module>" or "<main>" for the program's own level
    int line = 0;     // line of the generated code
    NodePath path;    // the node of that line
    bool hasNode = false;
    qint64 id = 0; // identifies the frame while it lives
    QList<RunVariable> variables;
};

// A step: the node about to run, with the call stack at that point.
struct RunStep
{
    NodePath path;
    int line = 0;
    QList<RunFrame> stack;
    QString reason; // why the run paused: "step", "breakpoint", "pause", "entry"; empty in a trace
};

// A program that failed: it did not compile, it raised an error, or it could not be started.
struct RunError
{
    QString message;
    int line = 0; // 0 when the error names no line of the program
    NodePath path;
    bool hasNode = false;
};

// An error that names no line.
inline RunError runErrorText(QString message)
{
    RunError e;
    e.message = std::move(message);
    return e;
}

struct RunOptions
{
    // The program's standard input: a file, else Ostrel's own standard input when
    // `forwardInput` is set, else what the caller writes with Runner::writeInput.
    QString inputFile;
    bool forwardInput = false;
    // Report every step (as Runner::stepped) without pausing.
    bool traceAll = false;
    // Pause before the first step.
    bool stopOnEntry = false;
    QList<NodePath> breakpoints;
    // Output beyond this many bytes is cut with a note, and the program is stopped.
    qint64 outputLimit = 10 * 1024 * 1024;
};

} // namespace ostrel
