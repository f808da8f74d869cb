#include "chart/ChartRefresh.h"

#include "chart/CaptionFit.h"
#include "chart/ChartColors.h"
#include "chart/ChartLayout.h"
#include "chart/ChartNumbers.h"
#include "chart/ChartPlacement.h"
#include "chart/DrawNode.h"
#include "chart/ScreenSurface.h"
#include "model/XmlAttributes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

namespace {

float scaledOr(std::int32_t base, float scale, float fallback)
{
    const float v = float(base) * scale;
    return v == 0.0f ? fallback : v;
}

// The fit loop stops after this many passes whatever happens; a pass that does not shrink the
// image ends it long before.
constexpr int kMaxFitPasses = 64;

} // namespace

ScaledLengths chartLengths(const TVornConfig& settings, float scale)
{
    return {scaledOr(settings.BaseWidth, scale, 80.0f), scaledOr(settings.BaseHeight, scale, 30.0f),
            scaledOr(settings.SpaceHorz, scale, 20.0f), scaledOr(settings.SpaceVert, scale, 20.0f)};
}

namespace {

// The size of the picture that one pass of the fit loop lays out.
struct PassSize
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The same before rounding, which saturates at the largest 32-bit integer.
    double exactWidth = 0;
    double exactHeight = 0;
    bool operator==(const PassSize& o) const { return width == o.width && height == o.height; }
};

// The factor the fit loop shrinks the scale by after a pass of this size: the tighter of the two
// limits binds (for positive sizes this is the comparison of the aspect ratios 4000/8000 and
// width/height).
double fitFactor(PassSize size)
{
    double f = 1.0;
    if (size.width > MaxChartWidth)
        f = std::min(f, double(MaxChartWidth) / size.width);
    if (size.height > MaxChartHeight)
        f = std::min(f, double(MaxChartHeight) / size.height);
    return f;
}

float shrunk(float scale, double factor)
{
    return float(double(scale) * factor);
}

