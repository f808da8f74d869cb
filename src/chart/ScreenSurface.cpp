#include "chart/ScreenSurface.h"

#include "chart/ChartColors.h"
#include "chart/ChartNumbers.h"

#include <QPainterPath>

#include <QPen>
#include <cmath>

namespace ostrel {

namespace {

// Lines are one pixel wide at every scale, so the pen is cosmetic: it takes Qt's direct line
// drawing instead of stroking each line into a polygon first.
QPen linePen(const QColor& colour)
{
    QPen pen(colour, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    return pen;
}

// Halves go up, not to even: a picture drawn in bands of any height must place every line where
// the picture drawn whole does, and only rounding that ignores parity is the same for a
// coordinate and for that coordinate moved by a whole number of rows.
double snap(double v)
{
    return std::floor(v + 0.5);
}

QPointF snapped(const QPointF& p)
{
    return QPointF(snap(p.x()), snap(p.y()));
}

} // namespace

ScreenSurface::ScreenSurface(const TVornConfig& settings, float scale, const ScaledLengths& lengths)
    : m_regular(settings.FontName, double(settings.FontSize) * double(scale), false),
      m_bold(settings.FontName, double(settings.FontSize) * double(scale), true),
      m_linePen(linePen(chartColor(settings.LineColor))), m_textPen(chartColor(settings.FontColor)),
      m_decisionBrush(chartColor(settings.IFColor)), m_noBrush(Qt::NoBrush), m_l(lengths), m_scale(scale)
{
}

ScreenSurface::~ScreenSurface()
{
    end();
}

void ScreenSurface::begin(QImage& image)
{
    end();
    // The lines write into the image's memory, so they claim it first: should the image share
    // its memory, it is copied now, before the painter takes hold of it.
    m_lines.begin(image, m_linePen.color().rgb());
    m_shapes.begin(image);
    if (!m_painter.begin(&image)) {
        m_lines.end();
        m_shapes.end();
        return;
    }
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Chart coordinates name pixel centres, so that a one-pixel line on a whole coordinate
    // covers exactly one row or column of pixels instead of smearing over two.
    m_painter.translate(0.5, 0.5);
    m_font = nullptr;
}

void ScreenSurface::beginOn(QPaintDevice& device)
{
    end();
    if (!m_painter.begin(&device))
        return;
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    m_painter.translate(0.5, 0.5);
    m_font = nullptr;
}

void ScreenSurface::end()
{
    m_lines.end();
    m_shapes.end();
    if (m_painter.isActive())
        m_painter.end();
}

void ScreenSurface::strokeSlanted(const QPointF* points, int count)
{
    if (m_shapes.strokePolyline(points, count, m_linePen.color().rgb()))
        return;
    m_painter.setPen(m_linePen);
    m_painter.setBrush(m_noBrush);
    m_painter.drawPolyline(points, count);
}

void ScreenSurface::stroke(const std::vector<QPointF>& points)
{
    if (!m_painter.isActive() || points.size() < 2)
        return;
    const size_t n = points.size();
    const bool closed = n > 2 && AxisLines::samePoint(points.front(), points.back());
    bool firstOnAxis = false;
    bool previousOnAxis = false;
    // A run of slanted lines is stroked as one polyline, so that its joins are drawn as joins.
    size_t runStart = n;
    const auto flushRun = [&](size_t last) {
        if (runStart < last)
            strokeSlanted(points.data() + runStart, int(last - runStart + 1));
        runStart = n;
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[i + 1];
        if (AxisLines::samePoint(a, b))
            continue; // no length, no ink; the lines on either side still meet
        if (m_lines.isActive() && AxisLines::isAxisParallel(a, b)) {
            flushRun(i);
            int trim = previousOnAxis ? AxisLines::TrimStart : AxisLines::None;
            if (closed && i + 2 == n && firstOnAxis)
                trim |= AxisLines::TrimEnd;
            // Lines along an axis are placed on whole pixels, as font hinting places stems: at
            // any zoom a line stays one pixel wide in the line colour instead of a grey two. Both
            // ends of every line are placed alike, so lines that meet still meet.
            m_lines.draw(snapped(a), snapped(b), trim);
            previousOnAxis = true;
            firstOnAxis = firstOnAxis || i == 0;
        } else {
            if (runStart == n)
                runStart = i;
            previousOnAxis = false;
        }
    }
    flushRun(n - 1);
}

void ScreenSurface::text(const ChartFont& font, const QRectF& rect, int flags, const QString& text)
{
    if (!m_painter.isActive() || text.isEmpty())
        return;
    m_painter.setPen(m_textPen);
    if (m_font != &font) {
        m_painter.setFont(font.font());
        m_font = &font;
    }
    font.draw(m_painter, rect, flags, text);
}

void ScreenSurface::DrawPolyline(const std::vector<QPointF>& points)
{
    stroke(points);
}

void ScreenSurface::FillPolygon(const std::vector<QPointF>& points, std::int32_t colour)
{
    if (!m_painter.isActive() || points.empty())
        return;
    if (!m_shapes.fillPolygon(points.data(), int(points.size()), chartColor(colour).rgb())) {
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(chartColor(colour));
        m_painter.drawPolygon(points.data(), int(points.size()));
    }
    stroke(points);
}

void ScreenSurface::DrawArrowHead(double x, double y, bool down)
{
    const double d = down ? 3.5 * m_scale : -3.5 * m_scale;
    const double half = 2.0 * m_scale;
    stroke({{x, y + d}, {x + half, y - d}, {x - half, y - d}, {x, y + d}});
}

void ScreenSurface::DrawDecision(const QString& caption, double x, double y, double widen, double deepen)
{
    const double BW = double(m_l.BW) + widen, BH = double(m_l.BH) + deepen;
    const std::vector<QPointF> diamond{{x, y}, {x - BW, y + BH}, {x, y + 2 * BH}, {x + BW, y + BH}, {x, y}};
    if (m_painter.isActive() && !m_shapes.fillPolygon(diamond.data(), 4, m_decisionBrush.color().rgb())) {
        // The outline is stroked over the fill's edge below, so the fill needs no pen of its own.
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(m_decisionBrush);
        m_painter.drawPolygon(diamond.data(), 4);
    }
    text(m_bold, QRectF(x - BW, y, 2 * BW, 2 * BH), Qt::AlignCenter, caption);
    stroke(diamond);
}

void ScreenSurface::DrawBox(const QString& caption, bool bars, double x, double y, double, double)
{
    const double BW = m_l.BW, BH = m_l.BH;
    stroke({{x - BW, y}, {x + BW, y}, {x + BW, y + BH}, {x - BW, y + BH}, {x - BW, y}});
    text(m_regular, QRectF(x - BW, y, 2 * BW, BH), Qt::AlignCenter, caption);
    if (bars) {
        stroke({{x - BW + 5, y}, {x - BW + 5, y + BH}});
        stroke({{x + BW - 5, y}, {x + BW - 5, y + BH}});
    }
}

void ScreenSurface::DrawTextBox(const QString& content, double x, double y, double w, double h)
{
    const double left = x - m_l.BW;
    stroke({{left, y}, {left + w, y}, {left + w, y + h}, {left, y + h}, {left, y}});
    text(m_regular, QRectF(left + 4, y, w - 4, h), Qt::AlignLeft | Qt::AlignVCenter, content);
}

void ScreenSurface::DrawTerminator(const QString& caption, double x, double y)
{
    const double BW = m_l.BW;
    double BH = m_l.BH;
    // Where the straight edges go to whole pixels, the arcs go with them, so that they still meet.
    if (m_lines.isActive()) {
        const double bottom = snap(y + BH);
        x = snap(x);
        y = snap(y);
        BH = bottom - y;
    }
    const double r = roundHalfEven(BW / 2);
    if (m_painter.isActive()) {
        // Two straight edges and two half circles, each stroked on its own as the outline is
        // not closed where the edges meet the arcs.
        stroke({{x - r + 1, y}, {x + r - 1, y}});
        stroke({{x - r + 1, y + BH}, {x + r - 1, y + BH}});
        if (m_shapes.isActive()) {
            // On a picture the arcs go through the shape rasterizer like every other slanted
            // line, as polylines fine enough to look round: its coverage is exact wherever the
            // picture's edges cut them, so a picture drawn in bands equals the picture drawn whole.
            constexpr int kSegments = 32;
            const double radius = BH / 2;
            const auto arc = [&](double cx, double from) {
                std::vector<QPointF> points;
                points.reserve(kSegments + 1);
                for (int i = 0; i <= kSegments; ++i) {
                    const double a = (from - 180.0 * i / kSegments) * M_PI / 180.0;
                    points.emplace_back(cx + radius * std::cos(a), y + radius - radius * std::sin(a));
                }
                strokeSlanted(points.data(), int(points.size()));
            };
            arc(x + r, 90.0);
            arc(x - r, 270.0);
        } else {
            QPainterPath right;
            const QRectF rightSquare(x + r - BH / 2, y, BH, BH);
            right.arcMoveTo(rightSquare, 90);
            right.arcTo(rightSquare, 90, -180);
            m_painter.setPen(m_linePen);
            m_painter.setBrush(m_noBrush);
            m_painter.drawPath(right);
            QPainterPath left;
            const QRectF leftSquare(x - r - BH / 2, y, BH, BH);
            left.arcMoveTo(leftSquare, 270);
            left.arcTo(leftSquare, 270, -180);
            m_painter.drawPath(left);
        }
    }
    text(m_bold, QRectF(x - BW, y, 2 * BW, BH), Qt::AlignCenter, caption);
}

void ScreenSurface::DrawLoopShape(const QString& caption, LoopShapeKind kind, bool bar, double x, double y)
{
    const double BW = m_l.BW, BH = m_l.BH, SV = m_l.SV;
    switch (kind) {
    case LoopShapeKind::TopSlant:
        stroke({{x, y + BH},
                {x - BW, y + BH},
                {x - BW, y},
                {x + BW, y},
                {x + BW - BH, y + BH},
                {x, y + BH},
                {x, y + BH + SV}});
        break;
    case LoopShapeKind::Notched:
        stroke({{x, y + BH},
                {x - BW, y + BH},
                {x - BW, y},
                {x + BW, y},
                {x + BW - BH / 2, y + BH / 2},
                {x + BW, y + BH},
                {x, y + BH},
                {x, y + BH + SV}});
        if (bar)
            stroke({{x - BW + 5, y}, {x - BW + 5, y + BH}});
        break;
    case LoopShapeKind::BottomSlant:
        stroke({{x, y + BH},
                {x - BW, y + BH},
                {x - BW, y},
                {x + BW - BH, y},
                {x + BW, y + BH},
                {x, y + BH},
                {x, y + BH + SV}});
        break;
    }
    text(m_bold, QRectF(x - BW, y, 2 * BW, BH), Qt::AlignCenter, caption);
}

void ScreenSurface::DrawLabel(const QString& caption, double x, double y, double w, double h)
{
    text(m_bold, QRectF(x, y, w, h), Qt::AlignCenter, caption);
}

QSizeF ScreenSurface::MeasureText(const QString& text)
{
    return m_regular.measure(text);
}

std::optional<QSizeF> ScreenSurface::UnscaledTextSize(const QString& text)
{
    return m_regular.unscaled(text);
}

QSizeF ScreenSurface::ScaledTextSize(QSizeF unscaled) const
{
    return m_regular.scaled(unscaled);
}

} // namespace ostrel
