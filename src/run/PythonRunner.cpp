/*
 * Runs generated Python code under the tracer. doStart writes the program, the tracer script and a
 * JSON config into the temporary folder, listens on a local socket there, and starts python3 with
 * those paths. The tracer connects back; onConnection takes the first connection, and readMessages
 * splits the stream into newline-ended JSON lines that handleMessage turns into stopped, step or
 * error reports. Commands travel the other way through send; pause and breakpoint changes also
 * raise SIGUSR1 so the running tracer reads them. The run finishes once the process has ended and
 * its last messages are read.
 */
#include "run/PythonRunner.h"

#include "run/PythonTracer.h"
#include "run/StepJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>

#include <csignal>
#include <sys/types.h>

namespace ostrel {

namespace {

// Each path becomes text such as "0/2/1", the form in which the tracer compares breakpoints with
// its line map.
QJsonArray pathsJson(const QList<NodePath>& paths)
{
    QJsonArray a;
    for (const NodePath& p : paths)
        a.append(nodePathText(p));
    return a;
}

} // namespace

PythonRunner::PythonRunner(std::string code, LineMap lineMap, RunOptions options, QObject* parent)
    : ProcessRunner(std::move(options), parent), m_code(std::move(code)), m_lineMap(std::move(lineMap))
{
}

PythonRunner::~PythonRunner() = default;

void PythonRunner::doStart()
{
    if (!makeFolder())
        return;
    QJsonObject lines;
    for (int line = 1; line <= m_lineMap.lineCount(); ++line) {
        if (const NodePath* path = m_lineMap.nodeAt(line))
            lines.insert(QString::number(line), nodePathText(*path));
    }
    QJsonObject config;
    config.insert(QStringLiteral("lines"), lines);
    config.insert(QStringLiteral("breakpoints"), pathsJson(options().breakpoints));
    config.insert(QStringLiteral("trace"), options().traceAll);
    config.insert(QStringLiteral("stopOnEntry"), options().stopOnEntry);
    // A failed write has already reported the error and finished the run.
    if (!writeFile(QStringLiteral("program.py"), QByteArray(m_code.data(), qsizetype(m_code.size()))) ||
        !writeFile(QStringLiteral("tracer.py"), QByteArray(pythonTracerSource())) ||
        !writeFile(QStringLiteral("config.json"), QJsonDocument(config).toJson(QJsonDocument::Compact)))
        return;

    m_server = new QLocalServer(this);
    const QString socketPath = folderPath(QStringLiteral("tracer.sock"));
    // The socket lies inside the run's temporary folder, so its path belongs to this run alone.
    if (!m_server->listen(socketPath)) {
        reportError(runErrorText(
            QStringLiteral("Cannot open the channel to the Python tracer: %1").arg(m_server->errorString())));
        reportFinished(1);
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &PythonRunner::onConnection);
    // -X utf8 makes python3 use UTF-8 whatever the locale. The arguments after tracer.py follow
    // the tracer's sys.argv order: socket, config, program.
    startProcess(QStringLiteral("python3"),
                 {QStringLiteral("-X"), QStringLiteral("utf8"), folderPath(QStringLiteral("tracer.py")),
                  socketPath, folderPath(QStringLiteral("config.json")),
                  folderPath(QStringLiteral("program.py"))},
                 true);
}

void PythonRunner::processFailedToStart(const QString&)
{
    reportError(runErrorText(
        QStringLiteral("Cannot start python3: it is not installed (install the Debian package python3).")));
    reportFinished(1);
}

void PythonRunner::onConnection()
{
    // Only one tracer connection is used; later ones stay pending.
    if (m_socket || !m_server->hasPendingConnections())
        return;
    m_socket = m_server->nextPendingConnection();
    connect(m_socket, &QLocalSocket::readyRead, this, &PythonRunner::readMessages);
    connect(m_socket, &QLocalSocket::disconnected, this, [this] {
        readMessages();
        finishWhenDone();
    });
    // Bytes may already have arrived with the connection.
    readMessages();
    // What was asked between the start and the connection.
    if (m_breakpointsPending)
        doBreakpoints();
    if (m_pausePending)
        doPause();
}

void PythonRunner::readMessages()
{
    if (!m_socket)
        return;
    m_buffer += m_socket->readAll();
    qsizetype start = 0;
    // Each complete line is handled, and a trailing partial line stays in m_buffer for the next
    // read. For "a\nb\nc" the loop handles a and b and keeps c.
    for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n', start)) {
        handleMessage(m_buffer.mid(start, end - start));
        start = end + 1;
    }
    m_buffer.remove(0, start);
}

