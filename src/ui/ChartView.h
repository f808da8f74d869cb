#pragma once

#include <QImage>
#include <QPainter>
#include <QScrollArea>

#include <functional>
#include <optional>

namespace ostrel {

class ChartImage;

// The chart page: a scroll area holding the chart picture. The picture can be moved inside the
// area (dragging pans it); mouse input on it is announced in picture pixels, which are device
// pixels (a picture with a device pixel ratio of 2 takes half its size on the screen).
class ChartView : public QScrollArea
{
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);

    // Shows the picture, which stays the caller's: it must outlive its showing. The picture is
    // not copied, so that the next refresh can draw into the same memory. `drawRows`, when given,
    // is asked to draw the rows of the picture (top to bottom, exclusive) before they are shown:
    // the picture of a big chart is drawn as it comes into view.
    void setImage(const QImage* image, std::function<void(int top, int bottom)> drawRows = {});
    // Shows a chart of which no whole picture is kept: it is `size` device pixels large, at
    // `ratio` device pixels per screen pixel, and `region` is asked, whenever a part of it is
    // painted, for a picture that holds at least the part `needed` (device pixels of the chart);
    // `wanted` is the part in view with a margin around it, for the picture to cover when it
    // must be drawn anew. `origin` is told the chart pixel of the picture's top left.
    using ChartRegion =
        std::function<const QImage&(const QRect& needed, const QRect& wanted, QPoint& origin)>;
    void setChartRegion(QSize size, double ratio, ChartRegion region);
    // The picture, with every row drawn; none for a chart shown through setChartRegion.
    const QImage& image() const;
    ChartImage* imageWidget() const { return m_image; }

    // Where the picture's top left corner stands inside the scrolled area.
    QPoint imagePosition() const;
    // Puts the picture at `position` and scrolls back to the area's origin.
    void resetImagePosition(QPoint position);
    // Moves the picture by a distance in screen pixels, as a drag of the mouse does: it moves
    // with the mouse, but never so far that none of it is left in view, and the scroll bars
    // always reach wherever it stands.
    void panBy(QPoint delta);
    QPoint scrollOffset() const;
    void setScrollOffset(QPoint offset);
    // Scrolls so that the rectangle (in picture pixels) is in view, when it is not.
    void ensureImageRectVisible(const QRectF& rect);

    // Marks painted over the picture, not into it (a running program's figure, breakpoints):
    // `overlay` paints with the painter set to picture pixels, whenever a part of the picture is
    // painted. Changing the marks asks for a repaint with updateOverlay().
    using Overlay = std::function<void(QPainter& painter)>;
    void setOverlay(Overlay overlay);
    void updateOverlay();

signals:
    void pressed(QPoint imagePos);
    void released(QPoint imagePos);
    // A left click that did not drag.
    void clicked();
    void doubleClicked(QPoint imagePos);
    // A right click: on the picture at `imagePos` when `onImage`, else on the space around it.
    void contextMenuRequested(QPoint globalPos, bool onImage, QPoint imagePos);
    // Ctrl and the mouse wheel: one zoom step about a point of the visible area.
    void zoomRequested(bool in, QPoint viewportPos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCanvasSize();
    // Sizes the scrolled area to hold the picture and to let the scroll bars reach `keepReachable`.
    void updateCanvasSize(QPoint keepReachable);
    // A left button drag that pans, wherever on the page it started (global screen positions,
    // so that the picture moving under the mouse does not feed back).
    void startPan(QPoint globalPos);
    void panTo(QPoint globalPos);
    void endPan(QPoint globalPos);

    QWidget* m_canvas;
    ChartImage* m_image;
    std::optional<QPoint> m_panFrom;
    Overlay m_overlay;

    friend class ChartImage;
};

// The picture itself.
class ChartImage : public QWidget
{
    Q_OBJECT
public:
    ChartImage(QWidget* parent, ChartView* view) : QWidget(parent), m_view(view) {}

    void setImage(const QImage* image, std::function<void(int top, int bottom)> drawRows);
    void setChartRegion(QSize size, double ratio, ChartView::ChartRegion region);
    // The picture, with every row drawn.
    const QImage& image() const;
    double ratio() const { return m_ratio; }

signals:
    void pressed(QPoint pos);
    void released(QPoint pos);
    void clicked();
    void doubleClicked(QPoint pos);
    void contextMenuRequested(QPoint globalPos, QPoint imagePos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ChartView* m_view;
    const QImage* m_image = nullptr;
    std::function<void(int top, int bottom)> m_drawRows;
    ChartView::ChartRegion m_region;
    double m_ratio = 1.0;
    QImage m_none;
    QPoint m_leftPress;
    // Paints the part `target` (widget pixels) of a chart shown through a region source.
    void paintRegion(const QRectF& target);
    // A widget position in picture pixels.
    QPoint toImage(QPointF pos) const;
    bool m_leftDown = false;
};

} // namespace ostrel
