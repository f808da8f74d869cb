#include "app/CliChart.h"
#include "app/CliCommands.h"
#include "export/ExportFormat.h"
#include "export/bitmap/FullSizeExport.h"
#include "export/pdf/PdfExport.h"

#include <cstdio>
#include <unistd.h>

namespace ostrel {

namespace {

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
    const QString last = ids.takeLast();
    return ids.isEmpty() ? last : ids.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

int runExport(const QStringList& rawArgs)
{
    const QString cmd = QStringLiteral("export");
    const CliArguments args =
        parseCliArguments(rawArgs,
                          {QStringLiteral("format"), QStringLiteral("zoom"), QStringLiteral("root"),
                           QStringLiteral("settings"), QStringLiteral("o"), QStringLiteral("paper")},
                          {QStringLiteral("full-size")});
    if (!args.error.isEmpty())
        return usageError(cmd, args.error);
    const QString out = args.option(QStringLiteral("o")).value_or(QString());
    if (out.isEmpty() || out == QLatin1String("-"))
        return usageError(cmd, QStringLiteral("missing -o OUT (the file to write)"));

    const ExportFormat* format = nullptr;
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

    if (args.positional.size() == 1 && refuseOutputOverInput(out, args.positional.first()))
        return ExitFailure;

    ChartCommandState state;
    state.layoutStorage = LayoutStorage::InDrawing;
    state.fullSize = args.flag(QStringLiteral("full-size"));
    state.fullSizePossible = format->writeFullSize != nullptr;
    if (state.fullSize && !state.fullSizePossible)
        return usageError(cmd, QStringLiteral("--full-size applies to %1 output").arg(fullSizeFormatIds()));
    // The text diagrams follow the tree, not the picture: the refresh checks the chart for faults
    // and lays it out, and nothing needs drawing or shrinking.
    if (format->layoutOnly)
        state.fullSize = true;
    if (const int status = runChartCommand(cmd, args, state); status != ExitSuccess)
        return status;
    if (format->layoutOnly) {
        ExportInput input{state.chartRoot, state.settings, QImage()};
        input.layout = state.drawing.layout.get();
        if (Result r = format->write(input, out); !r) {
            printError(r.error());
            return ExitFailure;
        }
        return ExitSuccess;
    }

    if (state.fullSize) {
        const FullSizeChart chart{state.chartRoot, state.settings, std::move(state.drawing)};
        // Big pictures take a while: a terminal sees how far the drawing is.
        const bool terminal = isatty(fileno(stderr));
        int shown = -1;
        const ExportProgress progress = [&](double done) {
            const int percent = int(done * 100);
            if (terminal && percent != shown) {
                shown = percent;
                std::fprintf(stderr, "\rDrawing %s: %d%%", qPrintable(out), percent);
                std::fflush(stderr);
            }
            return true;
        };
        const Result r = format->writeFullSize(chart, out, progress);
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
    if (Result r = paper ? writeChartPdf(input, out, paper) : format->write(input, out); !r) {
        printError(r.error());
        return ExitFailure;
    }
    return ExitSuccess;
}

} // namespace ostrel
