// Importing the generated code of a big project against generating it, in every language, at 1,000
// and 10,000 statements. Each figure carries "vs_generate": the CPU time of the import divided by
// that of generating the same code in the same run, which must stay at 2 or below.
#include "BenchDocuments.h"
#include "BenchSupport.h"
#include "codegen/CodeGenerator.h"
#include "codegen/Languages.h"
#include "import/ImportSource.h"

#include <QGuiApplication>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>

namespace ostrel {
namespace {

using namespace ostrel::bench;

// The realistic benchmark project with a Source on every statement, in the style of one language.
enum class Style
{
    CFamily,
    Pascal,
    Python
};

void fillSources(pugi::xml_node node, Style style, int& counter)
{
    const bool pascal = style == Style::Pascal;
    const bool python = style == Style::Python;
    const std::string n = std::to_string(++counter);
    std::string src;
    switch (modeOf(node)) {
    case ModeFunction:
        src = pascal   ? "procedure Step" + n + "(A: Integer);"
              : python ? "def step" + n + "(a):"
                       : "static void step" + n + "(int a)";
        break;
    case ModeCode:
        src = pascal ? "X" + n + " := F(X" + n + ", 'text {" + n + "}');"
                     : "x" + n + " = f(x" + n + ", \"{" + n + "}\")" + (python ? "" : ";");
        break;
    case ModeIf:
    case ModeWhile:
    case ModeRepeat:
        src = pascal   ? "(A > " + n + ") and not Done"
              : python ? "a > " + n + " and not done"
                       : "a > " + n + " && !done";
        break;
    case ModeFor:
        src = pascal ? "I := 0 to " + n : python ? "i in range(" + n + ")" : "int i = 0; i < " + n + "; i++";
        break;
    case ModeSwitch:
        src = pascal ? "Key" : "key";
        break;
    case ModeCaseItem:
        src = n;
        break;
    case ModeCatch:
        src = pascal ? "except" : python ? "Exception as e" : "Exception e";
        break;
    case ModeBreak:
        src = pascal ? "Break;" : python ? "break" : "break;";
        break;
    case ModeContinue:
        src = pascal ? "Continue;" : python ? "continue" : "continue;";
        break;
    case ModeReturn:
        src = pascal ? "Exit;" : python ? "return" : "return;";
        break;
    default:
        break;
    }
    if (!src.empty())
        setAttr(node, "Source", src);
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        fillSources(c, style, counter);
}

const std::string& codeOf(int statements, const LanguageItem& language)
{
    static std::map<std::pair<int, int>, std::string> cache;
    std::string& code = cache[{statements, language.index}];
    if (code.empty()) {
        pugi::xml_document doc;
        buildRealistic(doc, statements);
        int counter = 0;
        const Style style = language.unit == GeneratorUnit::XMLPascal   ? Style::Pascal
                            : language.unit == GeneratorUnit::XMLPython ? Style::Python
                                                                        : Style::CFamily;
        fillSources(doc.document_element(), style, counter);
        if (!GenerateCode(doc.document_element(), language.unit, TCodeGenOptions(), code).ok())
            std::abort();
    }
    return code;
}

void BM_ImportVsGenerate(benchmark::State& state)
{
    const LanguageItem& language = languageItems()[state.range(1)];
    const std::string& code = codeOf(int(state.range(0)), language);
    // The bytes of the file, as the command line reads them.
    const QByteArray text = QByteArray::fromStdString(code);
    pugi::xml_document project;
    if (!importSourceBytes(text, language, QStringLiteral("bench"), project).ok())
        std::abort();

    double importCpu = 0, generateCpu = 0;
    for (auto _ : state) {
        pugi::xml_document imported;
        const Timing t = timed([&] {
            if (!importSourceBytes(text, language, QStringLiteral("bench"), imported).ok())
                std::abort();
        });
        state.SetIterationTime(t.wall);
        importCpu += t.cpu;
        std::string out;
        generateCpu += timed([&] {
                           benchmark::DoNotOptimize(GenerateCode(project.document_element(), language.unit,
                                                                 TCodeGenOptions(), out));
                       }).cpu;
    }
    state.SetLabel(language.text);
    state.counters["vs_generate"] = importCpu / generateCpu;
    state.counters["generate_cpu_ms"] = generateCpu / double(state.iterations()) * 1e3;
    state.counters["code_MB"] = double(code.size()) / 1e6;
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {1000, 10000})
        for (int language = 0; language < LanguageCount; ++language) {
            if (canImportLanguage(languageItems()[language]))
                b->Args({n, language});
        }
    b->ArgNames({"statements", "language"})->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ImportVsGenerate)->Apply(sizes);

} // namespace
} // namespace ostrel

int main(int argc, char** argv)
{
    // Keep freed memory in the process, as bench_model does: otherwise every run pays again for
    // fresh pages from the system, and that cost, not the work measured, decides the figures.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    return ostrel::bench::runBenchmarks<QGuiApplication>(argc, argv);
}
