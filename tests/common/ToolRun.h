#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs of the other programs that check an output: python3, plantuml, node.
namespace ostrel::test {

struct ToolResult
{
    int status = -1; // -1 when the program could not start, crashed or hung
    QByteArray out;
    QByteArray err;
};

bool haveTool(const QString& program);
ToolResult runTool(const QString& program, const QStringList& args, int timeoutMs = 120000,
                   const QString& workingDirectory = QString());

} // namespace ostrel::test
