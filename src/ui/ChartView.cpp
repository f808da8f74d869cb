/*
 * The chart page's scroll area and the picture widget inside it. ChartView keeps a canvas widget
 * that holds the ChartImage, sizes that canvas so the scroll bars reach every place the picture
 * can stand, pans the picture on left-button drags, turns Ctrl+wheel into zoom requests and relays
 * the picture's mouse signals. ChartImage shows one of two things: a caller-owned QImage whose
 * rows are drawn on demand through drawRows, or a chart with no whole picture, whose visible part
 * is fetched from a region callback at each paint. Mouse positions are turned from widget pixels
 * into device pixels by the ratio. Any change to the picture's size or position is followed by
 * updateCanvasSize, and the overlay kept in ChartView is painted over either kind of picture.
 */
#include "ui/ChartView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// The free space kept right of and below the picture.
constexpr int kMargin = 8;
// How far around the part in view a chart without a whole picture is drawn, in device pixels.
constexpr int kRegionMargin = 256;

} // namespace

// Builds the canvas with the picture at (8, 8) and gives it to the scroll area. A right click on
// the picture is relayed with onImage true; ChartView::contextMenuEvent sends the one for the
// space around it.
ChartView::ChartView(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ScrollBox"));
    // Off, so the canvas keeps the size updateCanvasSize gives it instead of following the
    // viewport.
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Base);
    m_canvas = new QWidget;
    m_canvas->setBackgroundRole(QPalette::Base);
    m_canvas->setAutoFillBackground(true);
    m_image = new ChartImage(m_canvas, this);
    m_image->setObjectName(QStringLiteral("Image"));
    m_image->move(8, 8);
    setWidget(m_canvas);
    connect(m_image, &ChartImage::pressed, this, &ChartView::pressed);
    connect(m_image, &ChartImage::released, this, &ChartView::released);
    connect(m_image, &ChartImage::clicked, this, &ChartView::clicked);
    connect(m_image, &ChartImage::doubleClicked, this, &ChartView::doubleClicked);
    connect(m_image, &ChartImage::contextMenuRequested, this, [this](QPoint globalPos, QPoint imagePos) {
        emit contextMenuRequested(globalPos, true, imagePos);
    });
    // A drag pans from anywhere on the page, the space around the picture too.
    m_canvas->installEventFilter(this);
    // With no picture yet, the canvas is exactly the viewport's size and neither scroll bar has
    // any range.
    updateCanvasSize();
}

void ChartView::setImage(const QImage* image, std::function<void(int top, int bottom)> drawRows)
{
    m_image->setImage(image, std::move(drawRows));
    updateCanvasSize();
}

void ChartView::setChartRegion(QSize size, double ratio, ChartRegion region)
{
    m_image->setChartRegion(size, ratio, std::move(region));
    updateCanvasSize();
}

const QImage& ChartView::image() const
{
    return m_image->image();
}

QPoint ChartView::imagePosition() const
{
    return m_image->pos();
}

// The canvas is resized first, so the scroll ranges already fit the new position when both bars go
// back to zero.
void ChartView::resetImagePosition(QPoint position)
{
    m_image->move(position);
    updateCanvasSize();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void ChartView::panBy(QPoint delta)
{
    const QSize view = viewport()->size();
    const QSize size = m_image->size();
    // Where the picture stands in the visible area, and where the drag takes it: some of it
    // always stays in view.
    const QPoint visible = m_image->pos() - scrollOffset() + delta;
    // Keeps at least min(length, 32) pixels of the picture inside the visible area. Example: a
    // picture 500 wide in a viewport 300 wide may stand from x = -468 to x = 268.
    const auto clampAxis = [](int value, int length, int room) {
        const int keep = std::min(length, 32);
        return std::clamp(value, std::min(keep - length, 0), std::max(room - keep, 0));
    };
    const QPoint wanted(clampAxis(visible.x(), size.width(), view.width()),
                        clampAxis(visible.y(), size.height(), view.height()));
    // Left of or above the area's origin the picture is reached by scrolling, so that the
    // scroll bars cover it.
    const QPoint position(std::max(0, wanted.x()), std::max(0, wanted.y()));
    const QPoint scroll = position - wanted;
    m_image->move(position);
    // The canvas and ranges are grown before the scroll is set, because a scroll bar clamps any
    // value outside its range.
    updateCanvasSize(scroll);
    setScrollOffset(scroll);
}

void ChartView::startPan(QPoint globalPos)
{
    m_panFrom = globalPos;
}

// Does nothing when no pan has been started. Each step moves by the distance since the previous
// position, which then becomes the new start.
void ChartView::panTo(QPoint globalPos)
{
    if (!m_panFrom)
        return;
    const QPoint delta = globalPos - *m_panFrom;
    if (delta.isNull())
        return;
    m_panFrom = globalPos;
    panBy(delta);
}

// The release's last movement is applied before the start is forgotten, so later moves with no
// press do not pan.
void ChartView::endPan(QPoint globalPos)
{
    panTo(globalPos);
    m_panFrom.reset();
}

// Only mouse events on the canvas itself are watched; the picture's own handlers call the same pan
// methods. Returning false lets the canvas still receive each event.
bool ChartView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_canvas) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint global = mouse->globalPosition().toPoint();
            if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
                startPan(global);
            else if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
                panTo(global);
            else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
                endPan(global);
            return false;
        }
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

