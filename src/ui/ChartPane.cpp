#include "ui/ChartPane.h"

#include "chart/ChartNumbers.h"
#include "chart/ChartZoom.h"
#include "editing/ProjectSession.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"
#include "ui/ChartHitTest.h"
#include "ui/ChartView.h"
#include "ui/WindowPrompts.h"

#include <QStringList>

#include <algorithm>

namespace ostrel {

ChartPane::ChartPane(ProjectSession& session, TVornConfig& settings, std::function<WindowPrompts&()> prompts,
                     QWidget* window)
    : QObject(window), m_session(session), m_settings(settings), m_prompts(std::move(prompts)),
      m_window(window), m_view(new ChartView)
{
    connect(m_view, &ChartView::zoomRequested, this, &ChartPane::zoomAt);
    connect(m_view, &ChartView::pressed, this, &ChartPane::ChartMousePress);
    connect(m_view, &ChartView::released, this, &ChartPane::ChartMouseRelease);
    connect(m_view, &ChartView::clicked, this, &ChartPane::ChartClick);
    connect(m_view, &ChartView::doubleClicked, this, &ChartPane::ChartDoubleClick);
    connect(m_view, &ChartView::contextMenuRequested, this, &ChartPane::ChartContextMenu);
}

ChartPane::Batch::~Batch()
{
    if (--m_pane.m_hold == 0 && m_pane.m_pending)
        m_pane.UpdateChart();
}

void ChartPane::reportError(const QString& message)
{
    m_prompts().error(m_window, message);
}

bool ChartPane::drawReporting(const std::function<Result(const ChartReporter&)>& draw)
{
    QStringList reported;
    const ChartReporter report = [&](const QString& message) {
        reported << message;
        reportError(message);
    };
    if (Result r = draw(report); !r) {
        // A fault the drawing reported on its way is not shown twice.
        if (!reported.contains(r.error()))
            reportError(r.error());
        return false;
    }
    if (m_drawing.viewport) {
        m_view->setChartRegion(
            m_drawing.size, pixelRatio(),
            [this](const QRect& needed, const QRect& wanted, QPoint& origin) -> const QImage& {
                static const QImage none;
                if (!m_drawing.viewport)
                    return none;
                return m_drawing.viewport->region(needed, wanted, origin);
            });
        return true;
    }
    m_drawing.image.setDevicePixelRatio(pixelRatio());
    m_view->setImage(&m_drawing.image,
                     [this](int top, int bottom) { DrawChartRows(m_drawing, top, bottom); });
    return true;
}

double ChartPane::pixelRatio() const
{
    if (m_pixelRatio > 0)
        return m_pixelRatio;
    return std::max(1.0, m_view->devicePixelRatioF());
}

double ChartPane::fitScale() const
{
    return m_settings.Zoom > 0 ? double(m_drawing.scale) / (double(m_settings.Zoom) * pixelRatio()) : 1.0;
}

TVornConfig ChartPane::screenSettings() const
{
    // On a high-density screen the chart is drawn with as many pixels as the screen has, so
    // lines and text stay sharp; the layout is the same, in device pixels.
    TVornConfig settings = m_settings;
    settings.Zoom = float(double(settings.Zoom) * pixelRatio());
    return settings;
}

void ChartPane::requestChart()
{
    // An edit draws once it is done, a command once it has made all its changes.
    if (m_session.isEditing() || m_hold > 0)
        m_pending = true;
    else
        UpdateChart();
}

void ChartPane::UpdateChart()
{
    m_pending = false;
    const pugi::xml_node chartRoot = m_session.chartRoot();
    const pugi::xml_node current = m_session.currentNode();
    if (!chartRoot)
        return;
    // The refresh rewrites every chart attribute of the chart; a refresh that fails leaves none.
    const bool drawn = drawReporting([&](const ChartReporter& report) {
        return RefreshChart(chartRoot, current, screenSettings(), report, m_drawing, screenRows());
    });
    if (!drawn) {
        for (pugi::xml_node n = chartRoot; n; n = nextInSubtree(n, chartRoot))
            removeSingleLetterAttrs(n, "XYEWH");
        return;
    }
    emit this->drawn();
}

void ChartPane::redrawChart()
{
    if (const pugi::xml_node chartRoot = m_session.chartRoot())
        drawReporting([&](const ChartReporter& report) {
            return DrawChart(chartRoot, screenSettings(), report, m_drawing, screenRows());
        });
}

void ChartPane::ZoomIn()
{
    if (ostrel::ZoomIn(m_settings))
        UpdateChart();
}

void ChartPane::ZoomOut()
{
    ostrel::ZoomOut(m_settings);
    UpdateChart();
}

void ChartPane::zoomAt(bool in, QPoint viewportPos)
{
    const QPoint scroll = m_view->scrollOffset();
    const QPointF onImage = QPointF(viewportPos + scroll - m_view->imagePosition());
    const double before = double(m_drawing.scale);
    if (in)
        ZoomIn();
    else
        ZoomOut();
    const double ratio = before > 0 ? double(m_drawing.scale) / before : 1.0;
    m_view->setScrollOffset(
        (onImage * ratio + QPointF(m_view->imagePosition()) - QPointF(viewportPos)).toPoint());
}

void ChartPane::resetZoom()
{
    m_settings.Zoom = 1.0f;
    UpdateChart();
}

void ChartPane::setShrinkToFit(bool on)
{
    if (on == m_shrinkToFit)
        return;
    m_shrinkToFit = on;
    // The chart changes its scale: it is shown from its top left again.
    m_view->resetImagePosition(QPoint(10, 10));
    UpdateChart();
}

pugi::xml_node ChartPane::nodeAt(QPoint imagePos) const
{
    // Hit testing uses the box width the chart was drawn with, which includes the factor that
    // shrinks a large chart to fit.
    const int boxWidth = int(roundHalfEven(double(m_drawing.lengths.BW)));
    return HitTestChart(m_session.chartRoot(), imagePos, boxWidth);
}

void ChartPane::showFigure(pugi::xml_node element)
{
    if (element == m_session.chartRoot() || !isPlaced(element))
        return;
    const ChartBox b = readChartBox(element);
    const double left = b.X - b.E - double(m_drawing.lengths.BW);
    m_view->ensureImageRectVisible(QRectF(left, b.Y, b.W + b.E, b.H));
}

void ChartPane::ChartMousePress(QPoint imagePos)
{
    m_lastPress = imagePos;
}

void ChartPane::ChartMouseRelease(QPoint imagePos)
{
    // The view pans while the mouse is dragged; only the position is kept here.
    m_lastPress = imagePos;
}

void ChartPane::ChartClick()
{
    if (!m_lastPress)
        return;
    const Batch batch(*this);
    emit chosen(nodeAt(*m_lastPress));
    // A click draws the chart anew even on the figure that was current.
    requestChart();
}

void ChartPane::ChartContextMenu(QPoint globalPos, bool onImage, QPoint imagePos)
{
    // The menu acts on the figure under the mouse, selected as a left click selects it; outside
    // every figure it acts on the chart root.
    m_lastPress = onImage ? std::optional<QPoint>(imagePos) : std::nullopt;
    pugi::xml_node hit = onImage ? nodeAt(imagePos) : pugi::xml_node();
    if (!hit)
        hit = m_session.chartRoot();
    {
        const Batch batch(*this);
        emit chosen(hit);
        requestChart();
    }
    emit menuRequested(globalPos);
}

void ChartPane::ChartDoubleClick(QPoint imagePos)
{
    m_lastPress = imagePos;
    pugi::xml_node hit = nodeAt(imagePos);
    if (!hit)
        return;
    const Batch batch(*this);
    const pugi::xml_node row = m_rowNode ? m_rowNode() : m_session.currentNode();
    if (hit.first_child()) {
        m_session.setExpanded(hit, !isExpanded(hit));
    } else if (hit != row && hit != m_session.root()) {
        m_session.setExpanded(hit.parent(), false);
        hit = hit.parent();
    }
    m_session.setCurrentNode(hit);
    requestChart();
}

} // namespace ostrel
