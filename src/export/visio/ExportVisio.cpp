/*
 * Exports the chart through a Visio automation interface. It checks the stored chart box, creates
 * an application from the exporter's factory and adds a document. It then draws START, its
 * connecting line and END, draws the tree through DrawNode, and finally saves and quits. The write
 * variant uses the file-based application; the render variant uses the in-memory one for the
 * caller's bytes.
 */
#include "export/visio/ExportVisio.h"

#include "chart/ChartNumbers.h"
#include "chart/ChartRefresh.h"
#include "chart/DrawNode.h"
#include "export/StoredChartBox.h"
#include "export/visio/VisioSurface.h"
#include "export/visio/VsdxWriter.h"

namespace ostrel {

QString visioMissingMessage()
{
    return QStringLiteral("\rThe function need install MS Visio at first!\r");
}

Result ExportChartVisio(VisioExport& exporter, pugi::xml_node chartRoot, const QString& fileName,
                        const TVornConfig& settings, const ChartLayout* layout)
{
    // A chart that was never laid out is refused before anything is created.
    ChartBox box;
    if (Result checked = readStoredChartBox(chartRoot, box, layout); !checked)
        return checked;

    // Cleared before any later failure can return, so a failed run leaves no pointer to an earlier
    // drawing.
    exporter.drawing = nullptr;
    exporter.application = exporter.factory ? exporter.factory() : nullptr;
    if (!exporter.application)
        return Result::failure(visioMissingMessage());
    VisioReply<VisioDocument> drawing =
        exporter.application->Documents().AddEx(visioFlowchartTemplate(), 0, 4);
    if (!drawing)
        return Result::failure(visioMissingMessage());
    exporter.drawing = drawing.get();

    // The surface and DrawNode read the exporter's copy of the settings, so it is taken before the
    // lengths are computed.
    exporter.settings = settings;
    const ScaledLengths lengths = chartLengths(exporter.settings, exporter.settings.Zoom);

    VisioSurface surface(*exporter.application, exporter.settings);
    surface.DrawTerminator(QStringLiteral("START"), box.X, lengths.SV);
    // A vertical line under START: with SV 20 and BH 30 it runs from y 50 to 70.
    surface.DrawPolyline({{box.X, double(lengths.SV) + lengths.BH}, {box.X, 2.0 * lengths.SV + lengths.BH}});
    // END sits at the rounded bottom of the box, each part rounded half to even: Y 10.5 and H 20.5
    // give 10 + 20 = 30.
    surface.DrawTerminator(QStringLiteral("END"), box.X, roundHalfEven(box.Y) + roundHalfEven(box.H));

    DrawNode(chartRoot, surface, lengths, exporter.settings, layout);
    if (!surface.status())
        return surface.status();

    VisioReply<VisioDocument> active = exporter.application->ActiveDocument();
    if (!active)
        return Result::failure(active.error());
    Result saved = active->SaveAsex(fileName, 0);
    if (!saved)
        return saved;
    exporter.application->Quit();
    exporter.drawing = nullptr; // closed with the application
    return Result::success();
}

Result writeVisioExport(const ExportInput& input, const QString& path)
{
    VisioExport exporter(&createVsdxApplication);
    return ExportChartVisio(exporter, input.chartRoot, path, input.settings, input.layout);
}

Result renderVisioExport(const ExportInput& input, QByteArray& bytes)
{
    // bytes is captured by reference, so the factory, called inside ExportChartVisio, still refers
    // to the caller's buffer.
    VisioExport exporter([&bytes] { return createVsdxApplicationInMemory(&bytes); });
    return ExportChartVisio(exporter, input.chartRoot, QStringLiteral("chart.vsdx"), input.settings,
                            input.layout);
}

} // namespace ostrel
