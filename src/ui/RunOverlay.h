#pragma once

#include <QColor>
#include <QRect>
#include <pugixml.hpp>

class QPainter;

namespace ostrel {

class ChartPane;
class ProjectSession;
class RunController;

// What a run puts over the chart picture: the shown step's figure framed in the run colour,
// breakpoint marks, and after a run, when asked, each figure shaded by how often it ran. Painted
// over the picture (ChartView's overlay), so that a step costs a repaint and no new picture.
class RunOverlay
{
public:
    RunOverlay(ProjectSession& session, ChartPane& pane, RunController& run)
        : m_session(session), m_pane(pane), m_run(run)
    {
    }

    // The run frame's colour: apart from every selection colour the options offer.
    static QColor frameColor() { return QColor(0xF0, 0x7C, 0x00); }
    static QColor breakpointColor() { return QColor(0xD0, 0x1C, 0x1C); }

    void setShowCounts(bool on) { m_showCounts = on; }
    bool showsCounts() const { return m_showCounts; }

    // Paints in picture pixels.
    void paint(QPainter& painter) const;

    // The part of the picture that stands for the element's own figure, in picture pixels: the
    // whole statement for a leaf or a closed one, the head above its first child (the decision,
    // the loop's header) for an open statement. Empty for a node the chart does not show.
    QRect figureRect(pugi::xml_node element) const;

private:
    ProjectSession& m_session;
    ChartPane& m_pane;
    RunController& m_run;
    bool m_showCounts = false;
};

} // namespace ostrel
