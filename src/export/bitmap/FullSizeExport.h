#pragma once

#include "chart/ChartRefresh.h"
#include "model/Result.h"
#include "settings/TVornConfig.h"

#include <QImage>
#include <QString>
#include <pugixml.hpp>

#include <functional>
#include <utility>
#include <vector>

namespace ostrel {

// A chart laid out at full size (LayOutChartFullSize): the chart root with its stored positions,
// the settings with the scale it was laid out at, and the drawing's lengths and size.
struct FullSizeChart
{
    pugi::xml_node chartRoot;
    TVornConfig settings;
    ChartDrawing layout;
};

// Told how much of the picture is done, from 0 to 1; answers false to stop.
using ExportProgress = std::function<bool(double done)>;

// A picture that bands take turns in. `inked` may say, row by row, which columns are not white
// (first and last; first > last for a white row): the next band drawn into it then whitens only
// those instead of the whole picture.
struct BandPicture
{
    QImage image;
    std::vector<std::pair<int, int>> inked;
};

// Draws the whole picture band by band (each band `bandHeight` rows, the last one shorter) from
// one walk, and hands each band to `sink` with the row its first row stands at, from the top or,
// with `bottomUp`, from the bottom band up. Every band equals the same rows of the picture drawn
// whole. Memory stays at one band whatever the picture's size, or at as many as `pictures` holds
// (the caller's, to outlive the drawing): the bands take turns in them, so a band handed over stays
// untouched while the next `pictures->size() - 1` are drawn.
// Running out of memory for a band throws std::bad_alloc, as any allocation does.
Result drawChartBands(const FullSizeChart& chart, int bandHeight, bool bottomUp,
                      const std::function<bool(const QImage& band, int rows, int top)>& sink,
                      const ExportProgress& progress = {}, std::vector<BandPicture>* pictures = nullptr);

// The full-size picture streamed into a PNG or a Windows bitmap file; the file is replaced only
// by a complete one. A picture larger than the format holds is refused, with its size, before
// anything is drawn or written.
Result writeFullSizePng(const FullSizeChart& chart, const QString& path, const ExportProgress& progress = {});
Result writeFullSizeBmp(const FullSizeChart& chart, const QString& path, const ExportProgress& progress = {});

// The rows drawn at a time in a picture of ordinary width.
inline constexpr int FullSizeBandHeight = 64;

// The most memory the band pictures of a full-size export take together, whatever the picture's
// width: a picture a million pixels wide gets bands of a few rows.
inline constexpr qint64 FullSizeBandMemory = qint64(64) << 20;

// How many band pictures of `width` pixels take turns: `wanted`, fewer when their rows would not
// fit FullSizeBandMemory, and at least one.
int bandPicturesFor(int width, int wanted);
// The rows of each band when `pictures` bands of `width` pixels take turns: FullSizeBandHeight,
// fewer where all of them would not fit FullSizeBandMemory, and at least one.
int bandHeightFor(int width, int pictures);

// The most pixels a PNG picture has a side: its header holds them in 31 bits.
inline constexpr double MaxPngSide = 2147483647.0;

} // namespace ostrel
