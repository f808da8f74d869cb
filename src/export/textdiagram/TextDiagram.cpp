/*
 * Builds the text a figure shows and joins the Mermaid and PlantUML generators to the export entry
 * points. The write variants save the diagram to a path through writeOutputFile; the render
 * variants hand it back in bytes and always report success.
 */
#include "export/textdiagram/TextDiagram.h"

#include "chart/ChartMetrics.h"
#include "chart/ChartText.h"
#include "model/NodeKinds.h"
#include "model/OutputStream.h"
#include "model/XmlAttributes.h"

namespace ostrel {

QStringList figureLines(pugi::xml_node node, const TVornConfig& settings)
{
    const int mode = modeOf(node);
    QStringList lines;
    // Code shown without detail ignores its caption and falls through to its kind's name.
    const bool named = mode == ModeCode && !IsCodeDetailed(node, settings.DefaultShowDetail);
    if (!named) {
        for (const QString& line : splitTextLines(attrQString(node, "Caption")))
            lines << trimBlanksAndControls(line);
        while (!lines.isEmpty() && lines.first().isEmpty())
            lines.removeFirst();
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    // A caption that is empty or only blank lines also gives the kind's name, so a figure never
    // has zero lines.
    if (lines.isEmpty())
        lines << GetModeName(mode);
    return lines;
}

namespace {

Result writeText(const QString& path, const QByteArray& text)
{
    return writeOutputFile(path, text);
}

} // namespace

Result writeMermaidExport(const ExportInput& input, const QString& path)
{
    return writeText(path, mermaidChart(input.chartRoot, input.settings));
}

Result renderMermaidExport(const ExportInput& input, QByteArray& bytes)
{
    bytes = mermaidChart(input.chartRoot, input.settings);
    return Result::success();
}

Result writePlantUmlExport(const ExportInput& input, const QString& path)
{
    return writeText(path, plantUmlChart(input.chartRoot, input.settings));
}

Result renderPlantUmlExport(const ExportInput& input, QByteArray& bytes)
{
    bytes = plantUmlChart(input.chartRoot, input.settings);
    return Result::success();
}

} // namespace ostrel
