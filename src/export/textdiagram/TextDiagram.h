#pragma once

#include "export/ExportFormat.h"

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

namespace ostrel {

// The chart as text that Markdown renderers draw: a Mermaid `flowchart TD` or a PlantUML
// activity diagram of the chart root's subtree. Both follow the structure of the tree, not the
// chart's positions: START and END, decisions for IF, FOR, WHILE, REPEAT and SWITCH, boxes for
// the rest. A compound statement that the chart shows collapsed is one box with its kind's name,
// and Code without detail shows its kind's name, as in the chart. BREAK, CONTINUE and EXIT lead
// where control goes (after their loop or SWITCH, to their loop's test, to the end), never into
// the statement after them.
QByteArray mermaidChart(pugi::xml_node chartRoot, const TVornConfig& settings);
QByteArray plantUmlChart(pugi::xml_node chartRoot, const TVornConfig& settings);

// The "mermaid" and "plantuml" entries of the export formats.
Result writeMermaidExport(const ExportInput& input, const QString& path);
Result renderMermaidExport(const ExportInput& input, QByteArray& bytes);
Result writePlantUmlExport(const ExportInput& input, const QString& path);
Result renderPlantUmlExport(const ExportInput& input, QByteArray& bytes);

// What a figure of the text diagrams says: the caption, or the kind's name where the caption is
// blank or the chart shows the name; its lines, trimmed, without blank ones at the ends.
QStringList figureLines(pugi::xml_node node, const TVornConfig& settings);

} // namespace ostrel
