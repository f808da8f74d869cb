// `ostrel export --each-function` on an imported C program of 100 functions (about forty
// statements each): the whole command as a user runs it, for PNG, SVG and PDF. The command must
// take under 2 s ("command_s" is its wall time, "command_cpu_s" the CPU time it used, which a busy
// machine does not inflate); "vs_whole_export" compares its CPU time with that of one export of the
// whole program to the same format in the same run, and "functions" says how many files were
// written.
#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdlib>
#include <string>

namespace {

using namespace ostrel;
using namespace ostrel::bench;

// C source of 100 functions of about forty statements each: plain statements, IF with ELSE, FOR
// with a BREAK inside.
std::string programSource()
{
    std::string code;
    for (int f = 0; f < 100; ++f) {
        code += "static void step" + std::to_string(f) + "(int a)\n{\n";
        for (int s = 0; s < 12; ++s) {
            const std::string n = std::to_string(s);
            code += "    x" + n + " = f(x" + n + ", a);\n    y" + n + " = g(x" + n + ");\n";
            if (s % 3 == 0)
                code += "    if (a > " + n +
                        " && !done) {\n        a = a - 1;\n        work(a);\n    } else {\n"
                        "        rest(a);\n    }\n";
            if (s % 4 == 1)
                code += "    for (int i = 0; i < " + n +
                        "; i++) {\n        total += i;\n"
                        "        if (total > 100)\n            break;\n    }\n";
        }
        code += "}\n\n";
    }
    return code;
}

// The CPU time of the child processes that have ended so far, which other processes on the machine
// do not inflate.
double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

bool runOstrel(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(OSTREL_CLI), args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The project that `ostrel import` makes of the generated C code, in `dir`.
QString importedProject(const QTemporaryDir& dir)
{
    const std::string code = programSource();
    const QString source = dir.filePath(QStringLiteral("program.c"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(code.data(), qint64(code.size())) != qint64(code.size()))
        std::abort();
    file.close();
    const QString project = dir.filePath(QStringLiteral("program.xml"));
    if (!runOstrel({QStringLiteral("import"), source, QStringLiteral("-o"), project}))
        std::abort();
    return project;
}

void BM_ExportEachFunction(benchmark::State& state)
{
    static const char* const formats[] = {"png", "svg", "pdf"};
    const QString format = QLatin1String(formats[state.range(0)]);
    QTemporaryDir dir;
    const QString project = importedProject(dir);
    const QString out = dir.filePath(QStringLiteral("charts"));
    Timing each, whole;
    double eachCpu = 0, wholeCpu = 0;
    for (auto _ : state) {
        QDir(out).removeRecursively();
        double before = childCpuSeconds();
        each = timed([&] {
            if (!runOstrel({QStringLiteral("export"), project, QStringLiteral("--each-function"),
                            QStringLiteral("-o"), out, QStringLiteral("--format"), format}))
                state.SkipWithError("export --each-function failed");
        });
        eachCpu = childCpuSeconds() - before;
        state.SetIterationTime(each.wall);
        before = childCpuSeconds();
        whole = timed([&] {
            if (!runOstrel({QStringLiteral("export"), project, QStringLiteral("-o"),
                            dir.filePath(QStringLiteral("whole.") + format)}))
                state.SkipWithError("export failed");
        });
        wholeCpu = childCpuSeconds() - before;
    }
    state.SetLabel(format.toStdString());
    state.counters["functions"] = double(QDir(out).entryList(QDir::Files).size());
    state.counters["command_s"] = each.wall;
    state.counters["command_cpu_s"] = eachCpu;
    state.counters["whole_export_s"] = whole.wall;
    state.counters["vs_whole_export"] = eachCpu / wholeCpu;
}

BENCHMARK(BM_ExportEachFunction)
    ->DenseRange(0, 2)
    ->ArgName("format")
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return ostrel::bench::runBenchmarks<QGuiApplication>(argc, argv);
}
