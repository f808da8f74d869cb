// The Code page and the options dialog's preview as a user waits for them:
//   - Generate on a 10,000-statement project and show the text highlighted in the editor (the
//     whole text styled, then one paint), against generating the same text alone ("vs_generate").
//   - One step of a spin field in the options dialog, which redraws the preview, against drawing
//     the sample chart alone ("vs_drawchart"); a frame at 60 Hz lasts 16.7 ms.
// Ratios compare the CPU time of this thread, measured in turns within the same run.
#include "BenchSupport.h"
#include "chart/ChartRefresh.h"
#include "codegen/CodeGenerator.h"
#include "model/ProjectDocument.h"
#include "model/RepairNode.h"
#include "ui/CodePage.h"
#include "ui/OptionsPreview.h"
#include "ui/TForm_Options.h"

#include <QApplication>
#include <QSpinBox>
#include <Qsci/qsciscintilla.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

namespace ostrel {
namespace {

using namespace ostrel::bench;

// A program as users write them: functions of about forty statements mixing two-line CODE
// blocks, IF with both branches, FOR, WHILE, REPEAT, SWITCH with three cases and a default, and
// TRY, with captions and comments (which become comment lines). The repair pass completes the
// fixed parts.
QByteArray makeProject(int statements)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Root Mode=\"0\" Caption=\"bench\" Source=\"bench.c\" Comment=\"\">\n";
    int made = 0;
    auto code = [&](const std::string& n) {
        ++made;
        xml += "<CODE Mode=\"210\" Caption=\"update " + n + "\" Source=\"total" + n +
               " = total + price * quantity;&#13;&#10;log(&quot;item " + n + "&quot;);\" Comment=\"step " +
               n + "\"/>\n";
    };
    while (made < statements) {
        const std::string f = std::to_string(made);
        xml +=
            "<FUNCTION Mode=\"1201\" Caption=\"Step" + f + "\" Source=\"void Step" + f + "(int count)\">\n";
        for (int k = 0; k < 8 && made < statements; ++k) {
            const std::string n = std::to_string(made);
            switch (k) {
            case 1:
                ++made;
                xml += "<IF Mode=\"301\" Caption=\"over limit " + n + "\" Source=\"balance(" + n +
                       ") &gt; limit\"><YES Mode=\"303\">";
                code(n);
                xml += "</YES><NO Mode=\"304\">";
                code(n);
                xml += "</NO></IF>\n";
                break;
            case 2:
                ++made;
                xml += "<FOR Mode=\"501\" Caption=\"each item\" Source=\"int i = 0; i &lt; count; "
                       "i++\"><circle>";
                code(n);
                xml += "</circle></FOR>\n";
                break;
            case 3:
                ++made;
                xml += "<WHILE Mode=\"601\" Caption=\"read\" Source=\"reader.hasNext()\"><circle>";
                code(n);
                xml += "</circle></WHILE>\n";
                break;
            case 4:
                ++made;
                xml += "<REPEAT Mode=\"701\" Caption=\"retry\" Source=\"done\"><circle>";
                code(n);
                xml += "</circle></REPEAT>\n";
                break;
            case 5:
                ++made;
                xml += "<SWITCH Mode=\"801\" Caption=\"command\" Source=\"command\">";
                for (int c = 0; c < 3; ++c) {
                    xml += "<CASE Mode=\"804\" Caption=\"case " + std::to_string(c) + "\" Source=\"" +
                           std::to_string(c) + "\">";
                    code(n);
                    xml += "<BREAK Mode=\"1003\" Caption=\"break\" Source=\"break;\"/></CASE>";
                    ++made;
                }
                xml += "<DEFAULT Mode=\"805\" Caption=\"default\">";
                code(n);
                xml += "</DEFAULT></SWITCH>\n";
                break;
            case 6:
                ++made;
                xml += "<TRY Mode=\"901\" Caption=\"guard\"><BODY Mode=\"902\">";
                code(n);
                xml += "</BODY><EXCEPT Mode=\"903\" Caption=\"Except\" Source=\"Exception e\">";
                code(n);
                xml += "</EXCEPT></TRY>\n";
                break;
            default:
                code(n);
                break;
            }
        }
        xml += "</FUNCTION>\n";
    }
    xml += "</Root>\n";
    return QByteArray(xml.data(), qsizetype(xml.size()));
}

ProjectDocument& project(int statements)
{
    static std::map<int, std::unique_ptr<ProjectDocument>> cache;
    auto& doc = cache[statements];
    if (!doc) {
        doc = std::make_unique<ProjectDocument>();
        if (!doc->loadFromText(makeProject(statements), QStringLiteral("bench")).ok())
            std::abort();
        RepairNode(doc->root());
    }
    return *doc;
}

const LanguageItem& languageAt(std::int64_t index)
{
    return languageItems()[index];
}

void BM_GenerateAndShow(benchmark::State& state)
{
    ProjectDocument& doc = project(int(state.range(0)));
    const LanguageItem& language = languageAt(state.range(1));
    const TVornConfig settings;
    TCodeGenOptions options;
    options.AddCaption = settings.AddCaption;
    options.AddComment = settings.AddComment;
    options.Indent = settings.Indent;

    CodePage page;
    page.resize(900, 700);
    page.setLanguage(language);
    page.show();
    QsciScintilla* editor = page.editor();

    double showCpu = 0;
    double floorCpu = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        editor->clear(); // every round replaces a text of the same size, as Generate after Generate
        const Timing t = timed([&] {
            if (!page.generate(doc.root(), language, settings).ok())
                state.SkipWithError("generation failed");
            editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
            editor->viewport()->repaint();
        });
        state.SetIterationTime(t.wall);
        showCpu += t.cpu;
        std::string out;
        floorCpu += timed([&] {
                        if (!GenerateCode(doc.root(), language.unit, options, out).ok())
                            state.SkipWithError("generation failed");
                        benchmark::DoNotOptimize(out.data());
                    }).cpu;
        bytes = out.size();
    }
    state.counters["lines"] = editor->lines();
    state.counters["text_MB"] = double(bytes) / 1e6;
    state.counters["generate_cpu_ms"] = floorCpu / double(state.iterations()) * 1e3;
    state.counters["vs_generate"] = showCpu / floorCpu;
}

