#pragma once

#include "app/CliSupport.h"
#include "chart/ChartRefresh.h"
#include "model/ProjectDocument.h"

namespace ostrel {

// What `export` and `layout` share: the opened project, the chart root, the settings and the
// drawing of the refresh.
struct ChartCommandState
{
    ProjectDocument document;
    QString file; // FILE as the command line names it
    pugi::xml_node chartRoot;
    TVornConfig settings;
    ChartDrawing drawing;
    // Laid out at exactly the zoom asked, however large; `drawing` then has no picture.
    bool fullSize = false;
    // Whether the output could have been drawn full size, which the warning about a shrunk chart
    // then suggests.
    bool fullSizePossible = false;
    // `layout` writes the document with its numbers; an export draws from the drawing's layout
    // and leaves the document as it was read.
    LayoutStorage layoutStorage = LayoutStorage::InDocument;
};

// Reads --settings, --zoom and --root, opens FILE and refreshes the chart as the window shows it
// right after opening the file. Returns the exit status; messages are already printed. A fault the
// refresh reports in the document fails the command, even where the window would draw the rest; a
// chart shrunk to fit the largest picture is drawn with a warning.
int runChartCommand(const QString& command, const CliArguments& args, ChartCommandState& state);
// Its two halves: reads --settings and --zoom and opens FILE; then refreshes the chart of
// `state.chartRoot` into `state.drawing`. Each returns the exit status, messages printed.
int openChartProject(const QString& command, const CliArguments& args, ChartCommandState& state);
int refreshChartRoot(ChartCommandState& state);

} // namespace ostrel
