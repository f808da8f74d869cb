// Running a program, against the same code run without Ostrel in the way:
//   - Python with no breakpoints: the runner (python3 under Ostrel's tracer) against python3 on
//     the generated file ("vs_python3"; at most 1.5).
//   - JavaScript with no breakpoints: the instrumented code on the runner's thread against the
//     plain generated code in a QJSEngine ("vs_plain_engine"; at most 3).
//   - One step of a 1,000-statement program: from a pause to the next pause with the variables
//     read ("step_ms"; under 5 ms), in both languages.
// Times are wall times: the work happens in a child process or on another thread.
#include "BenchSupport.h"
#include "codegen/CodeGenerator.h"
#include "model/ProjectDocument.h"
#include "run/JavaScriptRunner.h"
#include "run/RunEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJSEngine>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace ostrel {
namespace {

// A loop of `n` rounds with an IF in it, in a function; the program prints the result.
QByteArray loopProject(bool python, int n)
{
    // The count is spliced into the call of work, so the FOR runs n rounds. Each round adds i when
    // i is a multiple of 3 and subtracts 1 otherwise. With n = 4: 0 adds 0, 1 and 2 subtract 1
    // each, 3 adds 3, so 1 is printed.
    const std::string N = std::to_string(n);
    std::string body;
    if (python) {
        body =
            R"x(<FUNCTION Mode="1201" Caption="work" Source="def work(n):"><CODE Mode="210" Source="total = 0"/>)x"
            R"x(<FOR Mode="501" Source="i in range(n)"><circle Mode="217"><IF Mode="301" Source="i % 3 == 0">)x"
            R"x(<YES Mode="303"><CODE Mode="210" Source="total += i"/></YES><NO Mode="304">)x"
            R"x(<CODE Mode="210" Source="total -= 1"/></NO></IF></circle></FOR>)x"
            R"x(<RETURN Mode="1005" Source="return total"/></FUNCTION><CODE Mode="210" Source="print(work()x" +
            N + R"x())"/>)x";
    } else {
        // The JavaScript loop test is written with &lt; because the source sits inside an XML
        // attribute. console.log is the one output, which the plain engine's stub below captures.
        body =
            R"x(<FUNCTION Mode="1201" Caption="work" Source="function work(n)"><CODE Mode="210" Source="var total = 0;"/>)x"
            R"x(<FOR Mode="501" Source="var i = 0; i &lt; n; i++"><circle Mode="217"><IF Mode="301" Source="i % 3 == 0">)x"
            R"x(<YES Mode="303"><CODE Mode="210" Source="total += i;"/></YES><NO Mode="304">)x"
            R"x(<CODE Mode="210" Source="total -= 1;"/></NO></IF></circle></FOR>)x"
            R"x(<RETURN Mode="1005" Source="return total;"/></FUNCTION><CODE Mode="210" Source="console.log(work()x" +
            N + R"x());"/>)x";
    }
    // load reads this Language attribute back to pick the language item the runner and generator
    // use.
    return QByteArray::fromStdString(std::string(R"x(<Root Mode="0" Caption="b" Source="" Language=")x") +
                                     (python ? "Python" : "JavaScript") + "\">" + body + "</Root>");
}

// `count` statements in a function, over ten variables.
QByteArray statementsProject(bool python, int count)
{
    // k % 10 cycles over v0 to v9, so 1,000 statements assign each variable 100 times. k = 13
    // gives "v3 = 13" in Python and "var v3 = 13;" in JavaScript.
    std::string body = python ? R"x(<FUNCTION Mode="1201" Source="def main():">)x"
                              : R"x(<FUNCTION Mode="1201" Source="function main()">)x";
    for (int k = 0; k < count; ++k) {
        const std::string v = "v" + std::to_string(k % 10);
        body += R"x(<CODE Mode="210" Source=")x" + (python ? "" : std::string("var ")) + v + " = " +
                std::to_string(k) + (python ? "" : ";") + R"x("/>)x";
    }
    // main is called at top level after its definition, so the run passes through every statement
    // in it.
    body += python ? R"x(</FUNCTION><CODE Mode="210" Source="main()"/>)x"
                   : R"x(</FUNCTION><CODE Mode="210" Source="main();"/>)x";
    return QByteArray::fromStdString(std::string(R"x(<Root Mode="0" Caption="b" Source="" Language=")x") +
                                     (python ? "Python" : "JavaScript") + "\">" + body + "</Root>");
}

// A project together with the language item named by its root's Language attribute, both used by
// runOnce on every round.
struct Loaded
{
    ProjectDocument doc;
    const LanguageItem* language = nullptr;
};

void load(Loaded& l, const QByteArray& xml)
{
    (void)l.doc.loadFromText(xml, QStringLiteral("bench"));
    // Both project builders set Language to "Python" or "JavaScript", and the benchmarks use
    // l.language without a check.
    l.language = findLanguageByText(QString::fromUtf8(l.doc.root().attribute("Language").value()));
}