void BM_PreviewSpinStep(benchmark::State& state)
{
    TVornConfig settings;
    TForm_Options dialog(settings, QString());
    dialog.setControlsFromSettings();
    QSpinBox* spin = dialog.baseWidthEdit();
    const TVornConfig record = dialog.readControls();

    double stepCpu = 0;
    double floorCpu = 0;
    bool up = true;
    for (auto _ : state) {
        const int drawn = dialog.previewDrawCount();
        const Timing t = timed([&] {
            // Up and down in turns, so the picture keeps its size.
            up ? spin->stepUp() : spin->stepDown();
        });
        up = !up;
        if (dialog.previewDrawCount() != drawn + 1)
            state.SkipWithError("the spin step did not redraw the preview");
        state.SetIterationTime(t.wall);
        stepCpu += t.cpu;

        pugi::xml_document sample;
        buildOptionsSample(sample);
        ChartDrawing drawing;
        floorCpu += timed([&] {
                        if (!DrawChart(sample.document_element(), record, {}, drawing).ok())
                            state.SkipWithError("sample not drawn");
                        benchmark::DoNotOptimize(drawing.image.constBits());
                    }).cpu;
    }
    state.counters["drawchart_cpu_us"] = floorCpu / double(state.iterations()) * 1e6;
    state.counters["vs_drawchart"] = stepCpu / floorCpu;
}

BENCHMARK(BM_GenerateAndShow)
    ->ArgNames({"statements", "language"})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({10000, 3})
    ->Args({10000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewSpinStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ostrel

int main(int argc, char** argv)
{
    return ostrel::bench::runBenchmarks<QApplication>(argc, argv);
}
