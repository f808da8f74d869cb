#pragma once

#include "export/ExportFormat.h"
#include "export/word/WordAutomation.h"
#include "model/Result.h"
#include "settings/TVornConfig.h"

#include <QString>
#include <pugixml.hpp>

#include <memory>

namespace ostrel {

// The Word export's own state: the connection it creates documents through, and for the export
// in progress the document, the settings copy and the anchor range every shape is added with.
class WordExport
{
public:
    explicit WordExport(WordConnection& connection) : connection(connection) {}

    WordConnection& connection;
    std::unique_ptr<WordDocument> document;
    TVornConfig settings;
    WordRange* anchor = nullptr;
};

// Draws the chart below `chartRoot` (with the positions the last refresh stored) into a new
// document and saves it as `fileName`. `settings.Zoom` is the scale that refresh drew at. On
// failure the result says why and the file is not written. With a layout the positions are read
// from it instead of the elements' attributes.
Result ExportChartWord(WordExport& exportWord, pugi::xml_node chartRoot, const QString& fileName,
                       const TVornConfig& settings, const ChartLayout* layout = nullptr);

// The "docx" entry of the export formats: ExportChartWord through a .docx-writing connection.
Result writeDocxExport(const ExportInput& input, const QString& path);
// The same document in memory.
Result renderDocxExport(const ExportInput& input, QByteArray& bytes);

} // namespace ostrel
