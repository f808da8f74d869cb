#include "app/CommandLine.h"

#include "app/CliCommands.h"
#include "app/CliSupport.h"
#include "ui/WindowMain.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <new>

namespace ostrel {

namespace {

const char kUsage[] =
    "Usage: ostrel [FILE]\n"
    "       ostrel generate FILE [--language NAME] [--settings INI] [-o OUT]\n"
    "       ostrel export FILE -o OUT [--format svg|bmp|png|docx|vsdx|pdf|mermaid|plantuml] [--paper P]\n"
    "                     [--full-size] [--zoom Z] [--root PATH|FUNCTION] [--settings INI]\n"
    "       ostrel export FILE --each-function -o DIR --format F [--zoom Z] [--settings INI]\n"
    "       ostrel layout FILE [-o OUT] [--full-size] [--zoom Z] [--root PATH|FUNCTION] [--settings INI]\n"
    "       ostrel import SOURCE [--language NAME] [-o OUT.xml]\n"
    "       ostrel run FILE [--language NAME] [--input IN] [--trace OUT.jsonl] [--break PATH]...\n"
    "\n"
    "Ostrel turns a tree of structured statements into a flowchart and source code.\n"
    "\n"
    "Commands:\n"
    "  (none)     open the window, with the project FILE when one is given\n"
    "  generate   write the source code of the project FILE (CR LF line breaks; LF for Python)\n"
    "  export     draw the chart of FILE into OUT as SVG, BMP, PNG, Word (.docx), Visio (.vsdx), PDF,\n"
    "             Mermaid (.mmd) or PlantUML (.puml)\n"
    "  layout     write FILE with the chart positions (X, Y, W, H, E) of a fresh layout\n"
    "  import     read the source code SOURCE (- for standard input) as a statement tree and write\n"
    "             it as a project; the language comes from the extension (.java; .c .h .cpp .cc .cxx\n"
    "             .hpp; .cs; .js .mjs .cjs; .pas .dpr .pp .lpr; .py .pyw) or from --language\n"
    "  run        run the project FILE: its output goes to standard output and its exit status\n"
    "             becomes ours; Python runs with python3, JavaScript in Ostrel, C/Cpp, Java, CSharp\n"
    "             and Delphi with g++, javac and java, mcs and mono, fpc\n"
    "\n"
    "Options:\n"
    "  --language NAME  Java, C/Cpp, CSharp, Delphi, JavaScript or Python (default: the file's\n"
    "                   Language, else C/Cpp); short forms such as cpp, cs, pascal, js and py work too\n"
    "  --settings INI   read chart settings and code options from INI instead of Options.ini\n"
    "  -o, --output OUT write to OUT instead of standard output\n"
    "  --format F       export format; by default taken from OUT's extension\n"
    "  --paper P        PDF only: fit the chart on one A3, A4, A5, Letter, Legal or Tabloid page\n"
    "                   (default: a page of the chart's own size)\n"
    "  --full-size      png, bmp, svg and layout: the whole chart at exactly the zoom asked, however\n"
    "                   large (by default a chart is shrunk to fit 4000 by 8000 pixels)\n"
    "  --zoom Z         chart zoom factor (default 1)\n"
    "  --root PATH      chart root as child indexes from Root, such as 0/1 (default: Root), or the\n"
    "                   caption or name of a function, such as merge_sort (the first that matches)\n"
    "  --each-function  export: one file a function into the folder DIR, named after its caption\n"
    "  --input IN       run: the program reads IN instead of standard input\n"
    "  --trace OUT      run: one JSON object a step (node path, caption, line, changed variables)\n"
    "  --break PATH     run: report the variables each time the node PATH is reached (repeatable)\n"
    "  -h, --help       show this help and exit\n"
    "  -V, --version    show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when an input or output fails, 2 for a usage error.\n";

// Headless runs keep standard error for Ostrel's own messages: Qt's notes about the platform
// (a missing runtime folder and the like) are dropped unless OSTREL_DEBUG is set.
void quietMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg || qEnvironmentVariableIsSet("OSTREL_DEBUG")) {
        const QByteArray text = message.toLocal8Bit() + '\n';
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    }
}

// Writes the text to standard output; false, after saying so on standard error, when it could
// not be written all (a closed pipe, a full disk): a script must not take a lost help text or
// version for one it got.
bool printToStdout(const char* text)
{
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        printError(QStringLiteral("ostrel: Cannot write to standard output."));
        return false;
    }
    return true;
}

int printUsage()
{
    return printToStdout(kUsage) ? ExitSuccess : ExitFailure;
}

} // namespace

int runCommandLine(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // No command, or a project file alone: the window.
    if (args.isEmpty())
        return runWindow(argc, argv, QString());
    const auto isCommand = [](const QString& name) {
        for (const CliCommand& c : cliCommands()) {
            if (name == QLatin1String(c.name))
                return true;
        }
        return name == QLatin1String("help");
    };
    if (args.size() == 1 && !args.first().startsWith(QLatin1Char('-')) && !isCommand(args.first()))
        return runWindow(argc, argv, args.first());
    const QString command = args.takeFirst();
    if (command == QLatin1String("-h") || command == QLatin1String("--help") ||
        command == QLatin1String("help")) {
        return printUsage();
    }
    if (command == QLatin1String("-V") || command == QLatin1String("--version"))
        return printToStdout("ostrel " OSTREL_VERSION "\n") ? ExitSuccess : ExitFailure;
    if (args.contains(QLatin1String("-h")) || args.contains(QLatin1String("--help")))
        return printUsage();

    // Charts need fonts and images, so the subcommands run a GUI application, but they never
    // show a window: the offscreen platform serves them everywhere, also where DISPLAY names a
    // display that cannot be reached (an old ssh session, a CI runner), which would otherwise
    // abort the program. An explicit QT_QPA_PLATFORM still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessageHandler);
    QCoreApplication::setApplicationName(QStringLiteral("Ostrel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrel"));
    QGuiApplication app(argc, argv);

    for (const CliCommand& c : cliCommands()) {
        if (command != QLatin1String(c.name))
            continue;
        // A project too large for the machine ends with a message and exit status 1, like any
        // other input that fails; what was being written is dropped on the way out (a file is
        // replaced only by a complete one).
        try {
            return c.run(args);
        } catch (const std::bad_alloc&) {
            QString output;
            for (qsizetype i = 0; i < args.size(); ++i) {
                if ((args[i] == QLatin1String("-o") || args[i] == QLatin1String("--output")) &&
                    i + 1 < args.size())
                    output = args[i + 1];
                else if (args[i].startsWith(QLatin1String("--output=")))
                    output = args[i].mid(9);
            }
            const QString input =
                args.isEmpty() || args.first().startsWith(QLatin1Char('-')) ? QString() : args.first();
            if (!output.isEmpty() && output != QLatin1String("-"))
                printError(QStringLiteral("Cannot write %1: not enough memory").arg(output));
            else
                printError(QStringLiteral("%1: not enough memory").arg(input.isEmpty() ? command : input));
            return ExitFailure;
        }
    }
    if (command.startsWith(QLatin1Char('-')))
        return usageError(QString(), QStringLiteral("unknown option '%1'").arg(command));
    return usageError(QString(), QStringLiteral("unknown command '%1'").arg(command));
}

} // namespace ostrel
