/*
 * Keeps one picture of a region of a recorded chart and redraws it only when the screen needs
 * pixels the picture lacks. draw whitens the target, replays the recording shifted by the area's
 * corner, and xors in the selection frame moved into target coordinates. setFrame empties the kept
 * rectangle so that the next region call redraws.
 */
#include "chart/ChartViewport.h"

namespace ostrel {

ChartViewport::ChartViewport(std::unique_ptr<ScreenSurface> surface, double reach, QSize size)
    : m_surface(std::move(surface)), m_recorded(*m_surface, reach), m_size(size)
{
}

void ChartViewport::setFrame(const SelectionFrame& frame)
{
    m_frame = frame;
    m_kept = QRect();
}

void ChartViewport::draw(QImage& target, const QRect& area)
{
    if (target.isNull())
        return;
    target.fill(Qt::white);
    m_surface->begin(target);
    m_recorded.replay(*m_surface, area.top(), area.top() + target.height(), area.left());
    m_surface->end();
    if (m_frame) {
        const SelectionFrame moved{m_frame->rect.translated(-area.topLeft()), m_frame->mask};
        applySelectionFrame(target, moved, 0, target.height());
    }
}

const QImage& ChartViewport::region(const QRect& needed, const QRect& wanted, QPoint& origin)
{
    const QRect chart(QPoint(0, 0), m_size);
    const QRect inside = needed & chart;
    // A needed rectangle wholly outside the chart redraws nothing and returns the picture already
    // held.
    if (!inside.isEmpty() && (m_kept.isEmpty() || !m_kept.contains(inside))) {
        const QRect area = (wanted | needed) & chart;
        // Clearing first means that a draw on a null picture leaves nothing marked as kept.
        m_kept = QRect();
        if (area.isEmpty()) {
            m_picture = QImage();
        } else {
            // The kept picture's memory is drawn into again when the new region has its size, as it
            // has while the user scrolls.
            if (m_picture.size() != area.size())
                m_picture = QImage(area.size(), QImage::Format_RGB32);
            draw(m_picture, area);
            if (!m_picture.isNull())
                m_kept = area;
        }
    }
    origin = m_kept.topLeft();
    return m_picture;
}

} // namespace ostrel
