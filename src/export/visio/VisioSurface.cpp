/*
 * Turns the chart walk's drawing calls into automation calls on the active window's page. Most
 * operations draw a shape and then address it again as the page's last shape,
 * Shapes().Item(Count()), to set its cells and text, so each cell or text must be set before the
 * next shape is added, and grouping takes the last few shapes. Chart units become inches through
 * pageX and pageY, which flip y so that chart y growing downwards becomes page y growing upwards.
 * Every public drawing call goes through run, so the first failure is kept in m_status and every
 * later call is skipped.
 */
#include "export/visio/VisioSurface.h"

#include <cmath>

namespace ostrel {

namespace {

// Cells addressed by section, row and cell number, as Visio numbers them.
constexpr int SectionObject = 1;
// Transform cells that placeLastShape sets for every placed rectangle and master.
constexpr int RowTransform = 1;
constexpr int CellPinX = 0;
constexpr int CellPinY = 1;
constexpr int CellWidth = 2;
constexpr int CellHeight = 3;
// Line and fill rows are used only by DrawLabel to hide a rectangle's outline and fill.
constexpr int RowLine = 2;
constexpr int CellLinePattern = 2;
constexpr int RowFill = 3;
constexpr int CellFillPattern = 2;
constexpr int SectionCharacter = 3;
constexpr int CellCharacterSize = 7;

// Select's action that adds a shape to the selection.
constexpr int SelectAdd = 2;

// 100 chart units make one inch, and the chart's top edge sits 8.4 inches up the page.
constexpr double UnitsPerInch = 100.0;
// Example: chart y 0 is page y 8.4, and chart y 240 is page y 6.0.
constexpr double TopEdge = 8.4;

double pageX(double x)
{
    return x / UnitsPerInch;
}

double pageY(double y)
{
    return TopEdge - y / UnitsPerInch;
}

} // namespace

// Sizes are computed once in float: BaseWidth 60 at Zoom 1.5 gives m_boxHalfWidth 90. Zero
// settings stay zero.
VisioSurface::VisioSurface(VisioApplication& application, const TVornConfig& settings)
    : m_application(application), m_settings(settings),
      m_boxHalfWidth(float(settings.BaseWidth) * settings.Zoom),
      m_boxHeight(float(settings.BaseHeight) * settings.Zoom),
      m_space(float(settings.SpaceVert) * settings.Zoom)
{
}

// -0.0 compares equal to 0.0 and also gets "0". Fifteen digits turn 0.1 + 0.2 into "0.3".
QString VisioSurface::decimalText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0"); // no "-0" in a cell
    return QString::number(value, 'g', 15);
}

// Example: FontSize 10 and Zoom 1.5 give 10.5, which nearbyint in the default rounding mode takes
// to 10, so the result is "10 pt".
QString VisioSurface::characterSizeFormula(const TVornConfig& settings)
{
    // Extended precision on the single-precision zoom, like the other lengths of the exports.
    const long double size =
        static_cast<long double>(settings.FontSize) * static_cast<long double>(settings.Zoom) * 0.7L;
    return QString::number(static_cast<qint64>(std::nearbyint(size))) + QStringLiteral(" pt");
}

// The operation runs at once, so lambdas that capture locals by reference remain valid.
void VisioSurface::run(const std::function<Result()>& operation)
{
    if (m_status)
        m_status = operation();
}

VisioReply<VisioPage> VisioSurface::page()
{
    VisioReply<VisioWindow> window = m_application.ActiveWindow();
    if (!window)
        return VisioReply<VisioPage>::failure(window.error());
    return VisioReply<VisioPage>::of(window->Page());
}

// The highest index is the shape drawn last, according to the page's stacking order.
VisioReply<VisioShape> VisioSurface::lastShape()
{
    VisioReply<VisioPage> p = page();
    if (!p)
        return VisioReply<VisioShape>::failure(p.error());
    VisioShapes& shapes = p->Shapes();
    return shapes.Item(shapes.Count());
}

Result VisioSurface::line(double x1, double y1, double x2, double y2)
{
    VisioReply<VisioPage> p = page();
    if (!p)
        return Result::failure(p.error());
    VisioReply<VisioShape> shape = p->DrawLine(pageX(x1), pageY(y1), pageX(x2), pageY(y2));
    return shape ? Result::success() : Result::failure(shape.error());
}

// The placeholder corners never show, because placeLastShape overwrites pin, width and height
// right away; this needs DrawRectangle to have added the shape as the page's last one.
Result VisioSurface::rectangle(double left, double top, double w, double h)
{
    VisioReply<VisioPage> p = page();
    if (!p)
        return Result::failure(p.error());
    // Any rectangle will do: placing it sets its real position and size.
    VisioReply<VisioShape> shape = p->DrawRectangle(1, 2, 3, 4);
    if (!shape)
        return Result::failure(shape.error());
    return placeLastShape(left, top, w, h);
}

