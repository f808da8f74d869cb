/*
 * Starts the ostrel program at the OSTREL_CLI path and collects its exit status and output. It
 * also builds paths under the fixture and example directories and reads and writes whole files for
 * the tests.
 */
#include "CliTestSupport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace ostrel::test {

CliResult runOstrel(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(OSTREL_CLI), args);
    CliResult r;
    // A run gets two minutes at most. A hung run is killed and reaped, recorded as a failure, and
    // returned with status -1 and no output.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "did not finish: ostrel " << args.join(QLatin1Char(' ')).toStdString();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QString fixturePath(const char* name)
{
    return QStringLiteral(OSTREL_FIXTURES "/") + QLatin1String(name);
}

QString examplePath(const char* name)
{
    return QStringLiteral(OSTREL_EXAMPLES "/") + QLatin1String(name);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, the same result as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
    return path;
}

} // namespace ostrel::test
