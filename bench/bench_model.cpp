// Load, repair, save and generate on projects of 1,000 to 100,000 statements, flat and nested
// 1,000 deep. Every figure also comes as a ratio to parsing the same text with pugixml in this
// run ("vs_pugixml"), which says more than absolute times on a shared machine.
#include "BenchSupport.h"
#include "codegen/CodeGenerator.h"
#include "model/ProjectDocument.h"
#include "model/RepairNode.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <malloc.h>

#include <chrono>
#include <ctime>
#include <map>
#include <string>

namespace ostrel {
namespace {

using namespace ostrel::bench;

enum Shape
{
    Flat = 0,
    Nested = 1
};
constexpr int ChainDepth = 1000;

// A project as a foreign tool might write it: every statement complete, but without `Comment`
// and without the kinds of the fixed parts, so that the repair pass has work on every element.
//   Flat: one function holding groups of ten statements (CODE, IF with a CODE, FOR with a
//   CODE, WHILE with a CODE, TRY with a CODE in each part).
//   Nested: chains of 999 FORs, each inside the previous one's body, the innermost holding a
//   CODE: 1,000 statements nested 1,000 deep per chain.
QByteArray makeProject(int statements, Shape shape)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root Mode=\"0\" Caption=\"bench\" Source=\"bench.c\">\n"
        "<FUNCTION Mode=\"1201\" Caption=\"run\" Source=\"void run()\">\n";
    auto code = [&](int i) {
        xml += "<CODE Mode=\"210\" Caption=\"step " + std::to_string(i) + "\" Source=\"x" +
               std::to_string(i) + " = x" + std::to_string(i) + " + 1;\"/>\n";
    };
    if (shape == Flat) {
        for (int g = 0; g < statements / 10; ++g) {
            const std::string n = std::to_string(g);
            code(g);
            xml += "<IF Mode=\"301\" Caption=\"check " + n + "\" Source=\"x" + n +
                   " &gt; 0\"><YES Caption=\"YES\">";
            code(g);
            xml += "</YES><NO Caption=\"NO\"/></IF>\n";
            xml += "<FOR Mode=\"501\" Caption=\"count " + n + "\" Source=\"i = 0; i &lt; " + n +
                   "; i++\"><circle>";
            code(g);
            xml += "</circle></FOR>\n";
            xml += "<WHILE Mode=\"601\" Caption=\"wait " + n + "\" Source=\"busy()\"><circle>";
            code(g);
            xml += "</circle></WHILE>\n";
            xml += "<TRY Mode=\"901\" Caption=\"guard " + n + "\"><EXCEPT>";
            code(g);
            xml += "</EXCEPT><EXCEPT Caption=\"Except\" Source=\"Exception e\">";
            code(g);
            xml += "</EXCEPT></TRY>\n";
        }
    } else {
        for (int c = 0; c < statements / ChainDepth; ++c) {
            for (int d = 1; d < ChainDepth; ++d) {
                const std::string n = std::to_string(d);
                xml += "<FOR Mode=\"501\" Caption=\"level " + n + "\" Source=\"i" + n + " = 0; i" + n +
                       " &lt; 2; i" + n + "++\"><circle>";
            }
            code(c);
            for (int d = 1; d < ChainDepth; ++d)
                xml += "</circle></FOR>";
            xml += "\n";
        }
    }
    xml += "</FUNCTION>\n</Root>\n";
    return QByteArray(xml.data(), qsizetype(xml.size()));
}

const QByteArray& projectText(int statements, Shape shape)
{
    static std::map<std::pair<int, int>, QByteArray> cache;
    QByteArray& text = cache[{statements, int(shape)}];
    if (text.isEmpty())
        text = makeProject(statements, shape);
    return text;
}

ProjectDocument& repairedDocument(const QByteArray& text)
{
    static std::map<const QByteArray*, std::unique_ptr<ProjectDocument>> cache;
    auto& doc = cache[&text];
    if (!doc) {
        doc = std::make_unique<ProjectDocument>();
        if (!doc->loadFromText(text, QStringLiteral("bench")).ok())
            std::abort();
        RepairNode(doc->root());
    }
    return *doc;
}

// Runs the benchmark loop: `prepare` outside the measurement, `op` measured, `release` frees
// what the run made, and then the floor, pugixml parsing the same text, is measured the same way,
// so that both meet the same machine and allocator conditions.
template <typename Prepare, typename Op, typename Release>
void measure(benchmark::State& state, const QByteArray& text, Prepare&& prepare, Op&& op, Release&& release)
{
    double opCpu = 0;
    double floorCpu = 0;
    for (auto _ : state) {
        prepare();
        const Timing t = timed(op);
        release();
        state.SetIterationTime(t.wall);
        opCpu += t.cpu;
        floorCpu += timed([&] {
                        pugi::xml_document doc;
                        benchmark::DoNotOptimize(doc.load_buffer(text.constData(), size_t(text.size())));
                    }).cpu;
    }
    state.counters["vs_pugixml"] = opCpu / floorCpu;
    state.counters["pugixml_cpu_ms"] = floorCpu / double(state.iterations()) * 1e3;
}

const QByteArray& textOf(const benchmark::State& state)
{
    return projectText(int(state.range(0)), Shape(state.range(1)));
}

void BM_PugixmlParse(benchmark::State& state)
{
    const QByteArray& text = textOf(state);
    measure(
        state, text, [] {},
        [&] {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_buffer(text.constData(), size_t(text.size())));
        },
        [] {});
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_Load(benchmark::State& state)
{
    const QByteArray& text = textOf(state);
    std::unique_ptr<ProjectDocument> doc;
    measure(
        state, text, [&] { doc = std::make_unique<ProjectDocument>(); },
        [&] {
            if (!doc->loadFromText(text, QStringLiteral("bench")).ok())
                state.SkipWithError("load failed");
        },
        [&] { doc.reset(); });
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_Repair(benchmark::State& state)
{
    const QByteArray& text = textOf(state);
    std::unique_ptr<ProjectDocument> doc;
    measure(
        state, text,
        [&] {
            doc = std::make_unique<ProjectDocument>();
            if (!doc->loadFromText(text, QStringLiteral("bench")).ok())
                state.SkipWithError("load failed");
        },
        [&] { RepairNode(doc->root()); }, [&] { doc.reset(); });
}

void BM_Save(benchmark::State& state)
{
    const QByteArray& text = textOf(state);
    ProjectDocument& doc = repairedDocument(text);
    const QString path = QDir::temp().filePath(QStringLiteral("ostrel-bench-save.xml"));
    measure(
        state, text, [] {},
        [&] {
            if (!doc.save(path, QStringLiteral("C/Cpp")).ok())
                state.SkipWithError("save failed");
        },
        [] {});
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    QFile::remove(path);
}

void BM_Generate(benchmark::State& state)
{
    const QByteArray& text = textOf(state);
    ProjectDocument& doc = repairedDocument(text);
    const TCodeGenOptions options; // indent 5, captions and comments: what a user gets by default
    size_t bytes = 0;
    double cpu = 0;
    std::string out;
    measure(
        state, text, [] {},
        [&] {
            const double c = threadCpuSeconds();
            if (!GenerateCode(doc.root(), GeneratorUnit::XMLCpp, options, out).ok())
                state.SkipWithError("generation failed");
            cpu += threadCpuSeconds() - c;
        },
        [&] {
            bytes = out.size();
            out = std::string();
        });
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
    // Generation must cost the same per byte of output, flat or deep, small or large.
    state.counters["cpu_ns_per_output_byte"] = cpu / double(state.iterations()) / double(bytes) * 1e9;
    state.counters["output_MB"] = double(bytes) / 1e6;
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int shape : {Flat, Nested}) {
        for (int n : {1000, 10000, 100000})
            b->Args({n, shape});
    }
    b->ArgNames({"statements", "nested"})->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PugixmlParse)->Apply(sizes);
BENCHMARK(BM_Load)->Apply(sizes);
BENCHMARK(BM_Repair)->Apply(sizes);
BENCHMARK(BM_Save)->Apply(sizes);
BENCHMARK(BM_Generate)->Apply(sizes);

} // namespace
} // namespace ostrel

int main(int argc, char** argv)
{
    // Keep freed memory in the process: otherwise every run pays again for fresh pages from the
    // system, and that cost, not the work measured, decides the figures.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
