#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Shared by every test program: the fixture and example projects, small file helpers, and runs
// of the ostrel program.
namespace ostrel::test {

// One run of the ostrel program: exit status (-1 when it crashed or hung), standard output and
// standard error.
struct CliResult
{
    int status = -1;
    QByteArray out;
    QString err;
};

CliResult runOstrel(const QStringList& args);

QString fixturePath(const char* name);
QString examplePath(const char* name);
QByteArray readFile(const QString& path);
// Writes the bytes to `name` in `dir` and returns the file's path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

} // namespace ostrel::test
