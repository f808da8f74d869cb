/*
 * Runs a program in a compiled language as two processes in turn. doStart writes the source and
 * starts the compiler, and processFinished starts the built program once the compile succeeds.
 * m_compiling tells the two finishes apart, so it must be set before the compiler starts. A failed
 * compile is reduced by firstCompilerError to one message and source line, and m_lineMap turns
 * that line into a node path. A tool that cannot start is reported with the Debian package that
 * provides it.
 */
#include "run/CompiledRunner.h"

#include <QRegularExpression>

namespace ostrel {

namespace {

// The Debian package that brings each tool.
QString packageOf(const QString& program)
{
    static const QHash<QString, QString> packages = {
        {QStringLiteral("g++"), QStringLiteral("g++")},
        {QStringLiteral("javac"), QStringLiteral("default-jdk-headless")},
        {QStringLiteral("java"), QStringLiteral("default-jdk-headless")},
        {QStringLiteral("mcs"), QStringLiteral("mono-mcs")},
        {QStringLiteral("mono"), QStringLiteral("mono-runtime")},
        {QStringLiteral("fpc"), QStringLiteral("fpc")},
    };
    // A tool not in the table gives its own name as the package.
    return packages.value(program, program);
}

} // namespace

CompiledRunner::CompiledRunner(QString language, std::string code, LineMap lineMap, RunOptions options,
                               QObject* parent)
    : ProcessRunner(std::move(options), parent), m_language(std::move(language)), m_code(std::move(code)),
      m_lineMap(std::move(lineMap))
{
}

RunError CompiledRunner::firstCompilerError(const QString& output)
{
    // gcc "f.cpp:12:5: error: ...", javac "F.java:12: error: ...", mcs "f.cs(12,5): error CS...",
    // fpc "f.pas(12,5) Error: ..." (or "Fatal:").
    static const QRegularExpression located(
        QStringLiteral(
            R"(^\S*?\.(?:cpp|java|cs|pas)(?::(\d+)(?::\d+)?:|\((\d+),\d+\):?)\s*((?:fatal )?(?:error|Error|Fatal)\b.*)$)"),
        QRegularExpression::MultilineOption);
    RunError error;
    const QRegularExpressionMatch m = located.match(output);
    if (m.hasMatch()) {
        error.line = (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toInt();
        error.message = m.captured(3).trimmed();
        return error;
    }
    // Without a located error, the last non-blank line of the output becomes the message and
    // error.line keeps the value RunError gives it; blank output gives a fixed message.
    const QStringList lines = output.trimmed().split(QLatin1Char('\n'));
    error.message = lines.isEmpty() || output.trimmed().isEmpty() ? QStringLiteral("The compiler failed.")
                                                                  : lines.last().trimmed();
    return error;
}

void CompiledRunner::doStart()
{
    if (!makeFolder())
        return;
    const QByteArray code(m_code.data(), qsizetype(m_code.size()));
    QString source;
    QString compiler;
    QStringList arguments;
    // The language name picks the compiler and the run command; any name other than Java, CSharp
    // and Delphi is compiled as C++ with g++.
    if (m_language == QLatin1String("Java")) {
        // javac wants a public class in a file of its name.
        static const QRegularExpression publicClass(
            QStringLiteral(R"(\bpublic\s+(?:final\s+|abstract\s+)*class\s+(\w+))"));
        static const QRegularExpression anyClass(QStringLiteral(R"(\bclass\s+(\w+))"));
        const QString text = QString::fromUtf8(code);
        // The first public class names both the file and the class java runs. Failing that, the
        // first class of any kind is used, and with no class at all "Main". Example: "public final
        // class Foo" gives Foo.java, run as java -cp <folder> Foo.
        QRegularExpressionMatch m = publicClass.match(text);
        if (!m.hasMatch())
            m = anyClass.match(text);
        const QString name = m.hasMatch() ? m.captured(1) : QStringLiteral("Main");
        source = name + QStringLiteral(".java");
        compiler = QStringLiteral("javac");
        arguments = {QStringLiteral("-nowarn"), QStringLiteral("-encoding"), QStringLiteral("UTF-8"), source};
        m_runProgram = QStringLiteral("java");
        m_runArguments = {QStringLiteral("-cp"), folderPath(QString()), name};
    } else if (m_language == QLatin1String("CSharp")) {
        source = QStringLiteral("program.cs");
        compiler = QStringLiteral("mcs");
        arguments = {QStringLiteral("-nowarn:0168,0219"), QStringLiteral("-out:program.exe"), source};
        m_runProgram = QStringLiteral("mono");
        m_runArguments = {folderPath(QStringLiteral("program.exe"))};
    } else if (m_language == QLatin1String("Delphi")) {
        source = QStringLiteral("program.pas");
        compiler = QStringLiteral("fpc");
        arguments = {QStringLiteral("-Mdelphi"), QStringLiteral("-v0e"), QStringLiteral("-oprogram"), source};
        m_runProgram = folderPath(QStringLiteral("program"));
    } else {
        source = QStringLiteral("program.cpp");
        compiler = QStringLiteral("g++");
        arguments = {QStringLiteral("-w"), QStringLiteral("-o"), QStringLiteral("program"), source};
        m_runProgram = folderPath(QStringLiteral("program"));
    }
    // If the folder or the source file cannot be made, doStart returns without starting any
    // process.
    if (!writeFile(source, code))
        return;
    // Set before startProcess, so that this process's finish is handled as the compiler's.
    m_compiling = true;
    startProcess(compiler, arguments, false);
}

void CompiledRunner::processFailedToStart(const QString& program)
{
    // `program` is whichever command failed to start, the compiler or the run command. For C++ and
    // Delphi the run command is the built program's path, which packageOf gives back unchanged.
    reportError(runErrorText(
        QStringLiteral("Cannot run %1 programs: %2 is not installed (install the Debian package %3).")
            .arg(m_language, program, packageOf(program))));
    reportFinished(1);
}

void CompiledRunner::processFinished(int exitStatus, bool crashed, const QByteArray& collected)
{
    if (!m_compiling) {
        // In the run phase the program's own exit status is passed on, and a crash or kill counts
        // as status 1.
        if (crashed)
            reportError(
                runErrorText(QStringLiteral("The program ended abnormally (it crashed or was killed).")));
        reportFinished(crashed ? 1 : exitStatus);
        return;
    }
    // Cleared first, so the next finish, which is the built program's, takes the run branch above.
    m_compiling = false;
    if (crashed || exitStatus != 0) {
        RunError error = firstCompilerError(QString::fromLocal8Bit(collected));
        // nodeAt gives null when the line maps to no node, and the error is then reported without
        // a node path.
        if (const NodePath* p = m_lineMap.nodeAt(error.line)) {
            error.path = *p;
            error.hasNode = true;
        }
        error.message = QStringLiteral("Compiling failed: %1").arg(error.message);
        reportError(error);
        reportFinished(1);
        return;
    }
    // Only a clean compile reaches this call, which starts the run command doStart built.
    startProcess(m_runProgram, m_runArguments, true);
}

} // namespace ostrel