void PythonRunner::handleMessage(const QByteArray& line)
{
    // A line that is not a JSON object gives an empty event and is ignored. Other events, such as
    // exited, are ignored as well: the end of the run comes from the process.
    const QJsonObject m = QJsonDocument::fromJson(line).object();
    const QString event = m.value(QStringLiteral("event")).toString();
    if (event == QLatin1String("stopped")) {
        reportStopped(stepFromJson(m));
    } else if (event == QLatin1String("step")) {
        reportStep(stepFromJson(m));
    } else if (event == QLatin1String("error")) {
        // The error is only stored here; finishWhenDone reports it after the process ends.
        m_hasError = true;
        m_error.message = m.value(QStringLiteral("message")).toString();
        m_error.line = m.value(QStringLiteral("line")).toInt();
        m_error.hasNode = parsePathValue(m.value(QStringLiteral("path")), m_error.path);
    }
}

void PythonRunner::send(const QByteArray& json)
{
    // Without a connection the message is dropped; doPause and doBreakpoints mark it as pending
    // instead.
    if (m_socket && m_socket->state() == QLocalSocket::ConnectedState) {
        m_socket->write(json + '\n');
        m_socket->flush();
    }
}

void PythonRunner::signalTracer()
{
    // Signals only once connected. The tracer installs its SIGUSR1 handler before it connects, so
    // an earlier signal would meet the default action, which ends the process.
    if (const qint64 pid = processId(); pid > 0 && m_socket)
        ::kill(pid_t(pid), SIGUSR1);
}

void PythonRunner::doCommand(Command command)
{
    // Indexed by the Command value, so this order must follow the order of Command.
    static const char* const names[] = {"continue", "stepIn", "next", "stepOut"};
    send(QByteArray(R"({"cmd":")") + names[int(command)] + "\"}");
}

void PythonRunner::doPause()
{
    // Without a connection the pause is remembered, and onConnection repeats it; until then the
    // send does nothing.
    m_pausePending = !m_socket;
    send(QByteArrayLiteral(R"({"cmd":"pause"})"));
    signalTracer();
}

void PythonRunner::doBreakpoints()
{
    m_breakpointsPending = !m_socket;
    QJsonObject m;
    m.insert(QStringLiteral("cmd"), QStringLiteral("breakpoints"));
    m.insert(QStringLiteral("paths"), pathsJson(options().breakpoints));
    send(QJsonDocument(m).toJson(QJsonDocument::Compact));
    // While paused, the tracer waits in its command loop and takes the list from there, so the
    // signal is needed only while it runs.
    if (state() == RunState::Running)
        signalTracer();
}

void PythonRunner::processFinished(int exitStatus, bool crashed, const QByteArray&)
{
    m_processDone = true;
    // A crash counts as status 1.
    m_exitStatus = crashed ? 1 : exitStatus;
    // The tracer's last messages may still wait in the socket.
    if (!m_socket && m_server && m_server->hasPendingConnections())
        onConnection();
    if (m_socket) {
        // Gives the tracer's last lines up to 100 ms to arrive before the run finishes.
        m_socket->waitForReadyRead(100);
        readMessages();
    }
    finishWhenDone();
}

void PythonRunner::finishWhenDone()
{
    // This is called both when the socket disconnects and when the process ends; only the process
    // end may finish the run.
    if (!m_processDone)
        return;
    // The flag is cleared so the stored error is reported once, even if this runs twice.
    if (m_hasError) {
        m_hasError = false;
        reportError(m_error);
    }
    reportFinished(m_exitStatus);
}

} // namespace ostrel
