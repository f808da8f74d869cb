/*
 * Draws a recorded chart into a picture in bands of kBandRows rows, each band at most once.
 * m_drawn marks the bands already drawn and m_left counts those still undrawn. draw replays only
 * the undrawn bands that overlap the requested rows. setFrame xors the frame into the bands
 * already drawn, and later bands get it as they are drawn, so with one setFrame call each band
 * gets the frame once.
 */
#include "chart/DeferredChart.h"

#include <algorithm>

namespace ostrel {

void applySelectionFrame(QImage& image, const SelectionFrame& frame, int top, int bottom)
{
    // A QRect's right and bottom are inclusive, hence the +1; the frame is also clipped to the
    // image and to the rows asked for.
    const int x0 = std::max(frame.rect.left(), 0), x1 = std::min(frame.rect.right() + 1, image.width());
    const int y0 = std::max({frame.rect.top(), top, 0});
    const int y1 = std::min({frame.rect.bottom() + 1, bottom, image.height()});
    for (int y = y0; y < y1; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = x0; x < x1; ++x)
            row[x] ^= frame.mask;
    }
}

DeferredChart::DeferredChart(std::unique_ptr<ScreenSurface> surface, double reach, int height)
    : m_surface(std::move(surface)), m_recorded(*m_surface, reach),
      m_drawn(size_t((std::max(height, 0) + kBandRows - 1) / kBandRows), false), m_left(int(m_drawn.size()))
{
}

void DeferredChart::setFrame(QImage& image, const SelectionFrame& frame)
{
    m_frame = frame;
    for (size_t band = 0; band < m_drawn.size(); ++band) {
        if (m_drawn[band])
            applySelectionFrame(image, frame, int(band) * kBandRows, int(band + 1) * kBandRows);
    }
}

void DeferredChart::draw(QImage& image, int top, int bottom)
{
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height());
    if (top >= bottom || image.isNull())
        return;
    for (int band = top / kBandRows; band <= (bottom - 1) / kBandRows && size_t(band) < m_drawn.size();
         ++band) {
        if (m_drawn[size_t(band)])
            continue;
        const int y0 = band * kBandRows, y1 = std::min(y0 + kBandRows, image.height());
        // The band's rows, drawn in place through a picture that shares their memory.
        QImage rows(image.scanLine(y0), image.width(), y1 - y0, image.bytesPerLine(), image.format());
        rows.fill(Qt::white);
        m_surface->begin(rows);
        m_recorded.replay(*m_surface, y0, y1);
        m_surface->end();
        if (m_frame)
            applySelectionFrame(image, *m_frame, y0, y1);
        m_drawn[size_t(band)] = true;
        --m_left;
    }
}

} // namespace ostrel
