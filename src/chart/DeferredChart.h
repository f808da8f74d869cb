#pragma once

#include "chart/RecordedChart.h"
#include "chart/ScreenSurface.h"

#include <QImage>
#include <QRect>

#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

// A rectangle of the picture turned into the selection colour by exclusive-or with `mask`.
struct SelectionFrame
{
    QRect rect;
    QRgb mask = 0;
};

// Applies the frame to rows `top` to `bottom` (exclusive) of the picture.
void applySelectionFrame(QImage& image, const SelectionFrame& frame, int top, int bottom);

// A screen picture whose rows are drawn when they are first needed. The refresh lays the chart
// out and records its walk; only the bands of rows that are shown get drawn, so an edit of a big
// project redraws what the user sees, and scrolling draws the rest band by band. A band drawn
// from the recording equals the same rows of the picture drawn whole.
class DeferredChart
{
public:
    // Band height in rows: a screen shows a handful of bands.
    static constexpr int kBandRows = 128;

    DeferredChart(std::unique_ptr<ScreenSurface> surface, double reach, int height);

    // What the walk draws on; everything recorded is drawn later.
    RecordedChart& recording() { return m_recorded; }

    // The selection frame of the picture, applied to every band as it is drawn (and to the bands
    // already drawn). A picture has one frame: it is set once, after the walk is recorded.
    void setFrame(QImage& image, const SelectionFrame& frame);

    // Draws, on `image`, the bands holding rows `top` to `bottom` (exclusive) that are not drawn
    // yet.
    void draw(QImage& image, int top, int bottom);

    bool complete() const { return m_left == 0; }

private:
    std::unique_ptr<ScreenSurface> m_surface;
    RecordedChart m_recorded;
    std::vector<bool> m_drawn;
    int m_left = 0;
    std::optional<SelectionFrame> m_frame;
};

} // namespace ostrel
