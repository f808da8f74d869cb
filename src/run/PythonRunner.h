#pragma once

#include "codegen/LineMap.h"
#include "run/ProcessRunner.h"

#include <string>

class QLocalServer;
class QLocalSocket;

namespace ostrel {

// Runs Python code with the system's python3 under the tracer Ostrel ships (see PythonTracer.h).
// The program's standard input and output stay its own; the tracer reports steps and takes
// commands over a Unix socket of its own, one JSON object a line.
class PythonRunner : public ProcessRunner
{
    Q_OBJECT

public:
    PythonRunner(std::string code, LineMap lineMap, RunOptions options, QObject* parent = nullptr);
    ~PythonRunner() override;

protected:
    void doStart() override;
    void doCommand(Command command) override;
    void doPause() override;
    void doBreakpoints() override;
    void processFinished(int exitStatus, bool crashed, const QByteArray& collected) override;
    void processFailedToStart(const QString& program) override;

private:
    void onConnection();
    void readMessages();
    void handleMessage(const QByteArray& line);
    void send(const QByteArray& json);
    void signalTracer();
    void finishWhenDone();

    std::string m_code;
    LineMap m_lineMap;
    QLocalServer* m_server = nullptr;
    QLocalSocket* m_socket = nullptr;
    QByteArray m_buffer;
    bool m_processDone = false;
    bool m_pausePending = false;
    bool m_breakpointsPending = false;
    int m_exitStatus = 0;
    bool m_hasError = false;
    RunError m_error;
};

} // namespace ostrel
