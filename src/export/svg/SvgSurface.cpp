#include "export/svg/SvgSurface.h"

#include "chart/ChartColors.h"
#include "chart/ChartFont.h"
#include "chart/ChartText.h"
#include "model/XmlAttributes.h"
#include "model/XmlCharacterWriter.h"

#include <charconv>
#include <cmath>

namespace ostrel {

namespace {

// The export's fallbacks for a length whose product comes out as 0.
constexpr float FallbackBW = 50;
constexpr float FallbackBH = 30;
constexpr float FallbackSH = 20;
constexpr float FallbackSV = 20;

// One setting times the zoom, rounded once to single precision. The product of a 32-bit integer
// and a single is exact in extended precision, so this is the correctly rounded single product
// for every setting, even those too large for a single.
float scaled(std::int32_t setting, float zoom)
{
    return float(static_cast<long double>(setting) * static_cast<long double>(zoom));
}

float orFallback(float value, float fallback)
{
    return value == 0 ? fallback : value;
}

std::string toUtf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// The lines of a text as the export writes them: a line break at the very end does not start
// another line, and an empty text has no lines at all.
QStringList exportLines(const QString& text)
{
    QStringList lines = splitTextLines(text);
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

SvgSurface::SvgSurface(QByteArray& out, const ScaledLengths& lengths, const TVornConfig& settings,
                       QIODevice* device)
    : m_out(out), m_device(device), m_lengths(lengths), m_settings(settings),
      m_screenStyle(settings.SvgScreenStyle)
{
    if (!m_screenStyle)
        return;
    m_lineColour = colourName(settings.LineColor);
    m_fontColour = colourName(settings.FontColor);
    const QString family = ChartFont::resolveFamily(settings.FontName);
    m_fontFamily = (family.isEmpty() ? QStringLiteral("sans-serif") : family + QStringLiteral(", sans-serif"))
                       .toStdString();
    m_fontSize = static_cast<long double>(settings.FontSize) * settings.Zoom;
}

bool SvgSurface::flush()
{
    if (m_device && m_written && !m_out.isEmpty())
        m_written = m_device->write(m_out) == m_out.size();
    if (m_device)
        m_out.clear();
    return m_written;
}

ScaledLengths SvgSurface::exportLengths(const TVornConfig& settings)
{
    ScaledLengths l;
    l.BW = orFallback(scaled(settings.BaseWidth, settings.Zoom), FallbackBW);
    l.BH = orFallback(scaled(settings.BaseHeight, settings.Zoom), FallbackBH);
    l.SH = orFallback(scaled(settings.SpaceHorz, settings.Zoom), FallbackSH);
    l.SV = orFallback(scaled(settings.SpaceVert, settings.Zoom), FallbackSV);
    return l;
}

std::optional<long long> SvgSurface::roundHalfEven(long double value)
{
    // 2^63 is the first value outside the range; the limit is exact in extended precision.
    constexpr long double limit = 9223372036854775808.0L;
    if (!std::isfinite(value) || value >= limit || value < -limit)
        return std::nullopt;
    // The default floating-point environment rounds to nearest with ties to even.
    return std::llrint(value);
}

std::string SvgSurface::formatNumber(double value)
{
    if (value == 0.0)
        return "0"; // no "-0"
    // Fixed notation keeps large and tiny values plain decimals; to_chars still gives the
    // shortest digits that read back exactly, and no fraction for whole values.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc())
        return formatDouble(value);
    return std::string(buf, res.ptr);
}

long long SvgSurface::r(long double value)
{
    const std::optional<long long> rounded = roundHalfEven(value);
    if (rounded)
        return *rounded;
    if (m_numberError.isEmpty()) {
        m_numberError = QStringLiteral("A chart position or size (%1) is too large to be written; refresh "
                                       "the chart and export again.")
                            .arg(double(value));
    }
    return 0;
}

void SvgSurface::startElement(const char* name)
{
    // A chunk of this size is handed on at once; the document never has to be whole in memory.
    constexpr qsizetype ChunkBytes = qsizetype(1) << 20;
    if (m_device && m_out.size() >= ChunkBytes)
        flush();
    m_out.append('<').append(name).append(" xmlns=\"").append(SvgNamespace).append('"');
}

void SvgSurface::attribute(const char* name, std::string_view value)
{
    m_out.append(' ').append(name).append("=\"");
    appendXmlEscaped(m_out, value, true);
    m_out.append('"');
}

void SvgSurface::intAttribute(const char* name, long long value)
{
    attribute(name, formatInt(value));
}

void SvgSurface::appendStroke()
{
    if (m_screenStyle) {
        // One pixel in the line colour, as the window draws.
        m_out.append(" fill=\"none\" stroke=\"").append(m_lineColour).append("\" stroke-width=\"1\"");
        return;
    }
    m_out.append(" fill=\"none\" stroke=\"black\" stroke-width=\"2\"");
}

void SvgSurface::appendFilledStroke(std::int32_t colour)
{
    m_out.append(" fill=\"").append(colourName(colour)).append("\" stroke=\"").append(m_lineColour);
    m_out.append("\" stroke-width=\"1\"");
}

QByteArray SvgSurface::colourName(std::int32_t colour)
{
    return chartColor(colour).name().toLatin1();
}

void SvgSurface::appendFont(bool bold)
{
    attribute("font-family", m_fontFamily);
    attribute("fill", m_fontColour.toStdString());
    if (bold)
        attribute("font-weight", "bold");
}

void SvgSurface::appendCaption(long double x, long double centreY, long double baseline, long double fontSize,
                               const QString& text, bool bold)
{
    if (!m_screenStyle) {
        appendText(x, baseline, fontSize, text);
        return;
    }
    // The window's font at the window's size, centred on the shape as the window centres it: a
    // baseline about a third of the font size below the middle of a line.
    const long double f = m_fontSize;
    appendText(x, centreY + 0.35L * f, f, text, bold);
}

void SvgSurface::endElement(std::string_view text)
{
    if (text.empty()) {
        m_out.append("/>");
        return;
    }
    m_out.append('>');
    appendXmlEscaped(m_out, text, false);
    // Every element with content is a text.
    m_out.append("</text>");
}

void SvgSurface::appendText(long double x, long double y, long double fontSize, const QString& text,
                            bool bold)
{
    // SVG renderers ignore line breaks inside a text element, so a caption of several lines is
    // written as one text element per line, stacked one font size apart about the caption's own
    // baseline; a caption of one line stays a single element.
    const QStringList lines = exportLines(text);
    const size_t n = size_t(lines.size());
    const auto one = [&](long double lineY, const QString& line) {
        startElement("text");
        intAttribute("x", r(x));
        intAttribute("y", r(lineY));
        attribute("style", "text-anchor:middle");
        intAttribute("font-size", r(fontSize));
        if (m_screenStyle)
            appendFont(bold);
        endElement(toUtf8(line));
    };
    if (n < 2) {
        one(y, text);
        return;
    }
    for (size_t i = 0; i < n; ++i)
        one(y + (static_cast<long double>(i) - static_cast<long double>(n - 1) / 2) * fontSize, lines[i]);
}

void SvgSurface::appendPolyline(std::initializer_list<ExtPoint> points)
{
    appendPolyline(points.begin(), points.end());
}

void SvgSurface::appendPolyline(const ExtPoint* first, const ExtPoint* last)
{
    std::string list;
    for (const ExtPoint* p = first; p != last; ++p) {
        if (!list.empty())
            list += ',';
        list += formatInt(r(p->x));
        list += ',';
        list += formatInt(r(p->y));
    }
    startElement("polyline");
    attribute("points", list);
    appendStroke();
    endElement();
}

void SvgSurface::DrawPolyline(const std::vector<QPointF>& points)
{
    std::vector<ExtPoint> ext;
    ext.reserve(points.size());
    for (const QPointF& p : points)
        ext.push_back({p.x(), p.y()});
    appendPolyline(ext.data(), ext.data() + ext.size());
}

void SvgSurface::FillPolygon(const std::vector<QPointF>& points, std::int32_t colour)
{
    if (m_screenStyle) {
        std::string list;
        for (const QPointF& p : points) {
            if (!list.empty())
                list += ',';
            list += formatInt(r(p.x())) + ',' + formatInt(r(p.y()));
        }
        startElement("polygon");
        attribute("points", list);
        appendFilledStroke(colour);
        endElement();
        return;
    }
    // The export walk outlines the FOR header itself; should a fill ever reach this surface it
    // is drawn as the same closed outline, since the exported chart has no fill colours.
    std::vector<QPointF> closed = points;
    if (!closed.empty() && closed.back() != closed.front())
        closed.push_back(closed.front());
    DrawPolyline(closed);
}

void SvgSurface::DrawArrowHead(double x, double y, bool down)
{
    // A fixed size whatever the zoom: three to either side of the centre, three wide.
    const long double X = x;
    const long double Y = y;
    const long double tip = down ? Y + 3 : Y - 3;
    const long double base = down ? Y - 3 : Y + 3;
    appendPolyline({{X, tip}, {X - 1.5L, base}, {X + 1.5L, base}, {X, tip}, {X, base}});
}

void SvgSurface::DrawDecision(const QString& text, double x, double y, double widen, double deepen)
{
    const long double X = x;
    const long double Y = y;
    const long double BW = static_cast<long double>(m_lengths.BW) + widen;
    const long double BH = static_cast<long double>(m_lengths.BH) + deepen;
    const std::string points = formatInt(r(X)) + ',' + formatInt(r(Y)) + ", " + formatInt(r(X + BW)) + ',' +
                               formatInt(r(Y + BH)) + ", " + formatInt(r(X)) + ',' +
                               formatInt(r(Y + 2 * BH)) + ", " + formatInt(r(X - BW)) + ',' +
                               formatInt(r(Y + BH));
    startElement("polygon");
    attribute("points", points);
    if (m_screenStyle)
        appendFilledStroke(m_settings.IFColor);
    else
        appendStroke();
    endElement();
    // The caption's size follows the fixed diamond, however large this one is.
    const long double fixedBH = m_lengths.BH;
    const long double baseline = deepen == 0 ? Y + 1.2L * fixedBH : Y + BH + 0.2L * fixedBH;
    appendCaption(X, Y + BH, baseline, 0.4L * fixedBH, text, true);
}

void SvgSurface::DrawBox(const QString& text, bool, double x, double y, double, double)
{
    const long double X = x;
    const long double Y = y;
    const long double BW = m_lengths.BW;
    const long double BH = m_lengths.BH;
    startElement("rect");
    intAttribute("x", r(X - BW));
    intAttribute("y", r(Y));
    intAttribute("width", r(2 * BW));
    intAttribute("height", r(BH));
    appendStroke();
    endElement();
    appendCaption(X, Y + BH / 2, Y + 0.7L * BH, 0.4L * BH, text, false);
}

void SvgSurface::DrawTextBox(const QString& text, double x, double y, double w, double h)
{
    const long double X = x;
    const long double Y = y;
    const long double BW = m_lengths.BW;
    startElement("rect");
    intAttribute("x", r(X - BW));
    intAttribute("y", r(Y));
    intAttribute("width", r(w));
    intAttribute("height", r(h));
    appendStroke();
    endElement();

    const QStringList lines = exportLines(text);
    if (lines.empty())
        return;
    if (m_screenStyle) {
        // The window centres the text with its closing line break, an empty last line.
        appendScreenLines(X - BW + 4, Y, h, lines, splitTextLines(text).size());
        return;
    }
    const long double f = 0.4L * m_lengths.BH;
    const long long fontSize = r(f);
    const long long left = r(X - BW + 4);
    // The block of lines is centred on the box; each baseline is one rounded font size below
    // the previous one.
    long long baseline =
        r(Y + (static_cast<long double>(h) - static_cast<long double>(lines.size()) * f) / 2) - 3;
    const std::string width = formatNumber(w);
    const std::string height = formatNumber(h);
    for (const QString& line : lines) {
        baseline += fontSize;
        startElement("text");
        intAttribute("x", left);
        intAttribute("y", baseline);
        attribute("width", width);
        attribute("height", height);
        attribute("style", "text-anchor:left");
        intAttribute("font-size", fontSize);
        endElement(toUtf8(line));
    }
}

void SvgSurface::DrawTerminator(const QString& text, double x, double y)
{
    const long double X = x;
    const long double Y = y;
    const long double BW = m_lengths.BW;
    const long double BH = m_lengths.BH;
    startElement("rect");
    intAttribute("x", r(X - 0.75L * BW));
    intAttribute("y", r(Y));
    intAttribute("width", r(1.5L * BW));
    intAttribute("height", r(BH));
    intAttribute("rx", r(BH / 2));
    intAttribute("ry", r(BH / 2));
    appendStroke();
    endElement();
    appendCaption(X, Y + BH / 2, Y + 0.75L * BH, 0.4L * BH, text, true);
}

void SvgSurface::DrawLoopShape(const QString& text, LoopShapeKind kind, bool bar, double x, double y)
{
    // Loop headers take their lengths straight from the settings, without the fallbacks.
    const long double U = scaled(m_settings.BaseWidth, m_settings.Zoom);
    const long double V = scaled(m_settings.BaseHeight, m_settings.Zoom);
    const long double S = scaled(m_settings.SpaceVert, m_settings.Zoom);
    const long double X = x;
    const long double Y = y;
    switch (kind) {
    case LoopShapeKind::TopSlant:
        appendPolyline({{X - U, Y}, {X + U, Y}, {X + U - V, Y + V}, {X - U, Y + V}, {X - U, Y}});
        break;
    case LoopShapeKind::Notched:
        appendPolyline({{X - U, Y},
                        {X + U - V, Y},
                        {X + U - 1.5L * V, Y + V / 2},
                        {X + U - V, Y + V},
                        {X - U, Y + V},
                        {X - U, Y}});
        break;
    case LoopShapeKind::BottomSlant:
        appendPolyline({{X - U, Y}, {X + U - V, Y}, {X + U, Y + V}, {X - U, Y + V}, {X - U, Y}});
        break;
    }
    const long double textX = kind == LoopShapeKind::Notched ? X - V / 4 : X;
    appendCaption(textX, Y + V / 2, Y + 0.7L * V, 0.4L * V, text, true);
    if (kind == LoopShapeKind::Notched && bar)
        appendPolyline({{X - U + 5, Y}, {X - U + 5, Y + V}});
    appendPolyline({{X, Y + V}, {X, Y + V + S}});
}

void SvgSurface::DrawLabel(const QString& text, double x, double y, double w, double h)
{
    const long double X = x;
    const long double Y = y;
    appendCaption(X + static_cast<long double>(w) / 2, Y + static_cast<long double>(h) / 2,
                  Y + 0.7L * static_cast<long double>(h), 0.4L * m_lengths.BH, text, true);
}

void SvgSurface::appendScreenLines(long double left, long double top, long double height,
                                   const QStringList& lines, qsizetype blockLines)
{
    // Left-aligned lines of the regular font, the block centred on the box as the window does.
    const long double f = m_fontSize;
    const long double lineHeight = 1.2L * f;
    const long double first =
        top + (height - static_cast<long double>(blockLines) * lineHeight) / 2 + 0.9L * f;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        startElement("text");
        intAttribute("x", r(left));
        intAttribute("y", r(first + static_cast<long double>(i) * lineHeight));
        attribute("style", "text-anchor:start");
        intAttribute("font-size", r(f));
        appendFont(false);
        endElement(toUtf8(lines[i]));
    }
}

QSizeF SvgSurface::MeasureText(const QString&)
{
    // Only the layout measures text, and the export never lays out: it draws from the sizes the
    // last refresh stored. The file names no font either, so there is nothing to measure with.
    return {};
}

} // namespace ostrel