// The layout of a refresh: every pass of the fit loop (one pass at full size), the positions of
// the last stored into the document unless the layout is kept `InDrawing`. On return `surface` is the last
// pass's surface, `settings` carries its scale, and `width` and `height` are the picture's size at that
// scale.
// A positive `minScale` is the smallest scale the fit loop may shrink to; a chart that does not
// fit at that scale stays larger than the limits.
Result layOutChart(pugi::xml_node root, TVornConfig& settings, const ChartReporter& report, bool shrinkToFit,
                   LayoutStorage storage, ScaledLengths& l, std::unique_ptr<ScreenSurface>& surface,
                   ChartLayout& layout, PassSize& picture, float minScale = 0.0f)
{
    // Every pass of the fit loop meets the same faults; the user hears of each one once.
    QStringList reported;
    const ChartReporter reportOnce = [&](const QString& message) {
        if (reported.contains(message))
            return;
        reported << message;
        if (report)
            report(message);
    };
    MetricsMemo memo;
    std::unique_ptr<CaptionFit> fit;
    std::optional<float> laidOut; // the scale of the pass whose numbers `layout` holds
    const auto pass = [&](float s, PassSize& size) {
        settings.Zoom = s;
        l = chartLengths(settings, s);
        surface = std::make_unique<ScreenSurface>(settings, s, l);
        fit = std::make_unique<CaptionFit>(settings, l);

        layout.clear();
        laidOut.reset();
        const MetricsContext context{*surface, l,        settings.DefaultShowDetail, reportOnce, &layout,
                                     &memo,    fit.get()};
        NodeWHE whe;
        if (Result r = GetNodeWHE(root, context, whe); !r)
            return r;

        const ChartBox measured = layout.box(root);
        layout.setPosition(root, double(l.SH) + measured.E + double(l.BW), 2.0 * double(l.SV) + double(l.BH));
        if (!(measured.W > 0))
            layout.setMetrics(root, 2.0 * double(l.BW), double(l.BH) + double(l.SV), measured.E);

        const ChartBox b = layout.box(root);
        size.exactWidth = std::nearbyint(b.E + b.W + 2.0 * double(l.SH));
        size.exactHeight = std::nearbyint(b.H + 2.0 * double(l.SV) + 2.0 * (double(l.BH) + double(l.SV)));
        size.width = roundToInt32(size.exactWidth);
        size.height = roundToInt32(size.exactHeight);
        laidOut = s;
        return Result::success();
    };

    float s = settings.Zoom;
    PassSize size, last;
    double lastFit = 1.0;
    if (Result r = pass(s, size); !r)
        return r;
    for (int n = 0;;) {
        if (!shrinkToFit || (size.width <= MaxChartWidth && size.height <= MaxChartHeight))
            break;
        // Lengths that fell back to their fixed defaults do not shrink with the scale, so a
        // chart may never fit; stop once a pass that shrank the scale noticeably gained nothing,
        // and crop the image instead. (A pass that shrank it only a little may gain nothing
        // because the children's metrics are rounded to integers; the next one will.)
        if (n > 0 && lastFit < 0.99 && size.width >= last.width && size.height >= last.height)
            break;
        if (n + 1 >= kMaxFitPasses)
            break;
        const double fit = fitFactor(size);
        if (minScale > 0.0f && shrunk(s, fit) <= minScale) {
            if (s != minScale) {
                s = minScale;
                if (Result r = pass(s, size); !r)
                    return r;
            }
            break;
        }
        last = size;
        lastFit = fit;
        if (fit < 0.99) {
            s = shrunk(s, fit);
            ++n;
            if (Result r = pass(s, size); !r)
                return r;
            continue;
        }
        // A chart just over the limit crawls: while the rounded metrics hold its size, every
        // pass shrinks the scale by the same factor and gains nothing. Every metric grows with
        // the scale, so the size can only change once and stay changed: the first pass of the
        // crawl that changes it is found by doubling the step and then halving the interval,
        // and the passes in between are skipped with the same scales they would have had.
        const int room = kMaxFitPasses - 1 - n; // passes left before the loop gives up
        std::vector<float> scales{s};
        for (int j = 1; j <= room; ++j)
            scales.push_back(std::max(shrunk(scales.back(), fit), minScale));
        int same = 0, changed = room + 1; // the crawl holds at `same`, not at `changed`
        PassSize changedSize;
        const auto probe = [&](int j) {
            PassSize at;
            Result r = pass(scales[size_t(j)], at);
            if (at == size) {
                same = j;
            } else {
                changed = j;
                changedSize = at;
            }
            return r;
        };
        for (int step = 1; changed > room && same < room; step *= 2) {
            if (Result r = probe(std::min(same + step, room)); !r)
                return r;
        }
        while (changed - same > 1) {
            if (Result r = probe(same + (changed - same) / 2); !r)
                return r;
        }
        if (changed <= room) {
            n += changed;
            s = scales[size_t(changed)];
            size = changedSize;
        } else {
            n += room;
            s = scales[size_t(room)];
        }
    }
    if (laidOut != s) {
        if (Result r = pass(s, size); !r)
            return r;
    }
    picture = size;
    // Only the pass that is drawn needs positions below the root: the image size comes from the
    // root's metrics alone.
    SetNodeXY(root, l, &layout, fit.get());
    if (storage == LayoutStorage::InDocument)
        layout.store(root);
    return Result::success();
}

// The drawing holds the layout only when its numbers are not in the document.
void keepLayout(ChartDrawing& drawing, std::shared_ptr<ChartLayout> layout, LayoutStorage storage)
{
    if (storage == LayoutStorage::InDrawing)
        drawing.layout = std::move(layout);
    else
        drawing.layout.reset();
}

} // namespace

Result LayOutChartFullSize(pugi::xml_node root, TVornConfig settings, const ChartReporter& report,
                           ChartDrawing& drawing, LayoutStorage storage)
{
    ScaledLengths l;
    std::unique_ptr<ScreenSurface> surface;
    auto layout = std::make_shared<ChartLayout>();
    PassSize picture;
    if (Result r = layOutChart(root, settings, report, false, storage, l, surface, *layout, picture); !r)
        return r;
    keepLayout(drawing, std::move(layout), storage);
    drawing.image = QImage();
    drawing.scale = settings.Zoom;
    drawing.lengths = l;
    drawing.size = QSize(std::max(picture.width, 1), std::max(picture.height, 1));
    drawing.fullWidth = std::max(picture.exactWidth, 1.0);
    drawing.fullHeight = std::max(picture.exactHeight, 1.0);
    return Result::success();
}

