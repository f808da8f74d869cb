#pragma once

#include "codegen/LineMap.h"
#include "run/ProcessRunner.h"

#include <string>

namespace ostrel {

// Compiles C/Cpp (g++), Java (javac), CSharp (mcs) or Delphi (fpc) code in a temporary folder and
// runs the program it makes (java, mono or the program itself), without steps. The first error
// the compiler names is reported at the node that wrote its line; a compiler or runtime that is
// not installed is reported with the Debian package that brings it.
class CompiledRunner : public ProcessRunner
{
    Q_OBJECT

public:
    CompiledRunner(QString language, std::string code, LineMap lineMap, RunOptions options,
                   QObject* parent = nullptr);

    bool canStep() const override { return false; }

    // The first error in a compiler's output: its line in the source and its message; line 0
    // when no error names a line.
    static RunError firstCompilerError(const QString& output);

protected:
    void doStart() override;
    void doCommand(Command) override {}
    void doPause() override {}
    void doBreakpoints() override {}
    void processFinished(int exitStatus, bool crashed, const QByteArray& collected) override;
    void processFailedToStart(const QString& program) override;

private:
    QString m_language;
    std::string m_code;
    LineMap m_lineMap;
    bool m_compiling = false;
    QString m_runProgram;
    QStringList m_runArguments;
};

} // namespace ostrel
