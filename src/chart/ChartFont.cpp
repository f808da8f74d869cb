#include "chart/ChartFont.h"

#include "chart/ChartText.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QStaticText>
#include <QTextOption>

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
    return f;
}

// Text measured and laid out at the reference size does not depend on the scale: the chart's
// lengths and its font size scale alike. So both are kept across drawings, keyed by the font,
// and a refresh after an edit lays out again only the captions that changed.
struct LayoutKey
{
    QString font;
    QString text;
    qint64 width; // in 1/64 reference pixels
    int flags;
    bool operator==(const LayoutKey&) const = default;
};

size_t qHash(const LayoutKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.font, k.text, k.width, k.flags);
}

// A laid-out text with the scaling it was laid out for (glyph positions depend on it).
struct Layout
{
    QStaticText text;
    QTransform scaling;
};

struct TextCaches
{
    QHash<QPair<QString, QString>, QSizeF> measured;
    QHash<LayoutKey, Layout> layouts;
};

// Enough for every caption of a very large chart; when it overflows it starts afresh.
constexpr qsizetype kMaxCachedTexts = 50000;

TextCaches*& cachesPointer()
{
    static TextCaches* caches = nullptr;
    return caches;
}

void dropCaches()
{
    delete cachesPointer();
    cachesPointer() = nullptr;
}

// The cached layouts hold on to font engines, so they go with the application object.
TextCaches& caches()
{
    TextCaches*& c = cachesPointer();
    if (!c) {
        c = new TextCaches;
        qAddPostRoutine(dropCaches);
    }
    return *c;
}

template <typename Map> void limit(Map& map)
{
    if (map.size() >= kMaxCachedTexts)
        map.clear();
}

} // namespace

ChartFont::ChartFont(const QString& family, double pixelSize, bool bold)
    : m_font(referenceFont(family, bold)), m_metrics(m_font), m_pixelSize(pixelSize),
      m_factor(std::isfinite(pixelSize) && pixelSize > 0 ? pixelSize / kReferencePixelSize : 0.0),
      m_key(m_font.key())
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
    auto& measured = caches().measured;
    const QPair<QString, QString> key(m_key, text);
    auto it = measured.constFind(key);
    if (it == measured.constEnd()) {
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
        limit(measured);
        it = measured.insert(key, bounds.size());
    }
    return {it->width() * m_factor, it->height() * m_factor};
}

void ChartFont::draw(QPainter& painter, const QRectF& rect, int flags, const QString& text) const
{
    if (m_factor <= 0 || text.isEmpty() || !(rect.width() > 0) || !(rect.height() > 0))
        return;
    // Nothing to lay out for text that falls outside the picture.
    const QRectF onDevice = painter.transform().mapRect(rect);
    if (!onDevice.intersects(QRectF(0, 0, painter.device()->width(), painter.device()->height())))
        return;

    const QRectF local(rect.x() / m_factor, rect.y() / m_factor, rect.width() / m_factor,
                       rect.height() / m_factor);
    const QTransform placed = painter.transform();
    painter.setTransform(QTransform(placed).scale(m_factor, m_factor));

    auto& layouts = caches().layouts;
    const LayoutKey key{m_key, text, qint64(std::llround(local.width() * 64)), flags};
    auto it = layouts.find(key);
    if (it == layouts.end()) {
        QStaticText layout(splitTextLines(text).join(QChar::LineSeparator));
        layout.setTextFormat(Qt::PlainText);
        layout.setTextWidth(local.width());
        QTextOption option(Qt::Alignment(flags & Qt::AlignHorizontal_Mask));
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.setPerformanceHint(QStaticText::AggressiveCaching);
        limit(layouts);
        it = layouts.insert(key, Layout{layout, QTransform(0, 0, 0, 0, 0, 0)});
    }
    // Lays the text out now (its size is needed) for the scaling it is drawn with; the position
    // on the picture does not matter.
    const QTransform& t = painter.transform();
    const QTransform scaling(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0);
    if (it->scaling != scaling) {
        it->text.prepare(scaling, m_font);
        it->scaling = scaling;
    }
    const QSizeF size = it->text.size();
    double y = local.y();
    if (flags & Qt::AlignVCenter)
        y += (local.height() - size.height()) / 2;
    else if (flags & Qt::AlignBottom)
        y += local.height() - size.height();

    // Captions that fit need no clipping, which keeps the common case fast. A layout is shared
    // by widths that agree to 1/64 of a reference pixel, so overflows below a reference pixel
    // (1/256 of the font size) are rounding, not text outside the rectangle.
    constexpr double kTolerance = 1.0;
    const QPointF at(local.x(), y);
    if (size.width() > local.width() + kTolerance || size.height() > local.height() + kTolerance) {
        painter.setTransform(placed);
        drawClipped(painter, placed.mapRect(rect).toRect(), placed, at, it->text);
    } else {
        painter.drawStaticText(at, it->text);
    }
    painter.setTransform(placed);
}

void ChartFont::drawClipped(QPainter& painter, const QRect& clip, const QTransform& placed, QPointF at,
                            const QStaticText& text) const
{
    // A clip on the painter would cost a table of spans for every row of the picture, each time.
    // So the text is drawn on a transparent scratch picture the size of the clip rectangle
    // (which clips it) and laid onto the picture from there. The clip is the rectangle rounded
    // to whole pixels, as a rectangular clip on the painter would be.
    const QRect target = clip & QRect(0, 0, painter.device()->width(), painter.device()->height());
    if (target.isEmpty())
        return;
    if (m_scratch.width() < target.width() || m_scratch.height() < target.height()) {
        m_scratch = QImage(std::max(m_scratch.width(), target.width()), std::max(m_scratch.height(), target.height()),
                           QImage::Format_ARGB32_Premultiplied);
        if (m_scratch.isNull())
            return;
    }
    for (int row = 0; row < target.height(); ++row)
        std::fill_n(reinterpret_cast<QRgb*>(m_scratch.scanLine(row)), target.width(), QRgb(0));

    QPainter scratch(&m_scratch);
    scratch.setRenderHints(painter.renderHints());
    scratch.setPen(painter.pen());
    scratch.setFont(m_font);
    scratch.setTransform(placed * QTransform::fromTranslate(-target.x(), -target.y()));
    scratch.scale(m_factor, m_factor);
    scratch.drawStaticText(at, text);
    scratch.end();

    const QTransform keep = painter.transform();
    painter.resetTransform();
    painter.drawImage(target.topLeft(), m_scratch, QRect(QPoint(0, 0), target.size()));
    painter.setTransform(keep);
}

} // namespace ostrel