Result DrawChart(pugi::xml_node root, TVornConfig settings, const ChartReporter& report,
                 ChartDrawing& drawing, ChartRows rows, LayoutStorage storage)
{
    ScaledLengths l;
    std::unique_ptr<ScreenSurface> surface;
    // The numbers stay out of the document until the pass that is drawn has been laid out.
    auto kept = std::make_shared<ChartLayout>();
    ChartLayout& layout = *kept;
    PassSize picture;
    // The Readable style keeps a shrunk screen chart legible: it shrinks to half its zoom at
    // most, and what is still too big for one picture is shown a part at a time, as a chart
    // that is not shrunk at all.
    const bool floored = rows == ChartRows::WhenShown && settings.ChartStyle == ChartStyles::Readable;
    const float minScale = floored ? settings.Zoom / 2 : 0.0f;
    if (Result r = layOutChart(root, settings, report, rows != ChartRows::InView, storage, l, surface, layout,
                               picture, minScale);
        !r)
        return r;
    const std::int32_t width = picture.width, height = picture.height;
    const bool inView =
        rows == ChartRows::InView || (floored && (width > MaxChartWidth || height > MaxChartHeight));

    if (inView) {
        // No picture at all: the memory of an earlier one goes, and the screen draws what it shows
        // from the recorded walk.
        const QSize size(std::max(width, 1), std::max(height, 1));
        auto viewport = std::make_unique<ChartViewport>(std::move(surface), RecordedChart::reachFor(l), size);
        viewport->recording().reserve(4 * layout.size());
        DrawChartFigures(root, layout.box(root), viewport->recording(), l, settings, &layout);
        if (drawing.viewport)
            viewport->reuseMemoryOf(*drawing.viewport);
        drawing.image = QImage();
        drawing.pixels.reset();
        drawing.deferred.reset();
        drawing.viewport = std::move(viewport);
        keepLayout(drawing, std::move(kept), storage);
        drawing.scale = settings.Zoom;
        drawing.lengths = l;
        drawing.size = size;
        drawing.fullWidth = std::max(picture.exactWidth, 1.0);
        drawing.fullHeight = std::max(picture.exactHeight, 1.0);
        return Result::success();
    }

    // Nothing can fail from here on, so the caller never ends up without a picture.
    const QSize size(std::clamp(width, 1, MaxChartWidth), std::clamp(height, 1, MaxChartHeight));
    QImage image = chartPicture(drawing, size);
    if (image.isNull())
        return Result::failure(
            QStringLiteral("There is not enough memory for a chart image of %1 by %2 pixels.")
                .arg(width)
                .arg(height));
    drawing.deferred.reset();
    drawing.viewport.reset();

    if (rows == ChartRows::WhenShown) {
        auto deferred =
            std::make_unique<DeferredChart>(std::move(surface), RecordedChart::reachFor(l), size.height());
        // A figure takes a few operations: its shape, its lines and arrows.
        deferred->recording().reserve(4 * layout.size());
        DrawChartFigures(root, layout.box(root), deferred->recording(), l, settings, &layout);
        drawing.deferred = std::move(deferred);
    } else {
        image.fill(Qt::white);
        surface->begin(image);
        DrawChartFigures(root, layout.box(root), *surface, l, settings, &layout);
        surface->end();
    }

    drawing.image = std::move(image);
    keepLayout(drawing, std::move(kept), storage);
    drawing.scale = settings.Zoom;
    drawing.lengths = l;
    drawing.size = size;
    return Result::success();
}

void DrawChartRows(ChartDrawing& drawing, int top, int bottom)
{
    if (!drawing.deferred)
        return;
    drawing.deferred->draw(drawing.image, top, bottom);
    if (drawing.deferred->complete())
        drawing.deferred.reset();
}

void FinishChart(ChartDrawing& drawing)
{
    DrawChartRows(drawing, 0, drawing.image.height());
}

namespace {

void releasePixels(void* info)
{
    delete static_cast<std::shared_ptr<std::vector<uchar>>*>(info);
}

} // namespace

