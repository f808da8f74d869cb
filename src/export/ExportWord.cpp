/*
 * Exports a laid-out chart to a Word document through a document connection. The chart root's
 * stored X, Y, W, H and E attributes are checked first. Then the document is created, its font is
 * scaled by the zoom, DrawNode draws the chart onto a WordSurface, and START and END terminators
 * frame it. All shapes are then grouped, and the document is saved and closed. writeDocxExport
 * saves to a path and renderDocxExport hands its byte array to the connection; each builds a fresh
 * connection and form for every export.
 */
#include "export/ExportWord.h"

#include "chart/DrawNode.h"
#include "export/DocxWriter.h"
#include "export/WordSurface.h"
#include "model/XmlAttributes.h"

#include <cmath>

namespace ostrel {

namespace {

// Nearest integer, a half going to the even neighbour.
double roundHalfEven(double value)
{
    // Under the default rounding mode std::nearbyint rounds to nearest with ties to even, so 2.5
    // gives 2 and 3.5 gives 4.
    return std::nearbyint(value);
}

// The walk's lengths carry the screen's defaults for a product of 0.
float scaledOr(std::int32_t value, float zoom, float fallback)
{
    // Example: BaseWidth 100 at zoom 1.5 gives 150, while BaseWidth 0, or any width at zoom 0,
    // gives the fallback, such as 80.
    const float product = float(value) * zoom;
    return product == 0.0f ? fallback : product;
}

Result checkChartAttributes(pugi::xml_node chartRoot)
{
    if (!chartRoot)
        return Result::failure(QStringLiteral("There is no chart to export."));
    // A missing attribute and one that is not a number both fail here, and the drawing below
    // relies on that when it dereferences X, Y and H unchecked.
    for (const char* name : {"X", "Y", "W", "H", "E"}) {
        if (!attrDouble(chartRoot, name))
            return Result::failure(QStringLiteral("The chart has no stored layout (attribute %1 of the chart "
                                                  "root is missing or not a number).")
                                       .arg(QString::fromLatin1(name)));
    }
    return Result::success();
}

} // namespace

Result ExportChartWord(TForm_ExportWord& exportWord, pugi::xml_node chartRoot, const QString& fileName,
                       const TVornConfig& settings)
{
    // Refuse a chart that was never laid out before a document exists, so nothing half-drawn is
    // left behind.
    if (Result checked = checkChartAttributes(chartRoot); !checked)
        return checked;

    // The settings are copied into the form, and s refers to that copy for the rest of the export.
    exportWord.settings = settings;
    const TVornConfig& s = exportWord.settings;
    ScaledLengths lengths;
    lengths.BW = scaledOr(s.BaseWidth, s.Zoom, 80);
    lengths.BH = scaledOr(s.BaseHeight, s.Zoom, 30);
    lengths.SH = scaledOr(s.SpaceHorz, s.Zoom, 20);
    lengths.SV = scaledOr(s.SpaceVert, s.Zoom, 20);

    // Any document left from an earlier export on the same form is dropped before a new one is
    // made.
    exportWord.document.reset();
    exportWord.anchor = nullptr;
    if (Result created = exportWord.connection.NewDocument(exportWord.document); !created)
        return created;
    // Whatever happens from here on, this export's document goes with it.
    struct Release
    {
        TForm_ExportWord& e;
        ~Release()
        {
            // The anchor points into the document's range, so it is cleared before the document it
            // belongs to is released.
            e.anchor = nullptr;
            e.document.reset();
        }
    } release{exportWord};

    WordDocument& document = *exportWord.document;
    document.Activate();
    // Example: font size 9 at zoom 1.5 gives 13.5, which rounds to 14, and size 11 gives 16.5,
    // which rounds to 16.
    document.Range().Font().setSize(float(roundHalfEven(double(s.FontSize) * double(s.Zoom))));
    // Drawing on the surface is placed relative to this anchor, the range of the document's last
    // paragraph.
    exportWord.anchor = &document.Paragraphs().Last().Range();

    WordSurface surface(document, exportWord.anchor, s);
    DrawNode(chartRoot, surface, lengths, s);

    const double x = *attrDouble(chartRoot, "X");
    // START sits at height SV above the chart, and the connector runs from its bottom (SV + BH)
    // down to 2·SV + BH; with SV 20 and BH 30 that is from 50 to 70.
    surface.DrawTerminator(QStringLiteral("START"), x, lengths.SV);
    surface.DrawPolyline({{x, double(lengths.SV) + lengths.BH}, {x, 2.0 * lengths.SV + lengths.BH}});
    const double xAgain = *attrDouble(chartRoot, "X");
    // Example: Y 70.4 and H 100.5 round to 70 and 100, so END is drawn at 170.
    const double yEnd =
        roundHalfEven(*attrDouble(chartRoot, "Y")) + roundHalfEven(*attrDouble(chartRoot, "H"));
    surface.DrawTerminator(QStringLiteral("END"), xAgain, yEnd);
    // Errors from drawing are collected on the surface and checked once, after every shape is
    // placed.
    if (!surface.status())
        return surface.status();

    WordShapes& shapes = document.Shapes();
    shapes.SelectAll();
    // Grouping everything selected keeps the drawn chart together as one shape in the document.
    if (Result grouped = shapes.Application().Selection().ShapeRange().Group(); !grouped)
        return grouped;

    if (Result saved = document.SaveAs2000(fileName); !saved)
        return saved;
    // The document is closed only after a successful save; on any early return the Release guard
    // drops it instead.
    document.Close();
    return Result::success();
}

Result writeDocxExport(const ExportInput& input, const QString& path)
{
    DocxConnection connection;
    TForm_ExportWord exportWord(connection);
    return ExportChartWord(exportWord, input.chartRoot, path, input.settings);
}

Result renderDocxExport(const ExportInput& input, QByteArray& bytes)
{
    DocxConnection connection(&bytes);
    TForm_ExportWord exportWord(connection);
    return ExportChartWord(exportWord, input.chartRoot, QStringLiteral("chart.docx"), input.settings);
}

} // namespace ostrel
