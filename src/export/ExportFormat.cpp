/*
 * Holds the single table of export formats and the lookup into it by id or file name. Each
 * format's writer and renderer are wrapped at compile time by the templates below, so running out
 * of memory becomes a failed Result instead of an exception. The table stores only these wrapped
 * functions. Callers receive the table by reference and find a format through its id or through a
 * file name's extension.
 */
#include "export/ExportFormat.h"

#include "export/bitmap/BitmapExport.h"
#include "export/pdf/PdfExport.h"
#include "export/svg/ExportSvg.h"
#include "export/textdiagram/TextDiagram.h"
#include "export/visio/ExportVisio.h"
#include "export/word/ExportWord.h"

#include <QFileInfo>

namespace ostrel {

namespace {

// Every format's write and render, with running out of memory turned into a failure.
template <Result (*Write)(const ExportInput&, const QString&)>
Result guardedWrite(const ExportInput& input, const QString& path)
{
    return guardMemory(path, [&] { return Write(input, path); });
}

template <Result (*Render)(const ExportInput&, QByteArray&)>
Result guardedRender(const ExportInput& input, QByteArray& bytes)
{
    try {
        // Rendering has no path to name, so the memory failure is caught here with a plain
        // message.
        return Render(input, bytes);
    } catch (const std::bad_alloc&) {
        return Result::failure(QStringLiteral("There is not enough memory to make the document."));
    }
}

template <Result (*Write)(const FullSizeChart&, const QString&, const ExportProgress&)>
Result guardedFullSize(const FullSizeChart& chart, const QString& path, const ExportProgress& progress)
{
    // Full-size writers get the same guard, with the progress passed through.
    return guardMemory(path, [&] { return Write(chart, path, progress); });
}

// The vector picture of a chart laid out at full size is the ordinary one, at the layout's scale.
Result writeFullSizeSvg(const FullSizeChart& chart, const QString& path, const ExportProgress&)
{
    // The picture stays empty, since the vector writer draws the chart itself; progress is not
    // reported.
    ExportInput input{chart.chartRoot, chart.settings, QImage()};
    // Zoom takes the scale the layout was made at, and `layout` points at the layout's numbers, so
    // the writer reads positions from them rather than from the elements' attributes.
    input.settings.Zoom = chart.layout.scale;
    input.layout = chart.layout.layout.get();
    return writeSvgExport(input, path);
}

} // namespace

const std::vector<ExportFormat>& exportFormats()
{
    // Built once, on the first call, each entry in the struct's field order; menuPlace, not the
    // table order, orders the Export menu. PNG has no menu text or tool button and is reached
    // through the bitmap entry. Only bmp, png and svg write at full size, and only pdf offers
    // paper sizes. Mermaid and PlantUML are layout-only with no tool button, and only bmp and png
    // take the picture as shown.
    static const std::vector<ExportFormat> formats = {
        {QStringLiteral("bmp"), QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral(".bmp"), QString(),
         guardedWrite<writeBmpExport>, guardedRender<renderBmpExport>, guardedFullSize<writeFullSizeBmp>,
         false, false, true, QStringLiteral("&Bitmap picture (PNG, BMP)..."), 4,
         QStringLiteral("export-bitmap"), QStringLiteral("Export chart to Bmp")},
        {QStringLiteral("png"), QStringLiteral("PNG images (*.png)"), QStringLiteral(".png"), QString(),
         guardedWrite<writePngExport>, guardedRender<renderPngExport>, guardedFullSize<writeFullSizePng>,
         false, false, true},
        {QStringLiteral("svg"), QStringLiteral("SVG document(*.svg)"), QStringLiteral(".svg"),
         QStringLiteral("\r   ---   Export SVG successfully!   ---   \r"), guardedWrite<writeSvgExport>,
         guardedRender<renderSvgExport>, guardedFullSize<writeFullSizeSvg>, false, false, false,
         QStringLiteral("S&VG picture..."), 3, QStringLiteral("export-svg"),
         QStringLiteral("Export chart as SVG")},
        {QStringLiteral("docx"), QStringLiteral("Ms Word document (*.docx)"), QStringLiteral(".docx"),
         QStringLiteral("\r\r   ---   Export Word successfully!   ---   \r\r"), guardedWrite<writeDocxExport>,
         guardedRender<renderDocxExport>, nullptr, false, false, false,
         QStringLiteral("&Word document (.docx)..."), 1, QStringLiteral("export-word"),
         QStringLiteral("Export chart as Word")},
        {QStringLiteral("vsdx"), QStringLiteral("Ms Visio document (*.vsdx)"), QStringLiteral(".vsdx"),
         QStringLiteral("\r   ---   Export VISIO successfully!   ---   \r"), guardedWrite<writeVisioExport>,
         guardedRender<renderVisioExport>, nullptr, false, false, false,
         QStringLiteral("&Visio drawing (.vsdx)..."), 2, QStringLiteral("export-visio"),
         QStringLiteral("Export chart as Visio")},
        {QStringLiteral("pdf"), QStringLiteral("PDF document (*.pdf)"), QStringLiteral(".pdf"), QString(),
         guardedWrite<writePdfExport>, guardedRender<renderPdfExport>, nullptr, true, false, false,
         QStringLiteral("&PDF document..."), 5, QStringLiteral("export-pdf"),
         QStringLiteral("Export chart as PDF")},
        {QStringLiteral("mermaid"), QStringLiteral("Mermaid flowchart (*.mmd)"), QStringLiteral(".mmd"),
         QString(), guardedWrite<writeMermaidExport>, guardedRender<renderMermaidExport>, nullptr, false,
         true, false, QStringLiteral("&Mermaid flowchart (.mmd)..."), 6},
        {QStringLiteral("plantuml"), QStringLiteral("PlantUML activity diagram (*.puml)"),
         QStringLiteral(".puml"), QString(), guardedWrite<writePlantUmlExport>,
         guardedRender<renderPlantUmlExport>, nullptr, false, true, false,
         QStringLiteral("Plant&UML activity diagram (.puml)..."), 7},
    };
    return formats;
}

const ExportFormat* findExportFormat(const QString& idOrFileName)
{
    // The suffix of "chart.SVG" is "SVG"; a bare id such as "svg" has none.
    const QString suffix = QFileInfo(idOrFileName).suffix();
    // An exact id wins first, so "png" names PNG although it has no suffix.
    for (const ExportFormat& f : exportFormats()) {
        if (idOrFileName.compare(f.id, Qt::CaseInsensitive) == 0)
            return &f;
    }
    for (const ExportFormat& f : exportFormats()) {
        // Example: "chart.mmd" differs from the id "mermaid", but ".mmd" without its dot matches;
        // a bare "mmd" has no suffix and matches nothing.
        if (!suffix.isEmpty() && (suffix.compare(f.id, Qt::CaseInsensitive) == 0 ||
                                  QStringView(f.extension).mid(1).compare(suffix, Qt::CaseInsensitive) == 0))
            return &f;
    }
    return nullptr;
}

} // namespace ostrel
