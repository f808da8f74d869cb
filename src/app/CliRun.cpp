/*
 * Implements the "run" subcommand: it checks the options, loads the settings and the project,
 * picks a language, builds a Runner and drives it in a local event loop until the runner reports
 * that it terminated. Runner signals send program output to standard output or standard error,
 * each step to a TraceWriter that appends one JSON line to the trace file, and each breakpoint
 * stop either to the trace or to a report on standard error, after which the runner is resumed at
 * once. A failure signal makes the result ExitFailure; otherwise the program's own exit status is
 * returned.
 */
#include "app/CliCommands.h"
#include "app/CliSupport.h"
#include "codegen/Languages.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"
#include "run/RunEngine.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace ostrel {

namespace {

QString captionAt(pugi::xml_node root, const NodePath& path)
{
    return attrQString(nodeAtPath(root, path), "Caption");
}

// Writes one JSON object a step: the node, its caption, the line, the function and the
// variables of the innermost frame that changed since that frame's last step.
class TraceWriter
{
public:
    TraceWriter(QFile* file, pugi::xml_node root) : m_file(file), m_root(root) {}

    void write(const RunStep& step, bool breakpoint)
    {
        QJsonObject o;
        // Pre-increment, so step numbers start at 1; breakpoint records share the same counter as
        // ordinary steps.
        o.insert(QStringLiteral("step"), ++m_count);
        o.insert(QStringLiteral("path"), nodePathText(step.path));
        o.insert(QStringLiteral("caption"), captionAt(m_root, step.path));
        o.insert(QStringLiteral("line"), step.line);
        QJsonArray changed;
        if (!step.stack.isEmpty()) {
            // The first frame of the stack is taken as the innermost one.
            const RunFrame& top = step.stack.first();
            o.insert(QStringLiteral("function"), top.function);
            o.insert(QStringLiteral("depth"), step.stack.size());
            // Values are remembered per frame id, so a fresh call with a new id reports all its
            // variables on its first step. operator[] creates the empty map on first sight.
            QHash<QString, QString>& seen = m_values[top.id];
            for (const RunVariable& v : top.variables) {
                // Value and type are joined with a NUL so that a change in either counts and the
                // boundary stays distinct: value "ab" with type "c" differs from value "a" with
                // type "bc".
                const QString key = v.value + QLatin1Char('\0') + v.type;
                auto it = seen.find(v.name);
                // Unchanged since this frame's previous step, so it is skipped; a name seen for
                // the first time is always reported.
                if (it != seen.end() && *it == key)
                    continue;
                seen.insert(v.name, key);
                changed.append(QJsonObject{{QStringLiteral("name"), v.name},
                                           {QStringLiteral("value"), v.value},
                                           {QStringLiteral("type"), v.type}});
            }
        }
        // "changed" is always present, possibly as an empty array; with an empty stack the
        // "function" and "depth" keys are absent.
        o.insert(QStringLiteral("changed"), changed);
        if (breakpoint)
            o.insert(QStringLiteral("breakpoint"), true);
        // Compact JSON followed by a newline keeps exactly one object on each line.
        m_file->write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    }

private:
    QFile* m_file;
    pugi::xml_node m_root;
    int m_count = 0;
    QHash<qint64, QHash<QString, QString>> m_values; // frame id -> name -> value and type
};

void writeStream(std::FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Flushing after every chunk keeps program output and Ostrel's own messages in the order they
    // arrived.
    std::fflush(stream);
}

// A breakpoint in a run without a trace file: the node and every frame's variables on standard
// error.
void printBreakpoint(const RunStep& step, pugi::xml_node root)
{
    QString text = QStringLiteral("Breakpoint at node %1 \"%2\", line %3\n")
                       .arg(nodePathText(step.path), captionAt(root, step.path))
                       .arg(step.line);
    // Every frame gets its own line, in stack order, with all its variables rather than only the
    // changed ones.
    for (const RunFrame& f : step.stack) {
        text += QStringLiteral("  in %1:").arg(f.function);
        for (const RunVariable& v : f.variables)
            text += QStringLiteral(" %1 = %2 (%3);").arg(v.name, v.value, v.type);
        text += QLatin1Char('\n');
    }
    writeStream(stderr, text.toUtf8());
}

} // namespace

