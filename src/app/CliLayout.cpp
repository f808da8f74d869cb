#include "app/CliChart.h"
#include "app/CliCommands.h"
#include "chart/ChartSync.h"
#include "model/ProjectFunctions.h"
#include "model/XmlAttributes.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// "--root 'x' ..." with the functions a caption may name, for the messages about a root that
// is not there.
QString rootError(const QString& value, const QString& what, pugi::xml_node root)
{
    QStringList functions = functionCaptions(root);
    QString list;
    if (functions.isEmpty()) {
        list = QStringLiteral("the project has no functions");
    } else {
        const qsizetype shown = std::min<qsizetype>(functions.size(), 30);
        list = QStringLiteral("the functions are: ") + functions.mid(0, shown).join(QStringLiteral(", "));
        if (functions.size() > shown)
            list += QStringLiteral(" and %1 more").arg(functions.size() - shown);
    }
    return QStringLiteral("--root '%1' %2; %3").arg(value, what, list);
}

// The chart root named by a path of child indexes from `Root`, such as "0/1" (an empty path is
// `Root` itself), or by the caption or name of a function, such as "merge_sort": the first one.
std::optional<pugi::xml_node> chartRootAt(pugi::xml_node root, const QString& path, QString& error)
{
    pugi::xml_node node = root;
    if (path.isEmpty())
        return node;
    const QStringList parts = path.split(QLatin1Char('/'));
    const bool indexes = std::all_of(parts.begin(), parts.end(), [](const QString& part) {
        return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
    });
    if (!indexes) {
        if (const pugi::xml_node function = functionNamed(root, path))
            return function;
        error = rootError(path, QStringLiteral("is not a path of child indexes such as 0/1, nor a function"),
                          root);
        return std::nullopt;
    }
    QString reached = QStringLiteral("Root");
    for (const QString& part : parts) {
        bool ok = false;
        const int index = part.toInt(&ok);
        pugi::xml_node child = ok ? childAt(node, index) : pugi::xml_node();
        if (!child) {
            const int count = childCount(node);
            error = QStringLiteral("--root '%1' does not exist: %2 has %3 %4")
                        .arg(path, reached)
                        .arg(count)
                        .arg(count == 1 ? QStringLiteral("child") : QStringLiteral("children"));
            return std::nullopt;
        }
        node = child;
        reached += QLatin1Char('/') + part;
    }
    return node;
}

} // namespace

int openChartProject(const QString& command, const CliArguments& args, ChartCommandState& state)
{
    if (args.positional.size() != 1)
        return usageError(command, args.positional.isEmpty() ? QStringLiteral("missing project FILE")
                                                             : QStringLiteral("too many arguments"));
    float zoom = 1.0f;
    if (auto z = args.option(QStringLiteral("zoom"))) {
        bool ok = false;
        const double value = z->toDouble(&ok);
        if (!ok || !std::isfinite(value) || !(value > 0) || value > 1000 || !(float(value) > 0))
            return usageError(
                command,
                QStringLiteral("--zoom needs a number greater than 0 and at most 1000, not '%1'").arg(*z));
        zoom = float(value);
    }
    if (!loadSettings(args, state.settings))
        return ExitFailure;
    state.settings.Zoom = zoom;
    state.file = args.positional.first();
    if (!loadProject(state.document, state.file))
        return ExitFailure;
    return ExitSuccess;
}

int refreshChartRoot(ChartCommandState& state)
{
    const QString& file = state.file;
    const float zoom = state.settings.Zoom;
    // Right after opening, the whole tree is expanded; the chart shows it so.
    SyncSubtreeExpandedAll(state.chartRoot);
    QStringList reported;
    const ChartReporter report = [&](const QString& message) {
        reported << message;
        printError(QStringLiteral("%1: %2").arg(file, message));
    };
    // A full-size chart's drawing went to its writer; a picture's memory is drawn into again.
    if (state.fullSize)
        state.drawing = ChartDrawing();
    const Result r = state.fullSize ? LayOutChartFullSize(state.chartRoot, state.settings, report,
                                                          state.drawing, state.layoutStorage)
                                    : RefreshChart(state.chartRoot, pugi::xml_node(), state.settings, report,
                                                   state.drawing, ChartRows::AllAtOnce, state.layoutStorage);
    if (!r) {
        if (!reported.contains(r.error()))
            printError(QStringLiteral("%1: %2").arg(file, r.error()));
        return ExitFailure;
    }
    // The window shows a fault in a message box and draws what it can; a picture or a layout
    // written from a faulty document would pass for a good one, so the command line writes none.
    if (!reported.isEmpty())
        return ExitFailure;
    // A chart shrunk to fit the largest picture may come out as a few pixels of nothing; say so,
    // and how to draw a part of it in full.
    if (state.drawing.scale < zoom) {
        printError(
            QStringLiteral("%1: warning: the chart is larger than %2 by %3 pixels and was drawn at scale %4; "
                           "draw one function at a time with --root, such as --root 0%5")
                .arg(file)
                .arg(MaxChartWidth)
                .arg(MaxChartHeight)
                .arg(QString::number(double(state.drawing.scale), 'g', 3),
                     state.fullSizePossible ? QStringLiteral(", or all of it with --full-size") : QString()));
    }
    return ExitSuccess;
}

int runChartCommand(const QString& command, const CliArguments& args, ChartCommandState& state)
{
    if (const int status = openChartProject(command, args, state); status != ExitSuccess)
        return status;
    QString error;
    const std::optional<pugi::xml_node> root =
        chartRootAt(state.document.root(), args.option(QStringLiteral("root")).value_or(QString()), error);
    if (!root)
        return usageError(command, error);
    state.chartRoot = *root;
    return refreshChartRoot(state);
}

int runLayout(const QStringList& rawArgs)
{
    const QString cmd = QStringLiteral("layout");
    const CliArguments args = parseCliArguments(
        rawArgs,
        {QStringLiteral("zoom"), QStringLiteral("root"), QStringLiteral("settings"), QStringLiteral("o")},
        {QStringLiteral("full-size")});
    if (!args.error.isEmpty())
        return usageError(cmd, args.error);
    ChartCommandState state;
    state.fullSize = args.flag(QStringLiteral("full-size"));
    state.fullSizePossible = true;
    if (const int status = runChartCommand(cmd, args, state); status != ExitSuccess)
        return status;
    if (!writeOutput(args.option(QStringLiteral("o")).value_or(QString()), state.document.toText()))
        return ExitFailure;
    return ExitSuccess;
}

} // namespace ostrel
