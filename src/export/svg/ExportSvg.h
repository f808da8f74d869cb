#pragma once

#include "export/ExportFormat.h"
#include "model/Result.h"
#include "settings/TVornConfig.h"

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

namespace ostrel {

// The chart under `chartRoot` as an SVG document, drawn from the `X`, `Y`, `W`, `H`, `E` that the
// last refresh stored; nothing is laid out again. `settings` must carry in `Zoom` the scale that
// refresh drew at (the user's zoom times the fit factor), so that figures match their positions.
// Fails, leaving `svg` untouched, when the chart root carries no usable chart attributes. With a
// layout the numbers are read from it instead of the attributes.
Result BuildChartSVG(pugi::xml_node chartRoot, const TVornConfig& settings, QByteArray& svg,
                     const ChartLayout* layout = nullptr);

// Writes that document to `fileName`: the file is replaced by a complete document or left alone.
Result ExportChartSVG(pugi::xml_node chartRoot, const QString& fileName, const TVornConfig& settings,
                      const ChartLayout* layout = nullptr);

// The "svg" entry of the export formats: ExportChartSVG on the input's chart root and settings.
Result writeSvgExport(const ExportInput& input, const QString& path);
// The same document in memory: BuildChartSVG.
Result renderSvgExport(const ExportInput& input, QByteArray& bytes);

} // namespace ostrel
