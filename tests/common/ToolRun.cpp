/*
 * Looks up external programs on the executable search path and runs them with a timeout,
 * collecting the exit status and both output streams.
 */
#include "ToolRun.h"

#include <QProcess>
#include <QStandardPaths>

namespace ostrel::test {

bool haveTool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

ToolResult runTool(const QString& program, const QStringList& args, int timeoutMs,
                   const QString& workingDirectory)
{
    QProcess p;
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(program, args);
    ToolResult r;
    // A program that never started also fails this wait, so status stays -1 and err names the
    // command line.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Killed, then waited on again so that the process has ended before the QProcess goes out
        // of scope.
        p.waitForFinished();
        r.err = "did not finish: " + program.toLocal8Bit() + ' ' + args.join(QLatin1Char(' ')).toLocal8Bit();
        return r;
    }
    // A crash counts as -1 rather than as an exit code.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace ostrel::test
