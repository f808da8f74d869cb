// Cost of a chart refresh (expanded states and stripping, metrics, placement, image, walk) on
// generated documents, against the floor of allocating and filling a white image of the same
// size in the same run.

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

// A statement mix as a user writes it: detailed Code blocks, plain Code, IF, FOR and BREAK.
void appendStatement(pugi::xml_node parent, int i)
{
    auto el = [](pugi::xml_node p, const char* tag, int mode, const std::string& caption) {
        pugi::xml_node n = p.append_child(tag);
        setAttrInt(n, "Mode", mode);
        setAttr(n, "Caption", caption);
        return n;
    };
    switch (i % 5) {
    case 0:
        el(parent, "CODE", ModeCode, "x" + std::to_string(i) + " = f(x" + std::to_string(i - 1) + ");");
        break;
    case 1: {
        pugi::xml_node c = el(parent, "CODE", ModeCode, "plain");
        setAttrInt(c, "ShowDetailCode", 2);
        break;
    }
    case 2: {
        pugi::xml_node n = el(parent, "IF", ModeIf, "a > " + std::to_string(i));
        el(n, "YES", ModeYes, "YES");
        el(n, "NO", ModeElse, "NO");
        break;
    }
    case 3: {
        pugi::xml_node n = el(parent, "FOR", ModeFor, "i:=0;i<" + std::to_string(i) + ";i++");
        el(n, "circle", ModeCircleSet, "");
        break;
    }
    default:
        el(parent, "BREAK", ModeBreak, "break;");
        break;
    }
}

// `count` statements in one function.
void buildFlat(pugi::xml_document& doc, int count)
{
    pugi::xml_node root = doc.append_child("Root");
    setAttrInt(root, "Mode", ModeFile);
    pugi::xml_node fn = root.append_child("FUNCTION");
    setAttrInt(fn, "Mode", ModeFunction);
    for (int i = 0; i < count; ++i)
        appendStatement(fn, i);
}

// `count` statements nested: every loop body holds three statements and the next loop, so the
// nesting grows to a quarter of the statements (2,500 deep at 10,000) and the chart gets wide.
void buildNested(pugi::xml_document& doc, int count)
{
    pugi::xml_node root = doc.append_child("Root");
    setAttrInt(root, "Mode", ModeFile);
    pugi::xml_node body = root;
    int made = 0;
    while (made < count) {
        for (int k = 0; k < 3 && made < count; ++k, ++made)
            appendStatement(body, made % 5 == 3 ? made + 1 : made); // no FOR among the three
        if (made >= count)
            break;
        pugi::xml_node loop = body.append_child("WHILE");
        setAttrInt(loop, "Mode", ModeWhile);
        setAttr(loop, "Caption", std::string_view("more"));
        body = loop.append_child("circle");
        setAttrInt(body, "Mode", ModeCircleSet);
        ++made;
    }
}

// `count` statements as a program is written: functions of a few dozen statements, loops and
// branches nested up to four deep, multi-line Code blocks, SWITCH and TRY, and conditions long
// enough that some overflow their diamonds.
void buildTypical(pugi::xml_document& doc, int count)
{
    pugi::xml_node root = doc.append_child("Root");
    setAttrInt(root, "Mode", ModeFile);
    int made = 0;
    auto el = [&made](pugi::xml_node p, const char* tag, int mode, const std::string& caption) {
        pugi::xml_node n = p.append_child(tag);
        setAttrInt(n, "Mode", mode);
        setAttr(n, "Caption", caption);
        return n;
    };
    // Statements into `body` until `budget` is spent; deeper levels get smaller budgets.
    auto fill = [&](auto&& self, pugi::xml_node body, int budget, int depth) -> void {
        for (int k = 0; budget > 0 && made < count; ++k) {
            const std::string n = std::to_string(made);
            const int kind = depth >= 4 ? 0 : (made * 7 + depth) % 8;
            ++made;
            --budget;
            switch (kind) {
            case 1: {
                pugi::xml_node i = el(body, "IF", ModeIf, "customer.balance(" + n + ") > limit && !account.isFrozen()");
                self(self, el(i, "YES", ModeYes, "YES"), 3, depth + 1);
                self(self, el(i, "NO", ModeElse, "NO"), 2, depth + 1);
                budget -= 5;
                break;
            }
            case 2: {
                pugi::xml_node w = el(body, "WHILE", ModeWhile, "reader.hasNext()");
                self(self, el(w, "circle", ModeCircleSet, ""), 5, depth + 1);
                budget -= 5;
                break;
            }
            case 3: {
                pugi::xml_node f = el(body, "FOR", ModeFor, "int i = 0; i < items.size(); i++");
                self(self, el(f, "circle", ModeCircleSet, ""), 3, depth + 1);
                budget -= 3;
                break;
            }
            case 4: {
                pugi::xml_node sw = el(body, "SWITCH", ModeSwitch, "command");
                for (int c = 0; c < 3; ++c)
                    self(self, el(sw, "CASE", ModeCaseItem, "case " + std::to_string(c) + ":"), 1, depth + 1);
                self(self, el(sw, "DEFAULT", ModeCaseDefault, "default:"), 1, depth + 1);
                budget -= 4;
                break;
            }
            case 5: {
                pugi::xml_node t = el(body, "TRY", ModeTry, "");
                self(self, el(t, "BODY", ModeCircleSet, ""), 2, depth + 1);
                self(self, el(t, "EXCEPT", ModeCatch, "except on E: Exception do"), 1, depth + 1);
                budget -= 3;
                break;
            }
            case 6:
                el(body, "BREAK", ModeBreak, "break;");
                break;
            default:
                el(body, "CODE", ModeCode, "total" + n + " := total + price * quantity;\r\nlog(\"item " + n + "\");");
                break;
            }
        }
    };
    while (made < count) {
        pugi::xml_node fn = el(root, "FUNCTION", ModeFunction, "procedure Step" + std::to_string(made));
        fill(fill, fn, 40, 0);
    }
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
