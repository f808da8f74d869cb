#pragma once

#include "export/ExportFormat.h"
#include "export/visio/VisioAutomation.h"
#include "model/Result.h"
#include "settings/TVornConfig.h"

#include <QString>
#include <pugixml.hpp>

#include <memory>

namespace ostrel {

// The export object of the Visio export: how to start the application, and the application and
// drawing of the export in progress (overwritten by the next export).
struct VisioExport
{
    explicit VisioExport(VisioApplicationFactory applicationFactory) : factory(std::move(applicationFactory))
    {
    }

    VisioApplicationFactory factory;
    std::unique_ptr<VisioApplication> application;
    VisioDocument* drawing = nullptr;
    TVornConfig settings;
};

// What the export says when no drawing can be made.
QString visioMissingMessage();

// Draws the chart below chartRoot, as the last refresh laid it out, into a new drawing and saves
// it as fileName. `settings.Zoom` is the scale that refresh drew at. On a failure after the
// drawing was made nothing is saved and the application is left as it was. With a layout the
// positions are read from it instead of the elements' attributes.
Result ExportChartVisio(VisioExport& exporter, pugi::xml_node chartRoot, const QString& fileName,
                        const TVornConfig& settings, const ChartLayout* layout = nullptr);

// The .vsdx format of the export registry: ExportChartVisio with the application that writes
// .vsdx files.
Result writeVisioExport(const ExportInput& input, const QString& path);
// The same drawing in memory.
Result renderVisioExport(const ExportInput& input, QByteArray& bytes);

} // namespace ostrel
