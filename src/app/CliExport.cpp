/*
 * Runs the export subcommand: it checks the options, picks a format by --format or by the
 * extension of -o, then opens the project and refreshes the chart through runChartCommand, or,
 * with --each-function, through openChartProject and refreshChartRoot once per function.
 * writeChart then takes one of three paths: a layout-only format writes from the layout alone, a
 * full-size export hands the drawing to the format's full-size writer with progress on a terminal,
 * and any other writes the drawn picture, or a PDF on a named paper. Per-function pictures are
 * encoded on worker threads, a bounded number at a time.
 */
#include "app/CliChart.h"
#include "app/CliCommands.h"
#include "export/ExportFormat.h"
#include "export/bitmap/FullSizeExport.h"
#include "export/pdf/PdfExport.h"

#include "model/ProjectFunctions.h"
#include "model/XmlAttributes.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QSet>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <deque>

#include <cstdio>
#include <unistd.h>

namespace ostrel {

namespace {

// Every export format's id, in the order exportFormats gives them, joined with commas for the
// usage messages.
QString formatIds()
{
    QStringList ids;
    for (const ExportFormat& f : exportFormats())
        ids << f.id;
    return ids.join(QStringLiteral(", "));
}

// The formats that can be written at full size, as "bmp, png and svg".
QString fullSizeFormatIds()
{
    QStringList ids;
    for (const ExportFormat& f : exportFormats()) {
        if (f.writeFullSize)
            ids << f.id;
    }
    // With ids bmp, png and svg, takeLast leaves bmp and png, which join to "bmp, png" before "
    // and svg" is added; a single id stands alone.
    const QString last = ids.takeLast();
    return ids.isEmpty() ? last : ids.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// Writes the chart that `state` holds, as refreshed, to `out` in `format`.
int writeChart(const ExportFormat& format, const std::optional<QPageSize>& paper, ChartCommandState& state,
               const QString& out)
{
    // runExport makes layout-only formats full size, so the refresh laid the chart out without
    // drawing it and the input carries an empty picture.
    if (format.layoutOnly) {
        ExportInput input{state.chartRoot, state.settings, QImage()};
        // The input only points at the layout inside state.drawing, which stays alive until the
        // write returns.
        input.layout = state.drawing.layout.get();
        if (Result r = format.write(input, out); !r) {
            printError(r.error());
            return ExitFailure;
        }
        return ExitSuccess;
    }

    if (state.fullSize) {
        // The drawing is moved into the chart and state.drawing is left without it;
        // refreshChartRoot starts a new ChartDrawing before the next full-size layout.
        const FullSizeChart chart{state.chartRoot, state.settings, std::move(state.drawing)};
        // Big pictures take a while: a terminal sees how far the drawing is.
        const bool terminal = isatty(fileno(stderr));
        // The last percent printed, -1 until the first, so each percent is printed once and the
        // closing newline goes out only when something was printed.
        int shown = -1;
        const ExportProgress progress = [&](double done) {
            // The int conversion truncates: 0.999 gives 99, so 100 appears only once done reaches
            // 1.
            const int percent = int(done * 100);
            if (terminal && percent != shown) {
                shown = percent;
                std::fprintf(stderr, "\rDrawing %s: %d%%", qPrintable(out), percent);
                std::fflush(stderr);
            }
            return true;
        };
        const Result r = format.writeFullSize(chart, out, progress);
        if (terminal && shown >= 0)
            std::fputs("\n", stderr);
        if (!r) {
            printError(r.error());
            return ExitFailure;
        }
        return ExitSuccess;
    }

    ExportInput input{state.chartRoot, state.settings, state.drawing.image};
    // The exports draw at the scale of the picture they accompany, fit factor included.
    input.settings.Zoom = state.drawing.scale;
    input.layout = state.drawing.layout.get();
    // A named paper goes through writeChartPdf; runExport accepts --paper only for formats with
    // paperSizes, so other formats always reach format.write.
    if (Result r = paper ? writeChartPdf(input, out, paper) : format.write(input, out); !r) {
        printError(r.error());
        return ExitFailure;
    }
    return ExitSuccess;
}

// One file a function in the folder `-o DIR`, named after the function's caption; a name that
// two functions share gets a number after it from the second one on.
int exportEachFunction(const QString& cmd, const CliArguments& args, const ExportFormat& format,
                       const std::optional<QPageSize>& paper, ChartCommandState& state)
{
    // Opens the project only; the chart root is set per function below, so --root plays no part
    // here.
    if (const int status = openChartProject(cmd, args, state); status != ExitSuccess)
        return status;
    const std::vector<pugi::xml_node> functions = projectFunctions(state.document.root());
    if (functions.empty()) {
        printError(QStringLiteral("%1: the project has no functions; export the whole chart without "
                                  "--each-function.")
                       .arg(state.file));
        return ExitFailure;
    }
    const QString dir = args.option(QStringLiteral("o")).value_or(QString());
    // A file already at that path gets its own message before mkpath is tried.
    if (QFileInfo(dir).exists() && !QFileInfo(dir).isDir()) {
        printError(QStringLiteral("Cannot write into %1: it is a file, not a folder; name a folder with -o.")
                       .arg(dir));
        return ExitFailure;
    }
    if (!QDir().mkpath(dir)) {
        printError(
            QStringLiteral("Cannot create the folder %1; check that its parent exists and is writable.")
                .arg(dir));
        return ExitFailure;
    }
    // Encoding a picture costs more than drawing it (PNG above all): pictures are encoded and
    // written on worker threads while the next function is drawn. The drawing draws into new
    // memory while an encoder still holds its last picture.
    const bool encodeAside = format.picture && !state.fullSize && !paper;
    // Futures in the order they were started; results are collected oldest first.
    std::deque<QFuture<Result>> encoding;
    // At most twice the ideal thread count of pictures in flight, and at least 2; with 4 threads,
    // 8 may be queued and the ninth first waits for the oldest.
    const qsizetype mostAtOnce = 2 * std::max(1, QThread::idealThreadCount());
    // Keeps the first failure an encoder reports: finishOldest replaces it only while it still
    // holds success.
    Result failed = Result::success();
    // result() blocks until the oldest encode has finished, so this also waits.
    const auto finishOldest = [&] {
        if (const Result r = encoding.front().result(); !r && failed)
            failed = r;
        encoding.pop_front();
    };
    int status = ExitSuccess;
    QSet<QString> taken;
    for (pugi::xml_node function : functions) {
        // Example: captions "Sort", "sort" and "SORT" give Sort, sort-2 and SORT-3, since "sort-2"
        // is already taken when the third is named.
        const QString base = fileNameFromCaption(attrQString(function, "Caption"));
        QString name = base;
        // File systems that ignore case would take "Sort" and "sort" for one file.
        for (int n = 2; taken.contains(name.toLower()); ++n)
            name = QStringLiteral("%1-%2").arg(base).arg(n);
        taken.insert(name.toLower());
        const QString path = QDir(dir).filePath(name + format.extension);
        // Each function becomes the chart root in turn; the document, settings and state are
        // shared by all.
        state.chartRoot = function;
        // A refresh fault stops the loop; pictures already queued are still waited for below.
        if (status = refreshChartRoot(state); status != ExitSuccess)
            break;
        // Full-size, PDF and non-picture exports are written in turn on this thread.
        if (!encodeAside) {
            if (status = writeChart(format, paper, state, path); status != ExitSuccess)
                break;
            continue;
        }
        ExportInput input{state.chartRoot, state.settings, state.drawing.image};
        // The picture's own scale, fit factor included, as writeChart does for a single export.
        input.settings.Zoom = state.drawing.scale;
        if (qsizetype(encoding.size()) >= mostAtOnce)
            finishOldest();
        encoding.push_back(
            QtConcurrent::run([write = format.write, input, path] { return write(input, path); }));
        // Only failures already collected by finishOldest are seen here, so a few more functions
        // may be drawn after an encoder fails.
        if (!failed)
            break;
    }
    // Every queued encode is waited for before returning, even after a break, so no worker is
    // still writing when the command ends.
    while (!encoding.empty())
        finishOldest();
    // An encoder's failure is reported and wins over the loop's status.
    if (!failed) {
        printError(failed.error());
        return ExitFailure;
    }
    return status;
}

} // namespace

int runExport(const QStringList& rawArgs)
{
    const QString cmd = QStringLiteral("export");
    // full-size and each-function are flags with no value; the other names each take one.
    const CliArguments args =
        parseCliArguments(rawArgs,
                          {QStringLiteral("format"), QStringLiteral("zoom"), QStringLiteral("root"),
                           QStringLiteral("settings"), QStringLiteral("o"), QStringLiteral("paper")},
                          {QStringLiteral("full-size"), QStringLiteral("each-function")});
    if (!args.error.isEmpty())
        return usageError(cmd, args.error);
    const QString out = args.option(QStringLiteral("o")).value_or(QString());
    // '-' counts as a missing -o, just as an empty value does.
    if (out.isEmpty() || out == QLatin1String("-"))
        return usageError(cmd, QStringLiteral("missing -o OUT (the file to write)"));

    const bool eachFunction = args.flag(QStringLiteral("each-function"));
    if (eachFunction && args.option(QStringLiteral("root")))
        return usageError(cmd, QStringLiteral("--each-function draws every function; it takes no --root"));
    // With --each-function, -o names a folder, so there is no file extension to tell the format
    // from.
    if (eachFunction && !args.option(QStringLiteral("format")))
        return usageError(cmd,
                          QStringLiteral("--each-function needs --format, such as --format png (one of: %1)")
                              .arg(formatIds()));
    const ExportFormat* format = nullptr;
    // Ids are compared without case, so --format PNG finds png.
    if (auto id = args.option(QStringLiteral("format"))) {
        for (const ExportFormat& f : exportFormats()) {
            if (id->compare(f.id, Qt::CaseInsensitive) == 0)
                format = &f;
        }
        if (!format)
            return usageError(cmd,
                              QStringLiteral("unknown format '%1' (use one of: %2)").arg(*id, formatIds()));
    } else {
        format = findExportFormat(out);
        if (!format)
            return usageError(
                cmd, QStringLiteral("cannot tell the format from '%1'; name it with --format (one of: %2)")
                         .arg(out, formatIds()));
    }

    std::optional<QPageSize> paper;
    if (auto name = args.option(QStringLiteral("paper"))) {
        if (!format->paperSizes)
            return usageError(cmd, QStringLiteral("--paper applies to PDF output only"));
        paper = paperSizeNamed(*name);
        if (!paper)
            return usageError(
                cmd,
                QStringLiteral("unknown paper '%1' (use A3, A4, A5, Letter, Legal or Tabloid)").arg(*name));
    }

    // With --each-function, -o is a folder and this check is skipped; with other than one
    // positional argument, openChartProject reports the count instead.
    if (!eachFunction && args.positional.size() == 1 && refuseOutputOverInput(out, args.positional.first()))
        return ExitFailure;

    ChartCommandState state;
    state.layoutStorage = LayoutStorage::InDrawing;
    state.fullSize = args.flag(QStringLiteral("full-size"));
    // Also feeds the warning about a shrunk chart, which then suggests --full-size.
    state.fullSizePossible = format->writeFullSize != nullptr;
    if (state.fullSize && !state.fullSizePossible)
        return usageError(cmd, QStringLiteral("--full-size applies to %1 output").arg(fullSizeFormatIds()));
    // The text diagrams follow the tree, not the picture: the refresh checks the chart for faults
    // and lays it out, and nothing needs drawing or shrinking.
    if (format->layoutOnly)
        state.fullSize = true;
    // This path opens the project itself and never consults --root, which was refused above.
    if (eachFunction)
        return exportEachFunction(cmd, args, *format, paper, state);
    if (const int status = runChartCommand(cmd, args, state); status != ExitSuccess)
        return status;
    return writeChart(*format, paper, state, out);
}

} // namespace ostrel
