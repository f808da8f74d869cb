#pragma once

#include "chart/ChartRefresh.h"
#include "model/Result.h"
#include "settings/TVornConfig.h"

#include <QObject>
#include <QPoint>
#include <pugixml.hpp>

#include <functional>
#include <optional>

namespace ostrel {

class ChartView;
class ProjectSession;
class WindowPrompts;

// The chart page of the window: the picture of the chart from the session's chart root with the
// current node framed, its zoom, shrinking big charts to fit, and what the mouse does on it (a
// click selects the figure under it, a double click opens or closes it, a right click asks for
// the context menu). It draws when the session's current node or chart root changes; an edit
// draws once, when it is done.
class ChartPane : public QObject
{
    Q_OBJECT
public:
    // `settings` are the window's, with the user's zoom; `prompts` show the drawing's faults.
    ChartPane(ProjectSession& session, TVornConfig& settings, std::function<WindowPrompts&()> prompts,
              QWidget* window);

    ChartView* view() const { return m_view; }
    const TVornConfig& settings() const { return m_settings; }
    // The chart picture, with every row drawn.
    const ChartDrawing& drawing()
    {
        FinishChart(m_drawing);
        return m_drawing;
    }
    // The picture as the last refresh left it (its scale and sizes), rows drawn or not.
    const ChartDrawing& lastDrawing() const { return m_drawing; }

    // Redraws the chart from the chart root and frames the current node.
    void UpdateChart();
    // Redraws the chart from the chart root without the rest of the refresh (no frame).
    void redrawChart();
    // The chart is to be drawn anew: at once, or when the edit or the batch under way is done.
    void requestChart();
    // Holds the redraws back while a command makes several changes, and draws once at its end if
    // any asked for it.
    class Batch
    {
    public:
        explicit Batch(ChartPane& pane) : m_pane(pane) { ++m_pane.m_hold; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ChartPane& m_pane;
    };

    void ZoomIn();
    void ZoomOut();
    // Zooms one step in or out keeping the chart point under `viewportPos` where it is.
    void zoomAt(bool in, QPoint viewportPos);
    void resetZoom();
    // On, a chart too big for one picture is drawn smaller until it fits; off, it is laid out at
    // exactly its zoom and only what is in view is drawn. Draws the chart anew on a change.
    void setShrinkToFit(bool on);
    bool shrinksToFit() const { return m_shrinkToFit; }
    // Device pixels per screen pixel; a test may set it (0: the screen's own).
    double pixelRatio() const;
    void setPixelRatio(double ratio) { m_pixelRatio = ratio; }
    // How much smaller than its zoom the chart is drawn (1: at its zoom).
    double fitScale() const;

    // The figure under a point of the picture; none outside every figure.
    pugi::xml_node nodeAt(QPoint imagePos) const;
    // Scrolls the element's figure into view.
    void showFigure(pugi::xml_node element);

    // The mouse on the picture.
    void ChartMousePress(QPoint imagePos);
    void ChartMouseRelease(QPoint imagePos);
    void ChartClick();
    void ChartDoubleClick(QPoint imagePos);
    // A right click: selects the figure under the mouse (the chart root when there is none) and
    // asks for the context menu.
    void ChartContextMenu(QPoint globalPos, bool onImage, QPoint imagePos);
    // Forgets the last press position, as opening a file does.
    void forgetLastPress() { m_lastPress.reset(); }
    std::optional<QPoint> lastPress() const { return m_lastPress; }
    // The node of the tree's current row, which a double click on a leaf compares with.
    void setRowNode(std::function<pugi::xml_node()> rowNode) { m_rowNode = std::move(rowNode); }

signals:
    // A click chose a figure (none: empty space) to be the current node.
    void chosen(pugi::xml_node node);
    // The context menu of the current node, at a point of the screen.
    void menuRequested(QPoint globalPos);
    // A refresh drew the chart (its scale may have changed).
    void drawn();

private:
    // Runs a drawing with its faults shown in message boxes and shows the picture it made.
    bool drawReporting(const std::function<Result(const ChartReporter&)>& draw);
    void reportError(const QString& message);
    TVornConfig screenSettings() const;
    ChartRows screenRows() const { return m_shrinkToFit ? ChartRows::WhenShown : ChartRows::InView; }

    ProjectSession& m_session;
    TVornConfig& m_settings;
    std::function<WindowPrompts&()> m_prompts;
    std::function<pugi::xml_node()> m_rowNode;
    QWidget* m_window;
    ChartView* m_view;
    ChartDrawing m_drawing;
    std::optional<QPoint> m_lastPress;
    double m_pixelRatio = 0;
    bool m_shrinkToFit = true;
    int m_hold = 0;
    bool m_pending = false;
};

} // namespace ostrel
