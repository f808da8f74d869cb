#include "app/CliChart.h"
#include "app/CliCommands.h"
#include "export/ExportFormat.h"

namespace ostrel {

namespace {

QString formatIds()
{
    QStringList ids;
    for (const ExportFormat& f : exportFormats())
        ids << f.id;
    return ids.join(QStringLiteral(", "));
}

} // namespace

int runExport(const QStringList& rawArgs)
{
    const QString cmd = QStringLiteral("export");
    const CliArguments args =
        parseCliArguments(rawArgs, {QStringLiteral("format"), QStringLiteral("zoom"), QStringLiteral("root"),
                                    QStringLiteral("settings"), QStringLiteral("o")});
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

    if (args.positional.size() == 1 && refuseOutputOverInput(out, args.positional.first()))
        return ExitFailure;

    ChartCommandState state;
    if (const int status = runChartCommand(cmd, args, state); status != ExitSuccess)
        return status;

    ExportInput input{state.chartRoot, state.settings, state.drawing.image};
    // The exports draw at the scale of the picture they accompany, fit factor included.
    input.settings.Zoom = state.drawing.scale;
    if (Result r = format->write(input, out); !r) {
        printError(r.error());
        return ExitFailure;
    }
    return ExitSuccess;
}

} // namespace ostrel