// The stencil and master are looked up again on each call. The drop point (3, 7) in inches is only
// temporary, because callers place the shape afterwards.
Result VisioSurface::dropMaster(const QString& masterName)
{
    VisioReply<VisioDocument> stencil = m_application.Documents().Item(visioFlowchartStencil());
    if (!stencil)
        return Result::failure(stencil.error());
    VisioReply<VisioMaster> master = stencil->Masters().ItemU(masterName);
    if (!master)
        return Result::failure(master.error());
    VisioReply<VisioPage> p = page();
    if (!p)
        return Result::failure(p.error());
    VisioReply<VisioShape> shape = p->Drop(*master, 3, 7);
    return shape ? Result::success() : Result::failure(shape.error());
}

Result VisioSurface::setLastShapeCell(int section, int row, int cell, const QString& formula)
{
    VisioReply<VisioShape> shape = lastShape();
    if (!shape)
        return Result::failure(shape.error());
    VisioReply<VisioCell> c = shape->CellsSRC(section, row, cell);
    if (!c)
        return Result::failure(c.error());
    return c->setFormulaU(formula);
}

// Pins are shape centres, so PinX is the left edge plus half the width and PinY is the top minus
// half the height. left 50, top 40, w 120, h 60 give PinX 1.1, PinY 7.7, Width 1.2, Height 0.6.
// The first failing cell stops the loop, and cells already set stay set.
Result VisioSurface::placeLastShape(double left, double top, double w, double h)
{
    const double l = left / UnitsPerInch;
    const double t = TopEdge - top / UnitsPerInch;
    const double width = w / UnitsPerInch;
    const double height = h / UnitsPerInch;
    const struct
    {
        int cell;
        double value;
    } cells[] = {
        {CellPinX, l + width / 2},
        {CellPinY, t - height / 2},
        {CellWidth, width},
        {CellHeight, height},
    };
    for (const auto& c : cells) {
        Result r = setLastShapeCell(SectionObject, RowTransform, c.cell, decimalText(c.value));
        if (!r)
            return r;
    }
    return Result::success();
}

// An empty page is a success with nothing written, so DrawTerminator can call this even when its
// drop failed. The character size is set on the same shape after the text.
Result VisioSurface::setLastShapeText(const QString& text)
{
    VisioReply<VisioPage> p = page();
    if (!p)
        return Result::failure(p.error());
    const int n = p->Shapes().Count();
    if (n <= 0)
        return Result::success();
    VisioReply<VisioShape> shape = p->Shapes().Item(n);
    if (!shape)
        return Result::failure(shape.error());
    Result r = shape->setText(text);
    if (!r)
        return r;
    VisioReply<VisioCell> size = shape->CellsSRC(SectionCharacter, 0, CellCharacterSize);
    if (!size)
        return Result::failure(size.error());
    return size->setFormulaU(characterSizeFormula(m_settings));
}

// DeselectAll first so that only the shapes picked here end up in the group. Selection runs from
// the last shape downwards, and the new group becomes the page's last shape, which a following
// setLastShapeText labels.
Result VisioSurface::groupLastShapes(int count)
{
    VisioReply<VisioWindow> window = m_application.ActiveWindow();
    if (!window)
        return Result::failure(window.error());
    window->DeselectAll();
    VisioShapes& shapes = window->Page().Shapes();
    const int last = shapes.Count();
    for (int j = last; j > last - count; --j) {
        VisioReply<VisioShape> shape = shapes.Item(j);
        if (!shape)
            return Result::failure(shape.error());
        Result r = window->Select(*shape, SelectAdd);
        if (!r)
            return r;
    }
    VisioReply<VisioShape> group = window->Selection().Group();
    return group ? Result::success() : Result::failure(group.error());
}

// n points become n-1 separate lines grouped into one shape; five points give four lines in one
// group.
Result VisioSurface::polyline(const std::vector<QPointF>& points)
{
    // The walk never asks for less than a line; nothing to draw or group below that.
    if (points.size() < 2)
        return Result::success();
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Result r = line(points[i].x(), points[i].y(), points[i + 1].x(), points[i + 1].y());
        if (!r)
            return r;
    }
    return groupLastShapes(int(points.size()) - 1);
}

void VisioSurface::DrawPolyline(const std::vector<QPointF>& points)
{
    run([&] { return polyline(points); });
}

// The colour is ignored.
void VisioSurface::FillPolygon(const std::vector<QPointF>& points, std::int32_t)
{
    // The export walk strokes its outlines instead of filling them; should a fill still be asked
    // for, the outline is what this drawing can show without a colour scheme of its own.
    run([&] { return polyline(points); });
}

// The tip lies 3 units down or up from (x, y), and the base corners lie 1.5 units to either side
// at the opposite end. The fifth point adds a stem from the tip to the middle of the base. The
// four lines form one group, which is then grouped with the shape drawn before it.
void VisioSurface::DrawArrowHead(double x, double y, bool down)
{
    const double tip = down ? 3 : -3;
    const std::vector<QPointF> head = {
        {x, y + tip}, {x - 1.5, y - tip}, {x + 1.5, y - tip}, {x, y + tip}, {x, y - tip},
    };
    run([&] {
        Result r = polyline(head);
        // The head joins the connector drawn just before it.
        return r ? groupLastShapes(2) : r;
    });
}