// Reached by a right click outside the picture. There is no picture position, so imagePos is a
// null point.
void ChartView::contextMenuEvent(QContextMenuEvent* event)
{
    emit contextMenuRequested(event->globalPos(), false, QPoint());
    event->accept();
}

// The rectangle is turned from device pixels into widget pixels and moved by the picture's place
// in the canvas. The margins are half its size plus 20, capped at half the viewport. Example: at
// ratio 2, (100, 40, 60, 20) becomes (50, 20, 30, 10); at (8, 8) that gives centre (73, 33) and
// margins 35 and 25.
void ChartView::ensureImageRectVisible(const QRectF& rect)
{
    const double k = m_image->ratio();
    const QRect r = QRectF(rect.topLeft() / k, rect.size() / k).toAlignedRect().translated(m_image->pos());
    ensureVisible(r.center().x(), r.center().y(), std::min(r.width() / 2 + 20, viewport()->width() / 2),
                  std::min(r.height() / 2 + 20, viewport()->height() / 2));
}

void ChartView::setOverlay(Overlay overlay)
{
    m_overlay = std::move(overlay);
    m_image->update();
}

void ChartView::updateOverlay()
{
    m_image->update();
}

QPoint ChartView::scrollOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void ChartView::setScrollOffset(QPoint offset)
{
    horizontalScrollBar()->setValue(offset.x());
    verticalScrollBar()->setValue(offset.y());
}

// Without Ctrl the wheel scrolls as usual. With Ctrl, each event with a vertical delta is one zoom
// step, its sign picking the direction; the event is accepted even when that delta is zero, so
// Ctrl+wheel never scrolls.
void ChartView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    if (delta != 0)
        emit zoomRequested(delta > 0, event->position().toPoint());
    event->accept();
}

// The viewport's size enters both the canvas size and the scroll ranges.
void ChartView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    updateCanvasSize();
}

void ChartView::updateCanvasSize()
{
    updateCanvasSize(scrollOffset());
}

// Example: a picture at x = 8, 500 wide, in a viewport 300 wide with keepReachable.x = 0 gives
// width max(516, 300, 300) = 516 and a range of 0 to 216.
void ChartView::updateCanvasSize(QPoint keepReachable)
{
    // The scrolled area holds the picture wherever it stands, and the scroll position that shows
    // it: no position the picture can take is out of the scroll bars' reach.
    const QRect r = m_image->geometry();
    const QSize view = viewport()->size();
    const QSize wanted(
        std::max({r.right() + 1 + kMargin, view.width() + keepReachable.x(), view.width()}),
        std::max({r.bottom() + 1 + kMargin, view.height() + keepReachable.y(), view.height()}));
    if (m_canvas->size() != wanted)
        m_canvas->resize(wanted);
    // The scroll bars follow at once, not when the resize event is handled.
    horizontalScrollBar()->setRange(0, std::max(0, wanted.width() - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, wanted.height() - view.height()));
}

// Leaves region mode. The widget takes the picture's device-independent size and ratio; a null
// picture gives zero size and ratio 1.
void ChartImage::setImage(const QImage* image, std::function<void(int top, int bottom)> drawRows)
{
    m_image = image;
    m_drawRows = std::move(drawRows);
    m_region = {};
    m_ratio = image ? image->devicePixelRatio() : 1.0;
    const QSize size = image ? image->deviceIndependentSize().toSize() : QSize(0, 0);
    if (this->size() != size)
        resize(size);
    update();
}

