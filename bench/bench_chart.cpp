// Cost of a chart refresh (expanded states and stripping, metrics, placement, image, walk) on
// generated documents, against the floor of allocating and filling a white image of the same
// size in the same run.

#include "BenchDocuments.h"
#include "BenchSupport.h"
#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <sys/resource.h>

#include <chrono>
#include <string>

namespace {

using namespace ostrel;
using namespace ostrel::bench;

// The floor: filling an image of the picture's size with white, memory already in place (the
// refresh draws into the previous picture's memory when the size stays).
double fillSeconds(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    constexpr int reps = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
        image.fill(i % 2 ? Qt::white : Qt::black);
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / reps;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void refresh(benchmark::State& state, void (*build)(pugi::xml_document&, int))
{
    pugi::xml_document doc;
    build(doc, int(state.range(0)));
    const TVornConfig settings;
    ChartDrawing drawing;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SyncSubtreeExpandedAll(doc.document_element());
        if (!RefreshChart(doc.document_element(), {}, settings, {}, drawing)) {
            state.SkipWithError("refresh failed");
            return;
        }
        benchmark::DoNotOptimize(drawing.image.constBits());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perRefresh = total / double(state.iterations());
    const double fill = fillSeconds(drawing.image.size());
    state.counters["width"] = drawing.image.width();
    state.counters["height"] = drawing.image.height();
    state.counters["scale"] = drawing.scale;
    state.counters["fill_ms"] = fill * 1e3;
    state.counters["ratio_to_fill"] = perRefresh / fill;
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_RefreshFlat(benchmark::State& state)
{
    refresh(state, buildFlat);
}

void BM_RefreshNested(benchmark::State& state)
{
    refresh(state, buildNested);
}

void BM_RefreshTypical(benchmark::State& state)
{
    refresh(state, buildTypical);
}

BENCHMARK(BM_RefreshFlat)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshNested)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshTypical)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return ostrel::bench::runBenchmarks<QGuiApplication>(argc, argv);
}
