#pragma once

// What every benchmark program shares: timing that other processes on a shared machine do not
// inflate, and a main that runs the benchmarks inside a Qt application on the offscreen platform.

#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace ostrel::bench {

using Clock = std::chrono::steady_clock;

// The CPU time of this thread, which other processes do not inflate: the ratios use it, the time
// column stays wall-clock time.
inline double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Timing
{
    double wall = 0;
    double cpu = 0;
};

// One run of an operation: wall time for the report, CPU time for the ratio.
template <typename F> Timing timed(F&& f)
{
    const Clock::time_point w = Clock::now();
    const double c = threadCpuSeconds();
    f();
    return {std::chrono::duration<double>(Clock::now() - w).count(), threadCpuSeconds() - c};
}

// Runs the benchmarks named on the command line inside an `Application` (QGuiApplication or
// QApplication) on the offscreen platform.
template <typename Application> int runBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    Application app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace ostrel::bench
