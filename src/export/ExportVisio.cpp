/*
 * Draws the chart into a Visio-style document through an application object made by the exporter's
 * factory: one that writes a .vsdx file, or one handed a byte array. The export opens a document
 * from the flowchart template and requires the chart root's X, Y, W, H and E stored by the last
 * drawing. It draws the START and END terminators and the line below START, then lets DrawNode
 * walk the tree onto a VisioSurface. Last, it saves the active document and quits the application.
 */
#include "export/ExportVisio.h"

#include "chart/DrawNode.h"
#include "export/VisioSurface.h"
#include "export/VsdxWriter.h"
#include "model/XmlAttributes.h"

#include <cmath>

namespace ostrel {

namespace {

// The walk's lengths: the settings times the zoom, with the chart's own defaults where that
// product is zero.
ScaledLengths walkLengths(const TVornConfig& settings)
{
    // Example: BaseWidth 100 at zoom 1.5 gives 150; a BaseWidth of 0, or a zoom of 0, gives 80.
    auto scaled = [&](std::int32_t value, float fallback) {
        const float product = float(value) * settings.Zoom;
        return product == 0.0f ? fallback : product;
    };
    ScaledLengths lengths;
    lengths.BW = scaled(settings.BaseWidth, 80);
    lengths.BH = scaled(settings.BaseHeight, 30);
    lengths.SH = scaled(settings.SpaceHorz, 20);
    lengths.SV = scaled(settings.SpaceVert, 20);
    return lengths;
}

Result missingPosition(const char* attribute)
{
    return Result::failure(
        QStringLiteral("The chart root has no stored %1: the chart has to be drawn before it "
                       "can be exported.")
            .arg(QLatin1String(attribute)));
}

} // namespace

QString visioMissingMessage()
{
    return QStringLiteral("\rThe function need install MS Visio at first!\r");
}

Result ExportChartVisio(TForm_ExportVisio& exporter, pugi::xml_node chartRoot, const QString& fileName,
                        const TVornConfig& settings)
{
    exporter.drawing = nullptr;
    // No factory, or a factory that makes nothing, reports the same missing-Visio message as a
    // document that cannot be added.
    exporter.application = exporter.factory ? exporter.factory() : nullptr;
    if (!exporter.application)
        return Result::failure(visioMissingMessage());
    VisioReply<VisioDocument> drawing =
        exporter.application->Documents().AddEx(visioFlowchartTemplate(), 0, 4);
    if (!drawing)
        return Result::failure(visioMissingMessage());
    exporter.drawing = drawing.get();

    exporter.settings = settings;
    const ScaledLengths lengths = walkLengths(exporter.settings);

    // All five are checked before anything is drawn; the first one missing fails with its name.
    for (const char* name : {"X", "Y", "W", "H", "E"}) {
        if (!attrDouble(chartRoot, name))
            return missingPosition(name);
    }
    VisioSurface surface(*exporter.application, exporter.settings);
    const double x = *attrDouble(chartRoot, "X");
    surface.DrawTerminator(QStringLiteral("START"), x, lengths.SV);
    // With SV 20 and BH 30, START's top is at 20 and the line runs from its bottom at 50 down to
    // 70.
    surface.DrawPolyline({{x, double(lengths.SV) + lengths.BH}, {x, 2.0 * lengths.SV + lengths.BH}});

    // END's top is the rounded Y plus the rounded H of the chart root.
    const double endTop =
        std::nearbyint(*attrDouble(chartRoot, "Y")) + std::nearbyint(*attrDouble(chartRoot, "H"));
    surface.DrawTerminator(QStringLiteral("END"), *attrDouble(chartRoot, "X"), endTop);

    DrawNode(chartRoot, surface, lengths, exporter.settings);
    // Failures on the surface during the walk are collected and reported once, after it.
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
    TForm_ExportVisio exporter(&createVsdxApplication);
    return ExportChartVisio(exporter, input.chartRoot, path, input.settings);
}

Result renderVisioExport(const ExportInput& input, QByteArray& bytes)
{
    // The in-memory application is given `bytes`; the fixed name goes to the save call.
    TForm_ExportVisio exporter([&bytes] { return createVsdxApplicationInMemory(&bytes); });
    return ExportChartVisio(exporter, input.chartRoot, QStringLiteral("chart.vsdx"), input.settings);
}

} // namespace ostrel
