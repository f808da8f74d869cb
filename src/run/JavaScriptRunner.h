#pragma once

#include "codegen/LineMap.h"
#include "run/JavaScriptPlan.h"
#include "run/Runner.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>

class QJSEngine;

namespace ostrel {

class JavaScriptHost;

// Runs JavaScript in QJSEngine on a worker thread. The code is instrumented at each node (see
// JavaScriptPlan): a call on the node's first line, so that line numbers stay those of the
// generated code, pauses there when a step command, a breakpoint or a pause asks for it, with the
// values of the variables in scope.
// console.log, document.write and alert reach the output, prompt and readline the input.
class JavaScriptRunner : public Runner
{
    Q_OBJECT

public:
    JavaScriptRunner(std::string code, LineMap lineMap, JavaScriptPlan plan, RunOptions options,
                     QObject* parent = nullptr);
    ~JavaScriptRunner() override;

    void writeInput(const QByteArray& bytes) override;
    void closeInput() override;

    // The program as the engine runs it: the step calls, one per node, in front of their lines.
    static QString instrumented(const std::string& code, const JavaScriptPlan& plan);
    // The generated code as it stands, without its script element: what an engine runs plainly.
    static QString scriptText(const std::string& code);

protected:
    void doStart() override;
    void doCommand(Command command) override;
    void doPause() override;
    void doStop() override;
    void doBreakpoints() override;

private:
    friend class JavaScriptHost;
    void work(); // the worker thread's body

    std::string m_code;
    LineMap m_lineMap;
    JavaScriptPlan m_plan;
    QThread* m_thread = nullptr;

    // Shared with the worker thread, under m_mutex.
    QMutex m_mutex;
    QWaitCondition m_wake;
    QJSEngine* m_engine = nullptr;
    int m_command = -1; // the command that ends a pause
    bool m_stopRequested = false;
    QByteArray m_input;
    bool m_inputClosed = false;
    std::atomic<int> m_poll{-1}; // a mode change for the running program, -1 for none
    std::atomic<bool> m_breakpointsChanged{false};
    QList<NodePath> m_breakpoints;
};

} // namespace ostrel
