// Full-size PNG export of realistic generated programs (functions of about a hundred statements,
// nesting up to six): the layout, the drawing and encoding in bands, and the whole command as a
// user runs it, against encoding a blank picture of the same size in the same run.

#include "BenchDocuments.h"
#include "BenchSupport.h"
#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "export/bitmap/FullSizeExport.h"
#include "export/bitmap/PngStreamWriter.h"
#include "model/ProjectXmlWriter.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>

#include <vector>

namespace {

using namespace ostrel;
using namespace ostrel::bench;

double peakMegabytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Writes nowhere, counting bytes.
class NullDevice : public QIODevice
{
public:
    NullDevice() { open(QIODevice::WriteOnly); }
    qint64 written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        written += size;
        return size;
    }
};

// The floor: a white picture of the same size through the same encoder.
double blankPngCpu(QSize size)
{
    NullDevice sink;
    std::vector<QRgb> row(size_t(size.width()), qRgb(255, 255, 255));
    return timed([&] {
               PngStreamWriter png(sink, size.width(), size.height());
               png.begin();
               for (int y = 0; y < size.height(); ++y)
                   png.addRow(row.data());
               png.finish();
           })
        .cpu;
}

void BM_FullSizePng(benchmark::State& state)
{
    QTemporaryDir dir;
    pugi::xml_document doc;
    buildRealistic(doc, int(state.range(0)));
    const QString project = dir.filePath(QStringLiteral("program.xml"));
    {
        QFile file(project);
        file.open(QIODevice::WriteOnly);
        file.write(writeProjectXml(doc));
    }
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    Timing layout, draw, command;
    QSize size;
    for (auto _ : state) {
        SyncSubtreeExpandedAll(doc.document_element());
        FullSizeChart chart{doc.document_element(), TVornConfig{}, {}};
        layout = timed([&] { LayOutChartFullSize(chart.chartRoot, chart.settings, {}, chart.layout); });
        size = chart.layout.size;
        draw = timed([&] {
            if (!writeFullSizePng(chart, png))
                state.SkipWithError("export failed");
        });
        // The whole command, as a user runs it.
        command = timed([&] {
            QProcess p;
            p.start(QStringLiteral(OSTREL_CLI), {QStringLiteral("export"), project, QStringLiteral("-o"), png,
                                                 QStringLiteral("--full-size")});
            p.waitForFinished(600000);
        });
    }
    const double blank = blankPngCpu(size);
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
    state.counters["layout_ms"] = layout.cpu * 1e3;
    state.counters["draw_encode_ms"] = draw.cpu * 1e3;
    state.counters["command_wall_ms"] = command.wall * 1e3;
    state.counters["blank_png_ms"] = blank * 1e3;
    state.counters["ratio_to_blank_png"] = blank > 0 ? (layout.cpu + draw.cpu) / blank : 0;
    state.counters["peak_MB"] = peakMegabytes(RUSAGE_SELF);
    state.counters["command_peak_MB"] = peakMegabytes(RUSAGE_CHILDREN);
}

BENCHMARK(BM_FullSizePng)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A decision whose caption has as many lines as the argument, grown to hold them all
// (GrowDecisions), drawn at full size: the picture is as tall as the caption, and each band must
// draw only the lines that reach into it, so that the time grows with the lines, not with their
// square. `ms_per_thousand_lines` stays about the same from one size to the next.
void BM_FullSizeTallCaption(benchmark::State& state)
{
    const int lines = int(state.range(0));
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("line %1 of a long caption").arg(i);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    root.append_attribute("Mode") = 0;
    pugi::xml_node decision = root.append_child("IF");
    decision.append_attribute("Mode") = 301;
    decision.append_attribute("Caption") = text.join(QLatin1Char('\n')).toUtf8().constData();
    decision.append_child("YES").append_attribute("Mode") = 303;
    decision.append_child("ELSE").append_attribute("Mode") = 304;
    TVornConfig settings;
    settings.GrowDecisions = true;
    Timing draw;
    QSize size;
    for (auto _ : state) {
        SyncSubtreeExpandedAll(root);
        FullSizeChart chart{root, settings, {}};
        if (!LayOutChartFullSize(root, settings, {}, chart.layout).ok())
            state.SkipWithError("layout failed");
        size = chart.layout.size;
        draw = timed([&] {
            const Result r = drawChartBands(chart, FullSizeBandHeight, false,
                                            [](const QImage&, int, int) { return true; });
            if (!r)
                state.SkipWithError("drawing failed");
        });
    }
    state.counters["height"] = size.height();
    state.counters["draw_ms"] = draw.cpu * 1e3;
    state.counters["ms_per_thousand_lines"] = draw.cpu * 1e6 / lines;
}

BENCHMARK(BM_FullSizeTallCaption)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return ostrel::bench::runBenchmarks<QGuiApplication>(argc, argv);
}