int runRun(const QStringList& rawArgs)
{
    const QString cmd = QStringLiteral("run");
    // All five options take a value; "run" has no flags.
    const CliArguments args = parseCliArguments(rawArgs, {QStringLiteral("language"),
                                                          QStringLiteral("settings"), QStringLiteral("input"),
                                                          QStringLiteral("trace"), QStringLiteral("break")});
    if (!args.error.isEmpty())
        return usageError(cmd, args.error);
    if (args.positional.size() != 1)
        return usageError(cmd, args.positional.isEmpty() ? QStringLiteral("missing project FILE")
                                                         : QStringLiteral("too many arguments"));
    const QString file = args.positional.first();

    const LanguageItem* language = nullptr;
    if (!languageOption(args, cmd, language))
        return ExitUsage;
    RunOptions options;
    // Every --break value must parse as a path before anything is loaded; whether the node exists
    // is checked once the project is loaded.
    for (const QString& text : args.repeated.value(QStringLiteral("break"))) {
        NodePath path;
        if (!parseNodePath(text, path))
            return usageError(cmd, QStringLiteral("'%1' is not a node path such as 0/1").arg(text));
        options.breakpoints.append(path);
    }
    // With --input the file must be a readable regular file; without it the program reads this
    // process's standard input.
    if (auto input = args.option(QStringLiteral("input"))) {
        if (!QFileInfo(*input).isFile() || !QFileInfo(*input).isReadable()) {
            printError(QStringLiteral("Cannot read %1: no such readable file").arg(*input));
            return ExitFailure;
        }
        options.inputFile = *input;
    } else {
        options.forwardInput = true;
    }
    const QString tracePath = args.option(QStringLiteral("trace")).value_or(QString());
    // An empty trace path is never refused, so running without --trace passes here.
    if (refuseOutputOverInput(tracePath, file))
        return ExitFailure;

    TVornConfig settings;
    if (!loadSettings(args, settings))
        return ExitFailure;
    ProjectDocument document;
    if (!loadProject(document, file))
        return ExitFailure;
    // Language precedence: --language, then the project's Language attribute, then the default
    // entry.
    if (!language)
        language = findLanguageByText(attrQString(document.root(), "Language"));
    if (!language)
        language = &languageItems()[DefaultLanguageIndex];
    for (const NodePath& path : options.breakpoints) {
        if (!nodeAtPath(document.root(), path)) {
            printError(
                QStringLiteral("%1: there is no node %2 for a breakpoint").arg(file, nodePathText(path)));
            return ExitFailure;
        }
    }

    // The QFile is made even for an empty path, but it is opened only when a path is given, so
    // isOpen() later tells whether tracing is on.
    QFile traceFile(tracePath);
    if (!tracePath.isEmpty()) {
        if (!traceFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            printError(QStringLiteral("Cannot write %1: %2").arg(tracePath, traceFile.errorString()));
            return ExitFailure;
        }
        options.traceAll = true;
    }

    TCodeGenOptions codeOptions;
    codeOptions.AddCaption = settings.AddCaption;
    codeOptions.AddComment = settings.AddComment;
    codeOptions.Indent = settings.Indent;
    QString error;
    std::unique_ptr<Runner> runner = createRunner(document.root(), *language, codeOptions, options, error);
    if (!runner) {
        printError(QStringLiteral("%1: %2").arg(file, error));
        return ExitFailure;
    }

    // This is only a warning; the run still goes ahead.
    if (!runner->canStep() && (options.traceAll || !options.breakpoints.isEmpty())) {
        printError(QStringLiteral(
                       "ostrel run: %1 programs run without steps; --trace and --break do nothing for them")
                       .arg(QLatin1String(language->text)));
    }
    TraceWriter trace(&traceFile, document.root());
    QEventLoop loop;
    int status = 0;
    bool failedRun = false;
    QObject::connect(runner.get(), &Runner::output, [](const QByteArray& text, bool isError) {
        writeStream(isError ? stderr : stdout, text);
    });
    QObject::connect(runner.get(), &Runner::stepped, [&](const RunStep& step) { trace.write(step, false); });
    // A breakpoint stop becomes a trace record when a trace file is open, else a report on
    // standard error; the runner is resumed immediately, so it never waits for the user.
    QObject::connect(runner.get(), &Runner::stopped, [&](const RunStep& step) {
        if (traceFile.isOpen())
            trace.write(step, true);
        else
            printBreakpoint(step, document.root());
        runner->resume();
    });
    QObject::connect(runner.get(), &Runner::failed, [&](const RunError& e) {
        failedRun = true;
        QString where = file;
        // An empty node path is shown as "Root".
        if (e.hasNode) {
            where += QStringLiteral(": node %1 \"%2\"")
                         .arg(e.path.empty() ? QStringLiteral("Root") : nodePathText(e.path),
                              captionAt(document.root(), e.path));
        }
        // The line is given only when it is positive.
        if (e.line > 0)
            where += QStringLiteral(", line %1").arg(e.line);
        printError(QStringLiteral("%1: %2").arg(where, e.message));
    });
    QObject::connect(runner.get(), &Runner::terminated, [&](int exitStatus) {
        status = exitStatus;
        loop.quit();
    });
    runner->start();
    // If start() already finished the run, terminated fired before exec(), and a quit() issued
    // before exec() is lost, so entering the loop would never return.
    if (runner->state() != RunState::Finished)
        loop.exec();
    // Buffered trace writes may fail only at this flush, so it is checked before returning
    // success.
    if (traceFile.isOpen() && !traceFile.flush()) {
        printError(QStringLiteral("Cannot write %1: %2").arg(tracePath, traceFile.errorString()));
        return ExitFailure;
    }
    // A reported failure overrides the program's own exit status.
    return failedRun ? ExitFailure : status;
}

} // namespace ostrel
