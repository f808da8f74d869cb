#include "export/ExportFormat.h"

#include "export/bitmap/BitmapExport.h"
#include "export/pdf/PdfExport.h"
#include "export/svg/ExportSvg.h"
#include "export/textdiagram/TextDiagram.h"
#include "export/visio/ExportVisio.h"
#include "export/word/ExportWord.h"

#include <QFileInfo>

namespace ostrel {

const std::vector<ExportFormat>& exportFormats()
{
    static const std::vector<ExportFormat> formats = {
        {QStringLiteral("bmp"), QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral(".bmp"), QString(),
         writeBmpExport, renderBmpExport},
        {QStringLiteral("png"), QStringLiteral("PNG images (*.png)"), QStringLiteral(".png"), QString(),
         writePngExport, renderPngExport},
        {QStringLiteral("svg"), QStringLiteral("SVG document(*.svg)"), QStringLiteral(".svg"),
         QStringLiteral("\r   ---   Export SVG successfully!   ---   \r"), writeSvgExport, renderSvgExport},
        {QStringLiteral("docx"), QStringLiteral("Ms Word document (*.docx)"), QStringLiteral(".docx"),
         QStringLiteral("\r\r   ---   Export Word successfully!   ---   \r\r"), writeDocxExport,
         renderDocxExport},
        {QStringLiteral("vsdx"), QStringLiteral("Ms Visio document (*.vsdx)"), QStringLiteral(".vsdx"),
         QStringLiteral("\r   ---   Export VISIO successfully!   ---   \r"), writeVisioExport,
         renderVisioExport},
        {QStringLiteral("pdf"), QStringLiteral("PDF document (*.pdf)"), QStringLiteral(".pdf"), QString(),
         writePdfExport, renderPdfExport},
        {QStringLiteral("mermaid"), QStringLiteral("Mermaid flowchart (*.mmd)"), QStringLiteral(".mmd"),
         QString(), writeMermaidExport, renderMermaidExport},
        {QStringLiteral("plantuml"), QStringLiteral("PlantUML activity diagram (*.puml)"),
         QStringLiteral(".puml"), QString(), writePlantUmlExport, renderPlantUmlExport},
    };
    return formats;
}

const ExportFormat* findExportFormat(const QString& idOrFileName)
{
    const QString suffix = QFileInfo(idOrFileName).suffix();
    for (const ExportFormat& f : exportFormats()) {
        if (idOrFileName.compare(f.id, Qt::CaseInsensitive) == 0)
            return &f;
    }
    for (const ExportFormat& f : exportFormats()) {
        if (!suffix.isEmpty() && (suffix.compare(f.id, Qt::CaseInsensitive) == 0 ||
                                  QStringView(f.extension).mid(1).compare(suffix, Qt::CaseInsensitive) == 0))
            return &f;
    }
    return nullptr;
}

} // namespace ostrel
