#pragma once

#include "chart/DeferredChart.h"
#include "chart/RecordedChart.h"
#include "chart/ScreenSurface.h"

#include <QImage>
#include <QRect>

#include <memory>
#include <optional>

namespace ostrel {

// A chart laid out at exactly its zoom, however large, of which the screen keeps only the part in
// view: the walk is recorded once, and whatever region of the chart the screen asks for is drawn
// from the recording. The one picture kept covers the last region asked for, so memory follows the
// screen, not the chart. A region drawn here equals the same part of the picture drawn whole.
class ChartViewport
{
public:
    // `size` is the whole chart's size in pixels.
    ChartViewport(std::unique_ptr<ScreenSurface> surface, double reach, QSize size);

    // What the walk draws on; everything recorded is drawn later.
    RecordedChart& recording() { return m_recorded; }
    QSize size() const { return m_size; }

    // The selection frame, drawn on every region from now on.
    void setFrame(const SelectionFrame& frame);

    // Draws the chart's pixels of `area` (chart pixels) on `target`, whose top left pixel stands
    // for the area's top left corner; `target` is whitened first.
    void draw(QImage& target, const QRect& area);

    // A picture holding at least `needed` of the chart: the one kept when it covers `needed`,
    // otherwise a new one of `wanted` (which should hold `needed` and some room around it, so that
    // a little scrolling draws nothing). `origin` is the chart pixel of the picture's top left.
    const QImage& region(const QRect& needed, const QRect& wanted, QPoint& origin);

    // Takes over the memory of an earlier viewport's picture, so that a refresh, which makes a
    // new viewport every time, does not pay for fresh memory every time.
    void reuseMemoryOf(ChartViewport& earlier) { m_picture = std::move(earlier.m_picture); }

    // The part of the chart the kept picture covers (empty when none is kept).
    QRect kept() const { return m_kept; }

private:
    std::unique_ptr<ScreenSurface> m_surface;
    RecordedChart m_recorded;
    QSize m_size;
    std::optional<SelectionFrame> m_frame;
    QImage m_picture;
    QRect m_kept;
};

} // namespace ostrel