// m_boxHeight serves as the half height here, so the diamond's top is at y and its height is twice
// that value plus deepen. With m_boxHalfWidth 60 and widen 10 it is 140 units wide.
void VisioSurface::DrawDecision(const QString& text, double x, double y, double widen, double deepen)
{
    const double halfWidth = double(m_boxHalfWidth) + widen;
    const double halfHeight = double(m_boxHeight) + deepen;
    run([&] {
        Result r = dropMaster(visioDecisionMaster());
        if (r)
            r = placeLastShape(x - halfWidth, y, 2 * halfWidth, 2 * halfHeight);
        if (r)
            r = setLastShapeText(text);
        return r;
    });
}

// The rectangle is h - m_space high, which leaves the vertical gap below it. The text is set
// before the bars because each bar line becomes the last shape and would otherwise receive the
// text. Each bar is 5 units inside a side edge.
void VisioSurface::DrawBox(const QString& text, bool bars, double x, double y, double w, double h)
{
    run([&] {
        const double left = x - m_boxHalfWidth;
        const double bottom = y + h - m_space;
        Result r = rectangle(left, y, w, h - m_space);
        if (r)
            r = setLastShapeText(text);
        if (r && bars)
            r = line(left + 5, y, left + 5, bottom);
        if (r && bars)
            r = line(x + m_boxHalfWidth - 5, y, x + m_boxHalfWidth - 5, bottom);
        return r;
    });
}

// The leading CR LF pushes the text down to start on the second line of the box.
void VisioSurface::DrawTextBox(const QString& text, double x, double y, double w, double h)
{
    run([&] {
        Result r = rectangle(x - m_boxHalfWidth, y, w, h);
        return r ? setLastShapeText(QStringLiteral("\r\n") + text) : r;
    });
}

// The placement result is not used: text is set even when the drop or placement failed. The figure
// is m_boxHalfWidth wide and centred on x.
void VisioSurface::DrawTerminator(const QString& text, double x, double y)
{
    run([&] {
        // START and END are a courtesy: when the master cannot be found or placed the chart is
        // still worth having, and the text goes to whatever shape is last on the page.
        Result placed = dropMaster(visioStartEndMaster());
        if (placed)
            placed = placeLastShape(x - m_boxHalfWidth / 2, y, m_boxHalfWidth, m_boxHeight);
        return setLastShapeText(text);
    });
}

// Each outline repeats its first point to close it. v is both the figure's height and the
// horizontal offset of its slanted or notched side. After the outline and its label come the
// optional bar 5 units inside the left edge and a stem of length m_space down from the bottom
// edge, each grouped as a separate shape.
void VisioSurface::DrawLoopShape(const QString& text, LoopShapeKind kind, bool bar, double x, double y)
{
    const double u = m_boxHalfWidth;
    const double v = m_boxHeight;
    const double s = m_space;
    std::vector<QPointF> outline;
    switch (kind) {
    case LoopShapeKind::TopSlant:
        outline = {{x - u, y}, {x + u, y}, {x + u - v, y + v}, {x - u, y + v}, {x - u, y}};
        break;
    case LoopShapeKind::Notched:
        outline = {{x - u, y},         {x + u - v, y}, {x + u - 1.5 * v, y + v / 2},
                   {x + u - v, y + v}, {x - u, y + v}, {x - u, y}};
        break;
    case LoopShapeKind::BottomSlant:
        outline = {{x - u, y}, {x + u - v, y}, {x + u, y + v}, {x - u, y + v}, {x - u, y}};
        break;
    }
    run([&] {
        Result r = polyline(outline);
        if (r)
            r = setLastShapeText(text); // labels the outline's group
        if (r && kind == LoopShapeKind::Notched && bar)
            r = polyline({{x - u + 5, y}, {x - u + 5, y + v}});
        if (r)
            r = polyline({{x, y + v}, {x, y + v + s}});
        return r;
    });
}

// Here x is the left edge, not the centre. Line and fill pattern 0 show no outline and no fill, so
// only the text remains visible.
void VisioSurface::DrawLabel(const QString& text, double x, double y, double w, double h)
{
    run([&] {
        Result r = rectangle(x, y, w, h);
        if (r)
            r = setLastShapeCell(SectionObject, RowLine, CellLinePattern, QStringLiteral("0"));
        if (r)
            r = setLastShapeCell(SectionObject, RowFill, CellFillPattern, QStringLiteral("0"));
        if (r)
            r = setLastShapeText(text);
        return r;
    });
}

// An empty size is returned.
QSizeF VisioSurface::MeasureText(const QString&)
{
    // Only the layout measures text, and the exports never lay out: they draw with the sizes
    // the last refresh stored on the elements.
    return {};
}

} // namespace ostrel