QImage chartPicture(ChartDrawing& drawing, QSize size)
{
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t needed = size_t(bytesPerLine) * size_t(size.height());
    // The previous picture's memory may be drawn into again only when no copy of the picture is
    // left anywhere: the drawing's own picture and its keeper are the only holders.
    const bool free = drawing.pixels && drawing.image.isDetached() && drawing.pixels.use_count() == 2 &&
                      drawing.image.constBits() == drawing.pixels->data();
    if (!free || drawing.pixels->size() < needed) {
        try {
            // Room to grow by a quarter, so that a chart that gets a little bigger with each edit
            // keeps its memory.
            drawing.pixels = std::make_shared<std::vector<uchar>>(needed + needed / 4);
        } catch (const std::bad_alloc&) {
            drawing.pixels.reset();
            return QImage();
        }
    }
    drawing.image = QImage();
    return QImage(drawing.pixels->data(), size.width(), size.height(), bytesPerLine, QImage::Format_RGB32,
                  releasePixels, new std::shared_ptr<std::vector<uchar>>(drawing.pixels));
}

void DrawChartFigures(pugi::xml_node root, const ChartBox& b, ChartSurface& surface, const ScaledLengths& l,
                      const TVornConfig& settings, const ChartLayout* layout)
{
    surface.DrawTerminator(QStringLiteral("START"), b.X, l.SV);
    surface.DrawPolyline({{b.X, double(l.SV) + double(l.BH)}, {b.X, 2.0 * double(l.SV) + double(l.BH)}});
    surface.DrawTerminator(QStringLiteral("END"), b.X, roundHalfEven(b.Y) + roundHalfEven(b.H));
    DrawNode(root, surface, l, settings, layout);
}

void DrawSelectionFrame(ChartDrawing& drawing, pugi::xml_node chartRoot, pugi::xml_node current,
                        const TVornConfig& settings)
{
    if (!current || !chartRoot || current == chartRoot || (drawing.image.isNull() && !drawing.viewport))
        return;
    bool inside = false;
    for (pugi::xml_node p = current.parent(); p && !inside; p = p.parent())
        inside = p == chartRoot;
    if (!inside || !isPlaced(current) || !hasAttr(current, "W"))
        return;

    const ChartBox b = readChartBox(current);
    const double X = roundHalfEven(b.X), Y = roundHalfEven(b.Y), W = roundHalfEven(b.W),
                 H = roundHalfEven(b.H), E = roundHalfEven(b.E);
    const ScaledLengths& l = drawing.lengths;
    const double left = roundHalfEven(X - E - double(l.BW));
    const std::int32_t L = roundToInt32(left - double(l.SH) / 2);
    const std::int32_t T = roundToInt32(Y - double(l.SV) / 2);
    const std::int32_t R = roundToInt32(left + W + E + double(l.SH) / 2);
    const std::int32_t B = roundToInt32(Y + H - double(l.SV) / 2);

    // Exclusive-or with the complement of the selection colour turns white into exactly the
    // selection colour and keeps lines and text readable in inverted colours.
    const std::uint32_t bgr = 0xFFFFFFu - resolvedColorValue(settings.SelectedColor);
    if (R <= L || B <= T)
        return;
    SelectionFrame frame;
    frame.mask = qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)) & 0x00FFFFFFu;
    frame.rect = QRect(QPoint(L, T), QPoint(R - 1, B - 1));
    if (drawing.viewport) {
        drawing.viewport->setFrame(frame);
        return;
    }
    QImage& image = drawing.image;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    if (drawing.deferred)
        drawing.deferred->setFrame(image, frame);
    else
        applySelectionFrame(image, frame, 0, image.height());
}

Result RefreshChart(pugi::xml_node chartRoot, pugi::xml_node current, const TVornConfig& settings,
                    const ChartReporter& report, ChartDrawing& drawing, ChartRows rows, LayoutStorage storage)
{
    if (Result r = DrawChart(chartRoot, settings, report, drawing, rows, storage); !r)
        return r;
    DrawSelectionFrame(drawing, chartRoot, current, settings);
    return Result::success();
}

} // namespace ostrel
