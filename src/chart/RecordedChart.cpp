/*
 * Records each drawing call as an Op along with the rows it may ink, and files the Op's index
 * under every 256-row group those rows touch. A band of a tall chart can then be replayed by
 * visiting only the groups it covers. Polyline and polygon points live in one shared array that
 * each Op points into by offset and count. Replay gathers the indices, sorts them back into
 * recording order, skips Ops outside the band and shifts coordinates before passing each one to
 * the target surface.
 */
#include "chart/RecordedChart.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Gives the lowest and highest y of the points, or (0, 0) for an empty list.
std::pair<double, double> extent(const std::vector<QPointF>& points)
{
    double lo = 0, hi = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        lo = i ? std::min(lo, points[i].y()) : points[i].y();
        hi = i ? std::max(hi, points[i].y()) : points[i].y();
    }
    return {lo, hi};
}

} // namespace

RecordedChart::Op RecordedChart::at(Kind kind, double x, double y, bool flag, const QString& text, double w,
                                    double h)
{
    Op op;
    op.kind = kind;
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = h;
    op.flag = flag;
    op.text = text;
    return op;
}

void RecordedChart::add(Op op, double top, double bottom)
{
    op.top = top;
    op.bottom = bottom;
    const auto index = std::uint32_t(m_ops.size());
    m_ops.push_back(std::move(op));
    // Filed under every group of rows it may ink; what has no sensible extent is drawn on every band.
    const double first = std::floor(std::max(0.0, top) / kRowGroup), last = std::floor(bottom / kRowGroup);
    if (!(first <= last) || !(last < kMaxGroups)) {
        if (!(last < 0))
            m_anywhere.push_back(index);
        return;
    }
    // The group list grows only as far as the lowest group used so far.
    if (m_groups.size() <= size_t(last))
        m_groups.resize(size_t(last) + 1);
    for (auto g = size_t(first); g <= size_t(last); ++g)
        m_groups[g].push_back(index);
}

void RecordedChart::addPoints(Op op, const std::vector<QPointF>& points)
{
    const auto [lo, hi] = extent(points);
    // The offset is taken before the insert, so it indexes this Op's first point.
    op.firstPoint = std::uint32_t(m_points.size());
    op.pointCount = std::uint32_t(points.size());
    m_points.insert(m_points.end(), points.begin(), points.end());
    // Two rows of margin on either side of the points' vertical extent.
    add(std::move(op), lo - 2, hi + 2);
}

void RecordedChart::DrawPolyline(const std::vector<QPointF>& points)
{
    addPoints(Op(), points);
}

void RecordedChart::FillPolygon(const std::vector<QPointF>& points, std::int32_t colour)
{
    Op op;
    op.kind = Kind::Polygon;
    op.colour = colour;
    addPoints(std::move(op), points);
}

void RecordedChart::DrawArrowHead(double x, double y, bool down)
{
    // An arrow head may reach m_reach both above and below its tip.
    add(at(Kind::Arrow, x, y, down), y - m_reach, y + m_reach);
}

void RecordedChart::DrawDecision(const QString& text, double x, double y, double widen, double deepen)
{
    // A grown diamond may reach further down than the figures the reach was made for.
    add(at(Kind::Decision, x, y, false, text, widen, deepen), y - 2, y + m_reach + 2 * std::max(deepen, 0.0));
}

void RecordedChart::DrawBox(const QString& text, bool bars, double x, double y, double w, double h)
{
    add(at(Kind::Box, x, y, bars, text, w, h), y - 2, y + std::max(h, 0.0) + m_reach);
}

void RecordedChart::DrawTextBox(const QString& text, double x, double y, double w, double h)
{
    add(at(Kind::TextBox, x, y, false, text, w, h), y - 2, y + std::max(h, 0.0) + m_reach);
}

void RecordedChart::DrawTerminator(const QString& text, double x, double y)
{
    add(at(Kind::Terminator, x, y, false, text), y - 2, y + m_reach);
}

void RecordedChart::DrawLoopShape(const QString& text, LoopShapeKind kind, bool bar, double x, double y)
{
    Op op = at(Kind::Loop, x, y, bar, text);
    op.loop = kind;
    add(std::move(op), y - 2, y + m_reach);
}

void RecordedChart::DrawLabel(const QString& text, double x, double y, double w, double h)
{
    add(at(Kind::Label, x, y, false, text, w, h), y - 2, y + std::max(h, 0.0) + m_reach);
}

QSizeF RecordedChart::MeasureText(const QString& text)
{
    return m_measure.MeasureText(text);
}

void RecordedChart::replay(ChartSurface& target, int top, int bottom, int left) const
{
    const double dy = top, dx = left;
    // The operations filed under the groups the band covers, each once, in the order drawn.
    std::vector<std::uint32_t> order(m_anywhere);
    if (bottom > top && !m_groups.empty()) {
        // For example, a band with top 500 and bottom 1000 covers groups 1 to 3, because row 999
        // divided by 256 is 3.
        const size_t first = size_t(std::max(0, top) / kRowGroup);
        const size_t last = std::min(m_groups.size() - 1, size_t(std::max(0, bottom - 1) / kRowGroup));
        for (size_t g = first; g <= last; ++g) {
            for (std::uint32_t i : m_groups[g]) {
                const double opFirst = std::floor(std::max(0.0, m_ops[i].top) / kRowGroup);
                // An Op filed under several groups is taken once: in the group where its rows
                // begin, or in the band's first group if it begins above the band. An Op spanning
                // groups 1 and 2 is therefore taken at group 1 and skipped at group 2.
                if (g == first || size_t(opFirst) == g)
                    order.push_back(i);
            }
        }
    }
    // Indices grow with recording order, so sorting restores the drawing order and interleaves the
    // m_anywhere Ops correctly.
    std::sort(order.begin(), order.end());
    std::vector<QPointF> points;
    // Reuses one buffer, so the returned reference is valid only until the next call.
    const auto movedUp = [&](const Op& op) -> const std::vector<QPointF>& {
        points.assign(m_points.begin() + op.firstPoint, m_points.begin() + op.firstPoint + op.pointCount);
        for (QPointF& p : points)
            p -= QPointF(dx, dy);
        return points;
    };
    for (std::uint32_t i : order) {
        const Op& op = m_ops[i];
        // Groups are coarse, so each Op's own rows are checked against the band as well.
        if (op.bottom < top || op.top >= bottom)
            continue;
        const double x = op.x - dx, y = op.y - dy;
        switch (op.kind) {
        case Kind::Polyline:
            target.DrawPolyline(movedUp(op));
            break;
        case Kind::Polygon:
            target.FillPolygon(movedUp(op), op.colour);
            break;
        case Kind::Arrow:
            target.DrawArrowHead(x, y, op.flag);
            break;
        case Kind::Decision:
            target.DrawDecision(op.text, x, y, op.w, op.h);
            break;
        case Kind::Box:
            target.DrawBox(op.text, op.flag, x, y, op.w, op.h);
            break;
        case Kind::TextBox:
            target.DrawTextBox(op.text, x, y, op.w, op.h);
            break;
        case Kind::Terminator:
            target.DrawTerminator(op.text, x, y);
            break;
        case Kind::Loop:
            target.DrawLoopShape(op.text, op.loop, op.flag, x, y);
            break;
        case Kind::Label:
            target.DrawLabel(op.text, x, y, op.w, op.h);
            break;
        }
    }
}

} // namespace ostrel
