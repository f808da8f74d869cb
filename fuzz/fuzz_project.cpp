// Project bytes through everything a project file meets: loading, the repair pass, saving (which
// must give strict XML that loads again to the same text), generation in every language, the
// chart drawn whole and band by band at full size (which must give the same pixels), the refresh
// with a selected statement, and every export format in memory.
#include "FuzzSupport.h"

#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "codegen/CodeGenerator.h"
#include "codegen/Languages.h"
#include "export/ExportFormat.h"
#include "export/bitmap/FullSizeExport.h"
#include "model/ProjectDocument.h"
#include "model/RepairNode.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace ostrel;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ProjectDocument document;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!document.loadFromText(bytes, QStringLiteral("fuzz")))
        return 0;
    RepairNode(document.root());

    const QByteArray saved = document.toText();
    if (!fuzz::isStrictXml(saved))
        fuzz::fail("a saved project is not well-formed XML 1.0");
    ProjectDocument reopened;
    if (!reopened.loadFromText(saved, QStringLiteral("saved")))
        fuzz::fail("a saved project does not load again");
    if (reopened.toText() != saved)
        fuzz::fail("a saved project reads back differently");

    for (int i = 0; i < LanguageCount; ++i) {
        std::string code;
        (void)GenerateCode(document.root(), languageItems()[i].unit, TCodeGenOptions(), code);
    }

    // The chart drawn whole and, where it was not shrunk, band by band at full size.
    const pugi::xml_node root = document.root();
    SyncSubtreeExpandedAll(root);
    ChartDrawing whole;
    if (!DrawChart(root, TVornConfig(), {}, whole))
        return 0;
    if (whole.scale == 1.0f) {
        SyncSubtreeExpandedAll(root);
        FullSizeChart chart{root, TVornConfig(), {}};
        if (!LayOutChartFullSize(root, chart.settings, {}, chart.layout))
            fuzz::fail("a chart that could be drawn could not be laid out at full size");
        if (chart.layout.size != whole.image.size())
            fuzz::fail("the full size differs from the picture's size");
        const Result drawn = drawChartBands(chart, 37, false, [&](const QImage& band, int rows, int top) {
            for (int y = 0; y < rows; ++y) {
                if (std::memcmp(band.constScanLine(y), whole.image.constScanLine(top + y),
                                size_t(band.width()) * 4) != 0)
                    fuzz::fail("a band differs from the picture drawn whole");
            }
            return true;
        });
        if (!drawn)
            fuzz::fail("the bands could not be drawn");
    }

    // The chart as the window shows it after opening, with the last statement selected.
    SyncSubtreeExpandedAll(root);
    pugi::xml_node current = root;
    while (current.last_child())
        current = current.last_child();
    ChartDrawing drawing;
    if (!RefreshChart(root, current, TVornConfig(), {}, drawing))
        return 0;
    // The window draws the rows as they are shown: a band from the middle first, then the rest.
    ChartDrawing shown;
    SyncSubtreeExpandedAll(root);
    if (!RefreshChart(root, current, TVornConfig(), {}, shown, ChartRows::WhenShown))
        fuzz::fail("a chart drawn whole could not be drawn as shown");
    DrawChartRows(shown, shown.image.height() / 2, shown.image.height() / 2 + 100);
    FinishChart(shown);
    if (shown.image != drawing.image)
        fuzz::fail("the chart drawn as shown differs from the chart drawn whole");
    ExportInput input{root, TVornConfig(), drawing.image};
    input.settings.Zoom = drawing.scale;
    for (const ExportFormat& format : exportFormats()) {
        QByteArray file;
        (void)format.render(input, file);
    }
    return 0;
}
