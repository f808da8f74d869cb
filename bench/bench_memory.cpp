// Peak memory of the ostrel command on big projects, each run in a process of its own and measured
// by the system (the child's maximum resident set): the vector exports of a 100,000-statement
// project and of a 50,000-CASE SWITCH, and full-size PNG pictures millions of pixels wide. The floor is the
// layout command on the same file in the same run: reading the project and laying out the chart, which every
// export does first.

#include "BenchDocuments.h"
#include "BenchSupport.h"
#include "export/bitmap/FullSizeExport.h"
#include "model/ProjectXmlWriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace ostrel;
using namespace ostrel::bench;

struct ChildRun
{
    int status = -1;
    double peakMB = 0;
    double seconds = 0;
};

// Runs ostrel with the arguments, standard output and error to /dev/null.
ChildRun runOstrel(const std::vector<std::string>& args)
{
    std::vector<std::string> all{OSTREL_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run.peakMB = double(usage.ru_maxrss) / 1024.0;
        }
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

void writeProject(const pugi::xml_document& doc, const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(writeProjectXml(doc));
}

// One function of `count` CASE items in a SWITCH, each with a statement.
void buildSwitch(pugi::xml_document& doc, int count)
{
    pugi::xml_node root = doc.append_child("Root");
    setAttrInt(root, "Mode", ModeFile);
    pugi::xml_node fn = root.append_child("FUNCTION");
    setAttrInt(fn, "Mode", ModeFunction);
    pugi::xml_node sw = fn.append_child("SWITCH");
    setAttrInt(sw, "Mode", ModeSwitch);
    setAttr(sw, "Caption", std::string_view("command"));
    for (int i = 0; i < count; ++i) {
        pugi::xml_node c = sw.append_child("CASE");
        setAttrInt(c, "Mode", ModeCaseItem);
        setAttr(c, "Caption", "case " + std::to_string(i) + ":");
        appendStatement(c, i);
    }
}

enum Shape
{
    Flat,
    Switch
};

// state.range(0): the shape; state.range(1): its size; the label names the output format.
void exportPeak(benchmark::State& state, const char* format, std::vector<std::string> extra = {})
{
    QTemporaryDir dir;
    pugi::xml_document doc;
    if (state.range(0) == Flat)
        buildFlat(doc, int(state.range(1)));
    else
        buildSwitch(doc, int(state.range(1)));
    const QString project = dir.filePath(QStringLiteral("program.xml"));
    writeProject(doc, project);
    const std::string in = project.toStdString();
    const std::string out = dir.filePath(QStringLiteral("chart.") + QLatin1String(format)).toStdString();
    ChildRun floor, run;
    for (auto _ : state) {
        floor = runOstrel({"layout", in, "-o", "/dev/null"});
        std::vector<std::string> args{"export", in, "-o", out, "--format", format};
        args.insert(args.end(), extra.begin(), extra.end());
        run = runOstrel(args);
        if (run.status != 0)
            state.SkipWithError("the export failed");
    }
    state.counters["project_MB"] = double(QFile(project).size()) / (1 << 20);
    state.counters["layout_peak_MB"] = floor.peakMB;
    state.counters["peak_MB"] = run.peakMB;
    state.counters["ratio_to_layout"] = floor.peakMB > 0 ? run.peakMB / floor.peakMB : 0;
    state.counters["seconds"] = run.seconds;
    // A PNG's size from its header: width and height, big-endian, after the signature and the
    // chunk's length and type.
    QFile picture(QString::fromStdString(out));
    if (QLatin1String(format) == QLatin1String("png") && picture.open(QIODevice::ReadOnly)) {
        const QByteArray head = picture.read(24);
        const auto at = [&](int i) {
            return (quint32(quint8(head[i])) << 24) | (quint32(quint8(head[i + 1])) << 16) |
                   (quint32(quint8(head[i + 2])) << 8) | quint32(quint8(head[i + 3]));
        };
        if (head.size() == 24) {
            state.counters["width"] = double(at(16));
            state.counters["height"] = double(at(20));
        }
    }
}

void BM_SvgPeak(benchmark::State& state)
{
    exportPeak(state, "svg");
}
void BM_DocxPeak(benchmark::State& state)
{
    exportPeak(state, "docx");
}
void BM_VsdxPeak(benchmark::State& state)
{
    exportPeak(state, "vsdx");
}
// A SWITCH of `range(1)` CASE items, each a figure wide: the band pictures of a full-size PNG are
// that wide (3.26 million pixels at 20,000 items, as the counters show).
void BM_WidePngPeak(benchmark::State& state)
{
    exportPeak(state, "png", {"--full-size"});
    state.counters["band_bound_MB"] = double(FullSizeBandMemory) / (1 << 20);
}

BENCHMARK(BM_SvgPeak)->Args({Flat, 100000})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DocxPeak)->Args({Flat, 100000})->Args({Switch, 50000})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_VsdxPeak)->Args({Flat, 100000})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WidePngPeak)
    ->Args({Switch, 20000})
    ->Args({Switch, 80000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return ostrel::bench::runBenchmarks<QGuiApplication>(argc, argv);
}
