#include "chart/ChartFont.h"

#include "chart/ChartText.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>

#include <cmath>

namespace ostrel {

namespace {

// Large enough that integer glyph metrics at this size are exact to well below a pixel after
// scaling down, and small enough that the glyph cache copes when the size is drawn unscaled.
constexpr int kReferencePixelSize = 256;

QFont referenceFont(const QString& family, bool bold)
{
    QFont f;
    const QString resolved = ChartFont::resolveFamily(family);
    f.setFamily(resolved.isEmpty() ? QStringLiteral("sans-serif") : resolved);
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(kReferencePixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

QString normalisedLineBreaks(const QString& text)
{
    return splitTextLines(text).join(QLatin1Char('\n'));
}

} // namespace

ChartFont::ChartFont(const QString& family, double pixelSize, bool bold)
    : m_font(referenceFont(family, bold)), m_metrics(m_font), m_pixelSize(pixelSize),
      m_factor(std::isfinite(pixelSize) && pixelSize > 0 ? pixelSize / kReferencePixelSize : 0.0)
{
}

QString ChartFont::family() const
{
    return QFontInfo(m_font).family();
}

QString ChartFont::resolveFamily(const QString& family)
{
    // Asking the font database is slow, and every refresh asks again with the same name.
    static QHash<QString, QString> known;
    auto it = known.constFind(family);
    if (it != known.constEnd())
        return *it;
    QString resolved;
    const QStringList families = QFontDatabase::families();
    for (const QString& f : families) {
        if (f.compare(family, Qt::CaseInsensitive) == 0) {
            resolved = f;
            break;
        }
    }
    known.insert(family, resolved);
    return resolved;
}

QSizeF ChartFont::measure(const QString& text) const
{
    if (m_factor <= 0)
        return {0, 0};
    auto it = m_measured.constFind(text);
    if (it != m_measured.constEnd())
        return *it;

    const QStringList lines = splitTextLines(text);
    const double spacing = m_metrics.lineSpacing();
    QRectF bounds;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        QRectF r = m_metrics.tightBoundingRect(lines[i]);
        if (r.isEmpty())
            continue; // blanks only: no outline
        r.translate(0, double(i) * spacing);
        bounds = bounds.isNull() ? r : bounds.united(r);
    }
    const QSizeF size(bounds.width() * m_factor, bounds.height() * m_factor);
    m_measured.insert(text, size);
    return size;
}

void ChartFont::draw(QPainter& painter, const QRectF& rect, int flags, const QString& text) const
{
    if (m_factor <= 0 || text.isEmpty() || !(rect.width() > 0) || !(rect.height() > 0))
        return;
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(m_factor, m_factor);
    painter.setFont(m_font);
    const QRectF local(0, 0, rect.width() / m_factor, rect.height() / m_factor);
    painter.setClipRect(local, Qt::IntersectClip);
    painter.drawText(local, flags | Qt::TextWordWrap, normalisedLineBreaks(text));
    painter.restore();
}

} // namespace ostrel
