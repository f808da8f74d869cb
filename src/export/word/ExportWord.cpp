/*
 * Runs one Word export: it checks the chart's stored box, opens a new document through the
 * connection, sets the base font size, draws the chart plus START and END terminators with a line
 * between, groups every top-level shape and saves. The document and anchor stay in the WordExport
 * only for this run; the two entry points differ only in the connection they give it.
 */
#include "export/word/ExportWord.h"

#include "chart/ChartNumbers.h"
#include "chart/ChartRefresh.h"
#include "chart/DrawNode.h"
#include "export/StoredChartBox.h"
#include "export/word/DocxConnection.h"
#include "export/word/WordSurface.h"

namespace ostrel {

Result ExportChartWord(WordExport& exportWord, pugi::xml_node chartRoot, const QString& fileName,
                       const TVornConfig& settings, const ChartLayout* layout)
{
    // Refuse a chart that was never laid out before a document exists, so nothing half-drawn is
    // left behind.
    ChartBox box;
    if (Result checked = readStoredChartBox(chartRoot, box, layout); !checked)
        return checked;

    exportWord.settings = settings;
    const TVornConfig& s = exportWord.settings;
    const ScaledLengths lengths = chartLengths(s, s.Zoom);

    // A document left over from an earlier export is dropped before a new one is created.
    exportWord.document.reset();
    exportWord.anchor = nullptr;
    if (Result created = exportWord.connection.NewDocument(exportWord.document); !created)
        return created;
    // Whatever happens from here on, this export's document goes with it.
    struct Release
    {
        WordExport& e;
        // The anchor is cleared before the document is dropped, because the anchor is a range
        // inside that document.
        ~Release()
        {
            e.anchor = nullptr;
            e.document.reset();
        }
    } release{exportWord};

    WordDocument& document = *exportWord.document;
    document.Activate();
    // The base font size is FontSize times Zoom, rounded half to even: 10 at zoom 1.5 gives 15.
    document.Range().Font().setSize(float(roundHalfEven(double(s.FontSize) * double(s.Zoom))));
    // Every shape is added with the last paragraph's range as its anchor.
    exportWord.anchor = &document.Paragraphs().Last().Range();

    WordSurface surface(document, exportWord.anchor, s);
    DrawNode(chartRoot, surface, lengths, s, layout);

    surface.DrawTerminator(QStringLiteral("START"), box.X, lengths.SV);
    // The line runs at the box's x from SV + BH down to 2 * SV + BH, one SV long, joining START to
    // the chart.
    surface.DrawPolyline({{box.X, double(lengths.SV) + lengths.BH}, {box.X, 2.0 * lengths.SV + lengths.BH}});
    surface.DrawTerminator(QStringLiteral("END"), box.X, roundHalfEven(box.Y) + roundHalfEven(box.H));
    if (!surface.status())
        return surface.status();

    WordShapes& shapes = document.Shapes();
    // Grouping every top-level shape leaves the chart as one group shape; Group fails when fewer
    // than two shapes are selected.
    shapes.SelectAll();
    if (Result grouped = shapes.Application().Selection().ShapeRange().Group(); !grouped)
        return grouped;

    if (Result saved = document.SaveAs2000(fileName); !saved)
        return saved;
    // Release still runs after Close and drops the document.
    document.Close();
    return Result::success();
}

Result writeDocxExport(const ExportInput& input, const QString& path)
{
    DocxConnection connection;
    WordExport exportWord(connection);
    return ExportChartWord(exportWord, input.chartRoot, path, input.settings, input.layout);
}

Result renderDocxExport(const ExportInput& input, QByteArray& bytes)
{
    DocxConnection connection(&bytes);
    WordExport exportWord(connection);
    return ExportChartWord(exportWord, input.chartRoot, QStringLiteral("chart.docx"), input.settings,
                           input.layout);
}

} // namespace ostrel
