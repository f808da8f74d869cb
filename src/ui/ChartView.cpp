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

} // namespace

ChartView::ChartView(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ScrollBox"));
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Base);
    m_canvas = new QWidget;
    m_canvas->setBackgroundRole(QPalette::Base);
    m_canvas->setAutoFillBackground(true);
    m_image = new ChartImage(m_canvas);
    m_image->setObjectName(QStringLiteral("Image"));
    m_image->move(8, 8);
    setWidget(m_canvas);
    connect(m_image, &ChartImage::pressed, this, &ChartView::pressed);
    connect(m_image, &ChartImage::released, this, &ChartView::released);
    connect(m_image, &ChartImage::clicked, this, &ChartView::clicked);
    connect(m_image, &ChartImage::doubleClicked, this, &ChartView::doubleClicked);
    connect(m_image, &ChartImage::contextMenuRequested, this, &ChartView::contextMenuRequested);
    updateCanvasSize();
}

void ChartView::setImage(const QImage* image, std::function<void(int top, int bottom)> drawRows)
{
    m_image->setImage(image, std::move(drawRows));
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

void ChartView::resetImagePosition(QPoint position)
{
    m_image->move(position);
    updateCanvasSize();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void ChartView::moveImageBy(QPoint delta)
{
    m_image->move(m_image->pos() + (QPointF(delta) / m_image->ratio()).toPoint());
    updateCanvasSize();
}

void ChartView::ensureImageRectVisible(const QRectF& rect)
{
    const double k = m_image->ratio();
    const QRect r = QRectF(rect.topLeft() / k, rect.size() / k).toAlignedRect().translated(m_image->pos());
    ensureVisible(r.center().x(), r.center().y(), std::min(r.width() / 2 + 20, viewport()->width() / 2),
                  std::min(r.height() / 2 + 20, viewport()->height() / 2));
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

void ChartView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    updateCanvasSize();
}

void ChartView::updateCanvasSize()
{
    const QRect r = m_image->geometry();
    const QSize wanted(std::max(r.right() + 1 + kMargin, viewport()->width()),
                       std::max(r.bottom() + 1 + kMargin, viewport()->height()));
    if (m_canvas->size() != wanted)
        m_canvas->resize(wanted);
}

void ChartImage::setImage(const QImage* image, std::function<void(int top, int bottom)> drawRows)
{
    m_image = image;
    m_drawRows = std::move(drawRows);
    const QSize size = image ? image->deviceIndependentSize().toSize() : QSize(0, 0);
    if (this->size() != size)
        resize(size);
    update();
}

const QImage& ChartImage::image() const
{
    if (!m_image)
        return m_none;
    if (m_drawRows)
        m_drawRows(0, m_image->height());
    return *m_image;
}

void ChartImage::paintEvent(QPaintEvent* event)
{
    if (!m_image)
        return;
    const double k = ratio();
    const QRectF target(event->rect());
    const QRectF source(target.topLeft() * k, target.size() * k);
    if (m_drawRows)
        m_drawRows(int(std::floor(source.top())), int(std::ceil(source.bottom())));
    QPainter painter(this);
    painter.drawImage(target, *m_image, source);
}

QPoint ChartImage::toImage(QPointF pos) const
{
    return (pos * ratio()).toPoint();
}

void ChartImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_leftDown = true;
        m_leftPress = event->position().toPoint();
    }
    emit pressed(toImage(event->position()));
}

void ChartImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A click is a left press and release that did not drag: dragging pans the chart and leaves
    // the selection alone.
    if (event->button() == Qt::LeftButton && m_leftDown) {
        m_leftDown = false;
        if ((pos - m_leftPress).manhattanLength() < QApplication::startDragDistance() && rect().contains(pos))
            emit clicked();
    }
    emit released(toImage(event->position()));
}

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
    emit contextMenuRequested(event->globalPos());
}

} // namespace ostrel
