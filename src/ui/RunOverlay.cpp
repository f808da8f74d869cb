#include "ui/RunOverlay.h"

#include "chart/ChartNumbers.h"
#include "editing/ProjectSession.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"
#include "ui/ChartPane.h"
#include "ui/RunController.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ostrel {

QRect RunOverlay::figureRect(pugi::xml_node element) const
{
    const pugi::xml_node chartRoot = m_session.chartRoot();
    if (!element || !chartRoot || element == chartRoot || !isInSubtree(element, chartRoot) ||
        !isLaidOut(element))
        return QRect();
    // The statement's box as the selection frames it: widened by half the horizontal gap on each
    // side and raised by half the vertical gap.
    const ScaledLengths& l = m_pane.lastDrawing().lengths;
    const ChartBox b = readChartBox(element);
    const double left = b.X - b.E - double(l.BW);
    const int L = int(std::lround(left - double(l.SH) / 2));
    const int T = int(std::lround(b.Y - double(l.SV) / 2));
    const int R = int(std::lround(left + b.W + b.E + double(l.SH) / 2));
    int B = int(std::lround(b.Y + b.H - double(l.SV) / 2));
    if (isExpanded(element)) {
        for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
            if (!isLaidOut(c))
                continue;
            const int head = int(std::lround(readChartBox(c).Y - double(l.SV) / 2));
            if (head - T >= int(l.BH / 2))
                B = std::min(B, head);
            break;
        }
    }
    return R > L && B > T ? QRect(QPoint(L, T), QPoint(R - 1, B - 1)) : QRect();
}

void RunOverlay::paint(QPainter& painter) const
{
    const pugi::xml_node chartRoot = m_session.chartRoot();
    if (!chartRoot)
        return;
    const double scale = std::max(1.0, double(m_pane.lastDrawing().lengths.SV) / 10);
    if (m_showCounts && !m_run.counts().empty()) {
        const int most = std::max(1, m_run.highestCount());
        for (const auto& [path, count] : m_run.counts()) {
            // A function has no figure of its own: its `def` running once would shade it all.
            const pugi::xml_node node = nodeAtPath(m_session.root(), path);
            if (modeOf(node) == ModeFunction)
                continue;
            const QRect r = figureRect(node);
            if (r.isEmpty())
                continue;
            // From a faint tint for a figure that ran once to a strong one for the busiest.
            const double share = std::log1p(double(count)) / std::log1p(double(most));
            QColor shade(0x2A, 0x6F, 0xDB);
            shade.setAlphaF(float(0.12 + 0.5 * share));
            painter.fillRect(r, shade);
        }
    }
    for (pugi::xml_node n : m_run.breakpoints()) {
        const QRect r = figureRect(n);
        if (r.isEmpty())
            continue;
        // A dot in the figure's top left corner, clear of its caption.
        const double d = 4 * scale + 5;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(Qt::white, scale / 2));
        painter.setBrush(breakpointColor());
        painter.drawEllipse(QRectF(r.left() + scale / 2, r.top() + scale / 2, d, d));
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    const QRect r = figureRect(m_run.shownNode());
    if (!r.isEmpty()) {
        const double width = 3 * scale;
        painter.setPen(QPen(frameColor(), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(r).adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }
}

} // namespace ostrel