// Runs to the end, stepping into every node when `step` is set; returns the wall time in seconds
// and counts the pauses.
double runOnce(Loaded& l, bool step, int* pauses, QByteArray* output)
{
    // Only a stepped run asks to stop on entry; a plain run is timed from start to termination.
    RunOptions options;
    options.stopOnEntry = step;
    QString error;
    std::unique_ptr<Runner> runner =
        createRunner(l.doc.root(), *l.language, TCodeGenOptions(), options, error);
    QEventLoop loop;
    int n = 0;
    // Each pause is counted and at once answered with stepInto, so a stepped run walks to the end
    // with no key pressed.
    QObject::connect(runner.get(), &Runner::stopped, [&](const RunStep&) {
        ++n;
        runner->stepInto();
    });
    QObject::connect(runner.get(), &Runner::output, [&](const QByteArray& text, bool) {
        if (output)
            *output += text;
    });
    // terminated ends the local loop. The loop is entered only when start returns before the
    // runner is Finished.
    QObject::connect(runner.get(), &Runner::terminated, &loop, &QEventLoop::quit);
    // The timer starts after the runner is created and connected, so only the run itself is
    // measured.
    QElapsedTimer t;
    t.start();
    runner->start();
    if (runner->state() != RunState::Finished)
        loop.exec();
    if (pauses)
        *pauses = n;
    return double(t.nsecsElapsed()) / 1e9;
}

void BM_PythonRunVsPython3(benchmark::State& state)
{
    Loaded l;
    load(l, loopProject(true, int(state.range(0))));
    std::string code;
    (void)GenerateCode(l.doc.root(), l.language->unit, TCodeGenOptions(), code);
    // The generated program is written to p.py once, outside the loop, so each round times python3
    // starting and running it.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("p.py")));
    if (!f.open(QIODevice::WriteOnly))
        state.SkipWithError("cannot write the program");
    f.write(code.data(), qint64(code.size()));
    f.close();
    double runner = 0;
    double plain = 0;
    for (auto _ : state) {
        QByteArray out;
        const double r = runOnce(l, false, nullptr, &out);
        runner += r;
        state.SetIterationTime(r);
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(QStringLiteral("python3"), {f.fileName()});
        p.waitForFinished(-1);
        plain += double(t.nsecsElapsed()) / 1e9;
        // Both runs must print the same non-empty text. Otherwise the ratio would compare
        // different work.
        if (out.isEmpty() || out != p.readAllStandardOutput())
            state.SkipWithError("the outputs differ");
    }
    state.counters["python3_ms"] = plain / double(state.iterations()) * 1e3;
    // Sums of wall times, so the ratio weighs every round alike.
    state.counters["vs_python3"] = runner / plain;
}

void BM_JavaScriptRunVsPlainEngine(benchmark::State& state)
{
    Loaded l;
    load(l, loopProject(false, int(state.range(0))));
    std::string code;
    (void)GenerateCode(l.doc.root(), l.language->unit, TCodeGenOptions(), code);
    // The plain engine gets the same generated code, passed through JavaScriptRunner::scriptText,
    // and evaluates it without the runner.
    const QString plainCode = JavaScriptRunner::scriptText(code);
    double runner = 0;
    double plain = 0;
    for (auto _ : state) {
        QByteArray out;
        const double r = runOnce(l, false, nullptr, &out);
        runner += r;
        state.SetIterationTime(r);
        QElapsedTimer t;
        t.start();
        QJSEngine engine;
        QString printed;
        // log keeps only the last value, as String(x), in console.out. The program prints once, so
        // that value is its whole output. The runner's output is trimmed before the comparison.
        engine.globalObject().setProperty(
            QStringLiteral("console"),
            engine.evaluate(QStringLiteral("({log: function (x) { this.out = String(x); }})")));
        engine.evaluate(plainCode);
        printed = engine.globalObject()
                      .property(QStringLiteral("console"))
                      .property(QStringLiteral("out"))
                      .toString();
        plain += double(t.nsecsElapsed()) / 1e9;
        if (QString::fromUtf8(out).trimmed() != printed)
            state.SkipWithError("the outputs differ");
    }
    state.counters["engine_ms"] = plain / double(state.iterations()) * 1e3;
    state.counters["vs_plain_engine"] = runner / plain;
}

void BM_Step(benchmark::State& state)
{
    // range(0) is 0 for Python and 1 for JavaScript, as ArgName "javascript" labels it.
    const bool python = state.range(0) == 0;
    Loaded l;
    load(l, statementsProject(python, 1000));
    double perStep = 0;
    for (auto _ : state) {
        int pauses = 0;
        const double t = runOnce(l, true, &pauses, nullptr);
        // The program has 1,000 CODE statements in main, so fewer pauses means steps were not
        // shown.
        if (pauses < 1000)
            state.SkipWithError("too few pauses");
        // Wall time per pause, for example 2 s over 1,000 pauses gives 2 ms.
        perStep += t / pauses;
        state.SetIterationTime(t);
    }
    state.counters["step_ms"] = perStep / double(state.iterations()) * 1e3;
}

// Each round runs a million-round loop twice, once under the runner and once plainly, so the
// rounds are fixed at three.
BENCHMARK(BM_PythonRunVsPython3)->Arg(1000000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JavaScriptRunVsPlainEngine)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step)
    ->ArgName("javascript")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ostrel

int main(int argc, char** argv)
{
    // QCoreApplication provides the event loop that runOnce and QProcess need, without any window.
    return ostrel::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
