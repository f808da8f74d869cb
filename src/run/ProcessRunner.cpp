/*
 * Runs a child process on behalf of a Runner subclass. makeFolder must come first, because
 * writeFile, folderPath and startProcess all use the temporary folder it creates. startProcess
 * sets up the process in one of two ways: a program's own output becomes output events, while a
 * tool's two output channels are merged into m_collected and its input comes from the null device.
 * When the process ends, onFinished reads what is still buffered and passes the exit code, the
 * crash flag and the collected bytes to processFinished, unless a stop was asked. Stop and
 * destruction kill the whole process group.
 */
#include "run/ProcessRunner.h"

#include <QFile>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace ostrel {

ProcessRunner::ProcessRunner(RunOptions options, QObject* parent) : Runner(std::move(options), parent) {}

ProcessRunner::~ProcessRunner()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // The derived runner is gone: the end of the process must not reach it.
        m_process->disconnect(this);
        killGroup();
        // Waits at most one second, so the killed child is collected before the QProcess is
        // destroyed with this object.
        m_process->waitForFinished(1000);
    }
}

// On failure the run has already reported the error and finished with status 1, so callers must
// return at once when this gives false.
bool ProcessRunner::makeFolder()
{
    m_dir = std::make_unique<QTemporaryDir>();
    if (m_dir->isValid())
        return true;
    reportError(runErrorText(QStringLiteral("Cannot make a temporary folder: %1").arg(m_dir->errorString())));
    reportFinished(1);
    return false;
}

bool ProcessRunner::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(folderPath(name));
    // Success needs all three steps: the file opens, every byte is written (a short write counts
    // as failure), and the flush succeeds.
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush())
        return true;
    reportError(runErrorText(QStringLiteral("Cannot write %1: %2").arg(f.fileName(), f.errorString())));
    reportFinished(1);
    return false;
}

void ProcessRunner::startProcess(const QString& program, const QStringList& arguments, bool isProgram)
{
    // The earlier process is cut off from this object before it is replaced, so its late finished
    // or error signals cannot reach the handlers meant for the new one; deleteLater lets a slot
    // still running on it return first.
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
    }
    m_process = new QProcess(this);
    m_isProgram = isProgram;
    // Collected output belongs to one process only.
    m_collected.clear();
    m_process->setWorkingDirectory(m_dir->path());
    // A group of its own: Stop signals the group, and so reaches every child the program made.
    m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
    if (isProgram) {
        // Input precedence: a file first, then Ostrel's own standard input; otherwise the write
        // channel stays open for writeInput.
        if (!options().inputFile.isEmpty())
            m_process->setStandardInputFile(options().inputFile);
        else if (options().forwardInput)
            m_process->setInputChannelMode(QProcess::ForwardedInputChannel);
        connect(m_process, &QProcess::readyReadStandardOutput, this,
                [this] { reportOutput(m_process->readAllStandardOutput(), false); });
        connect(m_process, &QProcess::readyReadStandardError, this,
                [this] { reportOutput(m_process->readAllStandardError(), true); });
    } else {
        // A tool's messages from both streams land in one collected buffer, and the tool reads no
        // input.
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardInputFile(QProcess::nullDevice());
        connect(m_process, &QProcess::readyReadStandardOutput, this,
                [this] { m_collected += m_process->readAllStandardOutput(); });
    }
    connect(m_process, &QProcess::finished, this, &ProcessRunner::onFinished);
    // A failed start that happens during a stop is not reported.
    connect(m_process, &QProcess::errorOccurred, this, [this, program](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart && !m_stopping)
            processFailedToStart(program);
    });
    m_process->start(program, arguments);
}

void ProcessRunner::processFailedToStart(const QString& program)
{
    reportError(runErrorText(QStringLiteral("Cannot start %1: %2").arg(program, m_process->errorString())));
    reportFinished(1);
}

qint64 ProcessRunner::processId() const
{
    return m_process ? m_process->processId() : 0;
}

// Reads what is still buffered first, since the last bytes may arrive without a readyRead before
// finished.
void ProcessRunner::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (m_isProgram) {
        reportOutput(m_process->readAllStandardOutput(), false);
        reportOutput(m_process->readAllStandardError(), true);
    } else {
        m_collected += m_process->readAllStandardOutput();
    }
    // A stopped run ends with status 1 whatever the exit code, and processFinished is not called.
    if (m_stopping) {
        reportFinished(1);
        return;
    }
    processFinished(exitCode, status == QProcess::CrashExit, m_collected);
}

void ProcessRunner::writeInput(const QByteArray& bytes)
{
    // Written while the process starts, the bytes wait in the channel.
    if (m_process && m_isProgram && m_process->state() != QProcess::NotRunning)
        m_process->write(bytes);
}

void ProcessRunner::closeInput()
{
    // Closing the write channel gives the program end of file on its standard input.
    if (m_process && m_isProgram)
        m_process->closeWriteChannel();
}

void ProcessRunner::killGroup()
{
    const qint64 pid = m_process ? m_process->processId() : 0;
    // The negative pid addresses the process group that the child made itself leader of in
    // startProcess. Pid 0 (no process yet) is skipped, because kill with 0 would signal Ostrel's
    // own group.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
}

void ProcessRunner::doStop()
{
    // Set first so that onFinished and the FailedToStart handler treat the end as a stop.
    m_stopping = true;
    // With nothing running no finished signal will come, so the run finishes here.
    if (!m_process || m_process->state() == QProcess::NotRunning) {
        reportFinished(1);
        return;
    }
    killGroup();
    // The kill is immediate; the wait only collects the process.
    m_process->waitForFinished(1000);
}

} // namespace ostrel