// Leaves image mode. A ratio of zero or less counts as 1.
void ChartImage::setChartRegion(QSize size, double ratio, ChartView::ChartRegion region)
{
    m_image = nullptr;
    m_drawRows = {};
    m_region = std::move(region);
    m_ratio = ratio > 0 ? ratio : 1.0;
    // A widget cannot be larger than this; a chart beyond it is cut there.
    const auto side = [this](int pixels) {
        // Rounded up, so the last partial device pixel still gets a widget pixel. Example: 1001
        // device pixels at ratio 2 gives 501.
        return int(std::min<double>(std::ceil(pixels / m_ratio), QWIDGETSIZE_MAX));
    };
    const QSize widgetSize(side(size.width()), side(size.height()));
    if (this->size() != widgetSize)
        resize(widgetSize);
    update();
}

// Every row is drawn before the picture is returned. In region mode, or with no picture, the empty
// m_none is returned.
const QImage& ChartImage::image() const
{
    if (!m_image)
        return m_none;
    if (m_drawRows)
        m_drawRows(0, m_image->height());
    return *m_image;
}

// The exposed widget rectangle times the ratio is the source in device pixels. Only the rows it
// touches are drawn first. Example: rows 10 to 15 exposed at ratio 1.5 draw rows 15 to 23.
void ChartImage::paintEvent(QPaintEvent* event)
{
    if (m_region) {
        paintRegion(QRectF(event->rect()));
    } else if (m_image) {
        const double k = ratio();
        const QRectF target(event->rect());
        const QRectF source(target.topLeft() * k, target.size() * k);
        if (m_drawRows)
            m_drawRows(int(std::floor(source.top())), int(std::ceil(source.bottom())));
        QPainter painter(this);
        painter.drawImage(target, *m_image, source);
    }
    if (m_view->m_overlay && (m_region || m_image)) {
        QPainter painter(this);
        painter.setClipRect(event->rect());
        // Scaling by 1/ratio lets the overlay paint in picture pixels; the clip keeps it to the
        // exposed part.
        painter.scale(1 / m_ratio, 1 / m_ratio);
        m_view->m_overlay(painter);
    }
}

void ChartImage::paintRegion(const QRectF& target)
{
    const double k = m_ratio;
    const auto toChart = [k](const QRectF& r) { return QRectF(r.topLeft() * k, r.size() * k); };
    const QRectF source = toChart(target);
    // What is in view, with room for some scrolling before the picture must be drawn again.
    const QRect shown = toChart(QRectF(visibleRegion().boundingRect())).toAlignedRect();
    const QRect wanted = shown.adjusted(-kRegionMargin, -kRegionMargin, kRegionMargin, kRegionMargin);
    QPoint origin;
    const QImage& picture = m_region(source.toAlignedRect(), wanted, origin);
    if (picture.isNull())
        return;
    QPainter painter(this);
    // The callback's origin is the chart pixel at the picture's top left, so the source is shifted
    // by it into the picture's own coordinates.
    painter.drawImage(target, picture, source.translated(-QPointF(origin)));
}

QPoint ChartImage::toImage(QPointF pos) const
{
    return (pos * ratio()).toPoint();
}

// A left press records its screen position for the click test and starts a pan. pressed is emitted
// for every button.
void ChartImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint pressedAt = toImage(event->position());
    if (event->button() == Qt::LeftButton) {
        m_leftDown = true;
        m_leftPress = event->globalPosition().toPoint();
        m_view->startPan(m_leftPress);
    }
    emit pressed(pressedAt);
}

// Pans only while a left press that began on this widget is still held.
void ChartImage::mouseMoveEvent(QMouseEvent* event)
{
    if (m_leftDown && (event->buttons() & Qt::LeftButton))
        m_view->panTo(event->globalPosition().toPoint());
}

void ChartImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    // A click is a left press and release that did not drag: dragging pans the chart and leaves
    // the selection alone.
    if (event->button() == Qt::LeftButton && m_leftDown) {
        m_leftDown = false;
        // A click needs the release within the platform's drag distance of the press and inside
        // the widget. released is emitted for every button.
        const bool click = (global - m_leftPress).manhattanLength() < QApplication::startDragDistance();
        m_view->endPan(global);
        if (click && rect().contains(event->position().toPoint()))
            emit clicked();
    }
    emit released(toImage(event->position()));
}

// The second press of a double click arrives here. pressed is emitted before doubleClicked, and
// clearing m_leftDown keeps its release from counting as a click.
void ChartImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_leftDown = false;
    emit pressed(toImage(event->position()));
    emit doubleClicked(toImage(event->position()));
}

void ChartImage::contextMenuEvent(QContextMenuEvent* event)
{
    emit contextMenuRequested(event->globalPos(), toImage(event->pos()));
    event->accept();
}

} // namespace ostrel
