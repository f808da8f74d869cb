#pragma once

#include "chart/ChartMetrics.h"
#include "chart/ChartNumbers.h"
#include "chart/ChartSurface.h"
#include "chart/ChartViewport.h"
#include "chart/DeferredChart.h"
#include "model/Result.h"
#include "settings/TVornConfig.h"

#include <QImage>

#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace ostrel {

// The largest chart image; bigger charts are drawn at a smaller scale until they fit.
inline constexpr int MaxChartWidth = 4000;
inline constexpr int MaxChartHeight = 8000;

// One finished chart picture with what it was drawn at. The exports need `scale` (the user's
// zoom times the fit factor): their figures must match the positions stored at that scale.
struct ChartDrawing
{
    QImage image;
    float scale = 1.0f;
    ScaledLengths lengths;
    // The picture's size; a full-size layout has a size but no picture.
    QSize size;
    // A full-size layout's size before it is rounded into `size`, whose sides stop at 2^31 - 1:
    // what a picture format can hold is judged by these.
    double fullWidth = 0;
    double fullHeight = 0;
    // The memory the picture lives in, kept by the picture as long as it (or a copy) exists; a
    // later refresh draws into it again when nobody else holds the picture and it is big enough,
    // so that editing, which changes the picture's size a little every time, does not pay for
    // fresh memory every time.
    std::shared_ptr<std::vector<uchar>> pixels;
    // The rows of `image` not drawn yet, for a picture drawn `WhenShown`; null once all are drawn.
    std::unique_ptr<DeferredChart> deferred;
    // For a chart drawn `InView`: the recorded walk that draws whatever part is asked for. Such a
    // drawing has no `image`; `size` is the whole chart's.
    std::unique_ptr<ChartViewport> viewport;
    // The chart's numbers, for a drawing whose layout was kept `InDrawing`; null when they went
    // into the document.
    std::shared_ptr<const ChartLayout> layout;
};

// Where a refresh leaves the numbers of its layout. The window keeps them `InDocument`, as the
// elements' `X`, `Y`, `W`, `H`, `E`: its tree, its hit tests and its later exports read them there.
// A command that exports the chart once and ends keeps them `InDrawing` (the drawing's `layout`),
// which spares the document five attributes on every element.
enum class LayoutStorage
{
    InDocument,
    InDrawing
};

// How a drawing makes its picture: all rows at once, or only the rows asked for by
// DrawChartRows (a screen shows a part of a big chart; the rest is drawn when it comes into view).
// `InView` does not shrink the chart to fit at all: it is laid out at exactly the zoom, however
// large, and no picture of it is made; the drawing's `viewport` draws the parts asked for.
enum class ChartRows
{
    AllAtOnce,
    WhenShown,
    InView
};

// A picture of `size` for the next drawing: in the drawing's own memory when that is free and
// large enough, otherwise in fresh memory (with room to grow). Null when there is no memory.
QImage chartPicture(ChartDrawing& drawing, QSize size);

// The scaled lengths at scale s, in single precision; a length that comes out as 0 falls back to
// 80, 30, 20 and 20 (`BW`, `BH`, `SH`, `SV`).
ScaledLengths chartLengths(const TVornConfig& settings, float scale);

// Lays out and draws the subtree of `root` on a new image (fonts need a QGuiApplication): metrics, placement,
// image size, START, END and the walk, shrinking the scale until the image fits 4000 by 8000 pixels
// (except `InView`, which lays out at exactly the zoom and records the walk for the viewport). Every
// element it visits must carry `Expanded`. On failure (an element that cannot be measured) nothing of
// `drawing` changes, so the caller keeps showing the previous picture.
Result DrawChart(pugi::xml_node root, TVornConfig settings, const ChartReporter& report,
                 ChartDrawing& drawing, ChartRows rows = ChartRows::AllAtOnce,
                 LayoutStorage storage = LayoutStorage::InDocument);

// Draws the rows `top` to `bottom` (exclusive) of a picture drawn `WhenShown` that are not drawn
// yet; nothing for a picture drawn whole.
void DrawChartRows(ChartDrawing& drawing, int top, int bottom);

// Draws every row of the picture still missing.
void FinishChart(ChartDrawing& drawing);

// Draws START, its connector, END and the walk below `root`, whose stored box is `rootBox`; with a
// layout the positions are read from it, otherwise from the elements' attributes.
void DrawChartFigures(pugi::xml_node root, const ChartBox& rootBox, ChartSurface& surface,
                      const ScaledLengths& l, const TVornConfig& settings,
                      const ChartLayout* layout = nullptr);

// Lays out the subtree of `root` at exactly the settings' zoom, however large the chart, and
// stores the positions, as DrawChart does but without shrinking and without making the picture:
// `drawing` gets the scale, the lengths and the size the picture would have.
Result LayOutChartFullSize(pugi::xml_node root, TVornConfig settings, const ChartReporter& report,
                           ChartDrawing& drawing, LayoutStorage storage = LayoutStorage::InDocument);

// Frames `current` in the selection colour by exclusive-or on the drawing's image: its bounding
// box widened by half the horizontal gap on each side and raised by half the vertical gap, with
// the lengths of that drawing. Nothing is drawn for no node, for the chart root itself, for a
// node outside the chart root's subtree and for one the drawing did not place.
void DrawSelectionFrame(ChartDrawing& drawing, pugi::xml_node chartRoot, pugi::xml_node current,
                        const TVornConfig& settings);

// The refresh of the chart page once the elements carry their expanded states and no chart
// attributes of an earlier layout: DrawChart with the settings, then the selection frame.
Result RefreshChart(pugi::xml_node chartRoot, pugi::xml_node current, const TVornConfig& settings,
                    const ChartReporter& report, ChartDrawing& drawing, ChartRows rows = ChartRows::AllAtOnce,
                    LayoutStorage storage = LayoutStorage::InDocument);

} // namespace ostrel
