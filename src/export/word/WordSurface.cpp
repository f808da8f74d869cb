#include "export/word/WordSurface.h"

namespace ostrel {

namespace {

WordPointArray toPointArray(const std::vector<QPointF>& points)
{
    WordPointArray array;
    array.reserve(points.size());
    for (const QPointF& p : points)
        array.push_back({float(p.x()), float(p.y())});
    return array;
}

} // namespace

WordSurface::WordSurface(WordDocument& document, WordRange* anchor, const TVornConfig& settings)
    : m_document(document), m_anchor(anchor), m_settings(settings),
      m_bw(float(settings.BaseWidth) * settings.Zoom), m_bh(float(settings.BaseHeight) * settings.Zoom),
      m_sv(float(settings.SpaceVert) * settings.Zoom),
      m_textSize(float(double(settings.FontSize) * double(settings.Zoom) * 0.8))
{
}

WordShape& WordSurface::addShape(std::int32_t type, double left, double top, double width, double height)
{
    return m_document.Shapes().AddShape(type, float(left), float(top), float(width), float(height), m_anchor);
}

WordShape* WordSurface::lastShape()
{
    WordShapes& shapes = m_document.Shapes();
    WordShape* shape = shapes.Item(shapes.Count());
    if (!shape && m_status.ok())
        m_status = Result::failure(QStringLiteral("The requested member of the collection does not exist."));
    return shape;
}

// The text style of every shape with text: font colour, size and name (then bold), the text,
// the four margins and the alignment, always in this order.
void WordSurface::applyTextStyle(WordShape& shape, const QString& text, bool bold, float marginLeft,
                                 std::int32_t alignment)
{
    WordTextFrame& frame = shape.TextFrame();
    WordRange& range = frame.TextRange();
    WordFont& font = range.Font();
    font.setColor(m_settings.FontColor);
    font.setSize(m_textSize);
    font.setName(m_settings.FontName);
    if (bold)
        font.setBold(1);
    range.setText(text);
    frame.setMarginLeft(marginLeft);
    frame.setMarginTop(0);
    frame.setMarginRight(0);
    frame.setMarginBottom(0);
    range.Paragraphs().Format().setAlignment(alignment);
}

void WordSurface::DrawPolyline(const std::vector<QPointF>& points)
{
    m_document.Shapes().AddPolyline(toPointArray(points), m_anchor);
}

// The export walk outlines instead of filling; should a fill ever be asked for, the outline is
// what a word-processor drawing keeps of it (closed, like the walk's other outlines).
void WordSurface::FillPolygon(const std::vector<QPointF>& points, std::int32_t /*colour*/)
{
    std::vector<QPointF> closed = points;
    if (!closed.empty() && closed.front() != closed.back())
        closed.push_back(closed.front());
    DrawPolyline(closed);
}

// The same small fixed-size outline as the SVG export: tip, the two base corners, back to the
// tip and on to the centre of the base.
void WordSurface::DrawArrowHead(double x, double y, bool down)
{
    const double d = down ? 3.0 : -3.0;
    DrawPolyline({{x, y + d}, {x - 1.5, y - d}, {x + 1.5, y - d}, {x, y + d}, {x, y - d}});
}

void WordSurface::DrawDecision(const QString& text, double x, double y, double widen, double deepen)
{
    const double bw = double(m_bw) + widen;
    const double bh = double(m_bh) + deepen;
    WordShape& shape = addShape(WordShapeFlowchartDecision, x - bw, y, 2.0 * bw, 2.0 * bh);
    applyTextStyle(shape, text, false);
}

void WordSurface::DrawBox(const QString& text, bool bars, double x, double y, double /*w*/, double /*h*/)
{
    const std::int32_t type = bars ? WordShapeFlowchartPredefinedProcess : WordShapeFlowchartProcess;
    WordShape& shape = addShape(type, x - m_bw, y, 2.0 * m_bw, m_bh);
    applyTextStyle(shape, text, false);
}

void WordSurface::DrawTextBox(const QString& text, double x, double y, double w, double h)
{
    WordShape& shape = addShape(WordShapeFlowchartProcess, x - m_bw, y, w, h);
    applyTextStyle(shape, text, false, 5, WordAlignParagraphLeft);
}

void WordSurface::DrawTerminator(const QString& text, double x, double y)
{
    WordShape& shape = addShape(WordShapeFlowchartTerminator, x - m_bw / 2.0, y, m_bw, m_bh);
    applyTextStyle(shape, text, true);
}

void WordSurface::DrawLoopShape(const QString& text, LoopShapeKind kind, bool bar, double x, double y)
{
    const double u = m_bw;
    const double v = m_bh;
    switch (kind) {
    case LoopShapeKind::TopSlant:
        DrawPolyline({{x - u, y}, {x + u, y}, {x + u - v, y + v}, {x - u, y + v}, {x - u, y}});
        break;
    case LoopShapeKind::Notched:
        DrawPolyline({{x - u, y},
                      {x + u - v, y},
                      {x + u - 1.5 * v, y + v / 2},
                      {x + u - v, y + v},
                      {x - u, y + v},
                      {x - u, y}});
        break;
    case LoopShapeKind::BottomSlant:
        DrawPolyline({{x - u, y}, {x + u - v, y}, {x + u, y + v}, {x - u, y + v}, {x - u, y}});
        break;
    }
    addLabelBox(text);
    if (kind == LoopShapeKind::Notched && bar)
        DrawPolyline({{x - u + 5, y}, {x - u + 5, y + v}});
    DrawPolyline({{x, y + v}, {x, y + v + m_sv}});
}

// A label over the shape added last (the loop outline): one point inside its bounds, no line,
// a fill that lets the outline show through, bold centred text.
void WordSurface::addLabelBox(const QString& text)
{
    WordShape* outline = lastShape();
    if (!outline)
        return;
    const float left = outline->Left();
    const float top = outline->Top();
    const float width = outline->Width();
    const float height = outline->Height();
    WordShape& shape =
        addShape(WordShapeFlowchartProcess, left + 1.0f, top + 1.0f, width - 2.0f, height - 2.0f);
    shape.Line().setVisible(0);
    shape.Fill().setTransparency(0.6f);
    applyTextStyle(shape, text, true);
}

void WordSurface::DrawLabel(const QString& text, double x, double y, double w, double h)
{
    WordShape& shape = addShape(WordShapeFlowchartProcess, x, y, w, h);
    applyTextStyle(shape, text, false);
    if (WordShape* last = lastShape()) {
        last->Line().setVisible(0);
        last->Fill().setVisible(0);
    }
}

// Exports draw from the metrics the last refresh stored; nothing measures on this surface.
QSizeF WordSurface::MeasureText(const QString& /*text*/)
{
    return {};
}

} // namespace ostrel
