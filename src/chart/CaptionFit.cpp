/*
 * Works out how large the decision diamonds and FOR headers must be to hold their captions, and
 * wraps the captions to the configured column count. Each text's width and height in the bold
 * chart font are measured once and kept for later queries. When growing is off, every query
 * returns the fixed lengths without measuring.
 */
#include "chart/CaptionFit.h"

#include "chart/ChartText.h"
#include "model/XmlAttributes.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace ostrel {

CaptionFit::CaptionFit(const TVornConfig& settings, const ScaledLengths& lengths)
    : m_grow(settings.GrowDecisions), m_readable(settings.ChartStyle == ChartStyles::Readable),
      m_columns(std::max(0, settings.WrapCaptions)), m_l(lengths)
{
    // With growing off, no font is built and m_bold stays null, so textSize() is only reached
    // after this check in each caller.
    if (!m_grow)
        return;
    const double pixelSize = double(settings.FontSize) * double(settings.Zoom);
    m_margin = pixelSize / 2;
    m_bold = std::make_unique<ChartFont>(settings.FontName, pixelSize, true);
    const QFont& reference = m_bold->font();
    // Line spacing read at the font's reference size is scaled to the drawing's pixel size; a font
    // without a pixel size leaves it 0.
    if (reference.pixelSize() > 0)
        m_lineSpacing = QFontMetricsF(reference).lineSpacing() * pixelSize / reference.pixelSize();
}

CaptionFit::~CaptionFit() = default;

QString CaptionFit::caption(const QString& text) const
{
    return m_columns > 0 ? wrapTextLines(text, m_columns) : text;
}

QSizeF CaptionFit::textSize(const QString& text) const
{
    // The cache key is the caption as drawn, after wrapping.
    const auto known = m_sizes.constFind(text);
    if (known != m_sizes.constEnd())
        return *known;
    const double width = m_bold->measure(text).width();
    const double height = double(splitTextLines(text).size()) * m_lineSpacing;
    // A non-finite measure counts as 0, so max() and ceil() below stay meaningful.
    const QSizeF size(std::isfinite(width) ? width : 0.0, std::isfinite(height) ? height : 0.0);
    m_sizes.insert(text, size);
    return size;
}

DecisionSize CaptionFit::decision(const QString& caption) const
{
    const DecisionSize fixed{double(m_l.BW), double(m_l.BH)};
    if (!m_grow)
        return fixed;
    const QSizeF t = textSize(this->caption(caption));
    // For example, BW 40, tw 50.3 and m 6 give ceil(56.3) = 57, so a is 57.
    return {std::max(fixed.a, std::ceil(t.width() + m_margin)),
            std::max(fixed.b, std::ceil(t.height() + m_margin))};
}

double CaptionFit::forHeaderHeight(const QString& caption) const
{
    if (!m_grow)
        return double(m_l.BH);
    return std::max(double(m_l.BH), std::ceil(textSize(this->caption(caption)).height() + m_margin));
}

double CaptionFit::forLabelWidth(const QString& caption) const
{
    if (!m_grow)
        return 0;
    // The exports write the label as "for" and the caption.
    return std::ceil(textSize(QStringLiteral("for ") + this->caption(caption)).width() + 2 * m_margin);
}

double CaptionFit::caseRowHalfHeight(pugi::xml_node switchElement) const
{
    double b = double(m_l.BH);
    if (!m_grow)
        return b;
    // Each item's caption is sized as a decision; a SWITCH with no items keeps BH.
    for (pugi::xml_node item = switchElement.first_child(); item; item = item.next_sibling())
        b = std::max(b, decision(attrQString(item, "Caption")).b);
    return b;
}

} // namespace ostrel
