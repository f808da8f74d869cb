#include "chart/ChartFont.h"

#include "chart/ApplicationCache.h"
#include "chart/ChartText.h"
#include "chart/PixelBlend.h"
#include "chart/TextRaster.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <tuple>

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
    int font;
    QString text;
    qint64 width; // in 1/64 reference pixels
    int flags;
    bool operator==(const LayoutKey&) const = default;
};

size_t qHash(const LayoutKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.font, k.text, k.width, k.flags);
}

// The vertical place of each line of a laid-out text, so that a drawing that covers only part of
// it (a band of a tall picture) draws only the lines that reach into it.
struct LineSpans
{
    QList<double> tops;    // from the layout's top, rising
    QList<double> bottoms; // tops plus heights

    void add(const QTextLine& line)
    {
        tops << line.position().y();
        bottoms << line.position().y() + line.height();
    }

    // The lines from `first` to before `last` that reach into the rows from `top` to `bottom`
    // (reference pixels from the layout's top). Glyphs stand out of their line a little (accents,
    // descenders, italic overhang), so a line more is taken on either side.
    std::pair<qsizetype, qsizetype> within(double top, double bottom) const
    {
        const auto begin = std::lower_bound(bottoms.begin(), bottoms.end(), top) - bottoms.begin();
        const auto end = std::upper_bound(tops.begin(), tops.end(), bottom) - tops.begin();
        return {std::max<qsizetype>(0, begin - 1), std::min<qsizetype>(tops.size(), end + 1)};
    }
};

// A text laid out at the reference size: its glyphs line by line, with their positions (on the
// baselines, from the layout's top left), and the size of the layout.
struct Layout
{
    QList<QList<QGlyphRun>> runs;
    LineSpans spans;
    QSizeF size;
};

// Lines broken at word boundaries to `width` and stacked by their heights, leading included.
Layout layOut(const QString& text, const QFont& font, double width, int flags)
{
    QTextLayout layout(splitTextLines(text).join(QChar::LineSeparator), font);
    QTextOption option(Qt::Alignment(flags & Qt::AlignHorizontal_Mask));
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    Layout laidOut;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        laidOut.runs << line.glyphRuns();
        laidOut.spans.add(line);
    }
    laidOut.size = layout.boundingRect().size();
    return laidOut;
}

// A text laid out once, without a width: its lines left-aligned, each with its glyphs (on the
// baselines, from the layout's top left) and its advance. Text that fits a rectangle is broken
// only at its line breaks, and aligning a line is a shift, so these serve every width the text
// fits: a refresh at a new scale, where the rectangles' widths in reference pixels all change a
// little, lays out only the captions that must wrap.
struct Lines
{
    QList<QList<QGlyphRun>> runs;
    LineSpans spans;
    QList<double> advances;
    double widest = 0;
    double height = 0;
};

Lines layOutLines(const QString& text, const QFont& font)
{
    QTextLayout layout(splitTextLines(text).join(QChar::LineSeparator), font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    Lines lines;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        // A line is laid out when it gets its width; left-aligned, a wide one changes nothing.
        line.setLineWidth(1e7);
        line.setPosition(QPointF(0, lines.height));
        lines.height += line.height();
    }
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines.runs << line.glyphRuns();
        lines.spans.add(line);
        lines.advances << line.horizontalAdvance();
        lines.widest = std::max(lines.widest, line.horizontalAdvance());
    }
    return lines;
}

struct TextCaches
{
    QHash<QPair<int, QString>, QSizeF> measured;
    QHash<QPair<int, QString>, Lines> lines;
    QHash<LayoutKey, Layout> layouts;
};

// Enough for every caption of a very large chart; when it overflows it starts afresh.
constexpr qsizetype kMaxCachedTexts = 50000;

TextCaches& caches()
{
    return applicationCache<TextCaches>();
}

// A small number for each font, so that the caches' keys do not hash and compare the fonts'
// long descriptions over and over.
int fontId(const QString& description)
{
    static QHash<QString, int> ids;
    auto it = ids.constFind(description);
    if (it == ids.constEnd())
        it = ids.insert(description, int(ids.size()));
    return *it;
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
      m_key(fontId(m_font.key()))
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
    return scaled(unscaled(text));
}

QSizeF ChartFont::scaled(QSizeF unscaled) const
{
    if (m_factor <= 0)
        return {0, 0};
    return {unscaled.width() * m_factor, unscaled.height() * m_factor};
}

QSizeF ChartFont::unscaled(const QString& text) const
{
    auto& measured = caches().measured;
    const QPair<int, QString> key(m_key, text);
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
    return *it;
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

    // Text that fits the width is drawn line by line from its unwrapped layout, each line shifted
    // as the alignment asks; text that must wrap has a layout for its width.
    auto& cachedLines = caches().lines;
    const QPair<int, QString> linesKey(m_key, text);
    auto lines = cachedLines.constFind(linesKey);
    if (lines == cachedLines.constEnd()) {
        limit(cachedLines);
        lines = cachedLines.insert(linesKey, layOutLines(text, m_font));
    }
    const bool fits = lines->widest <= local.width();
    const Layout* wrapped = nullptr;
    if (!fits) {
        auto& layouts = caches().layouts;
        const LayoutKey key{m_key, text, qint64(std::llround(local.width() * 64)), flags};
        auto it = layouts.constFind(key);
        if (it == layouts.constEnd()) {
            limit(layouts);
            it = layouts.insert(key, layOut(text, m_font, local.width(), flags));
        }
        wrapped = &*it;
    }
    const QSizeF size = fits ? QSizeF(local.width(), lines->height) : wrapped->size;
    double y = local.y();
    if (flags & Qt::AlignVCenter)
        y += (local.height() - size.height()) / 2;
    else if (flags & Qt::AlignBottom)
        y += local.height() - size.height();
    const QPointF at(local.x(), y);
    const auto lineShift = [&](qsizetype i) {
        const double spare = local.width() - lines->advances[i];
        if (flags & Qt::AlignRight)
            return spare;
        return flags & Qt::AlignHCenter ? spare / 2 : 0.0;
    };

    // A layout is shared by widths that agree to 1/64 of a reference pixel, so overflows below a
    // reference pixel (1/256 of the font size) are rounding, not text outside the rectangle.
    constexpr double kTolerance = 1.0;
    const bool clip =
        size.width() > local.width() + kTolerance || size.height() > local.height() + kTolerance;
    // A clip is the rectangle rounded to whole pixels, as a rectangular clip on the painter is.
    const QRect deviceRect(0, 0, painter.device()->width(), painter.device()->height());
    // Rounded half up whatever the sign (QRectF::toRect rounds halves away from zero), so that a
    // band of a tall picture, where the rectangle may start above the device, clips the rows that
    // the picture drawn whole clips.
    const auto half = [](double v) { return int(std::floor(v + 0.5)); };
    const QRectF mapped = placed.mapRect(rect);
    const QRect clipRect =
        clip ? QRect(half(mapped.x()), half(mapped.y()), half(mapped.width()), half(mapped.height())) &
                   deviceRect
             : deviceRect;

    // Only the lines that reach into the part of the device drawn on: a tall picture drawn in
    // bands would otherwise go through every glyph of a long text for every band.
    const LineSpans& spans = fits ? lines->spans : wrapped->spans;
    auto [firstLine, endLine] = std::pair<qsizetype, qsizetype>(0, spans.tops.size());
    if (placed.type() <= QTransform::TxTranslate)
        std::tie(firstLine, endLine) =
            spans.within((clipRect.top() - placed.dy()) / m_factor - at.y(),
                         (clipRect.bottom() + 1 - placed.dy()) / m_factor - at.y());

    QImage* image =
        painter.device()->devType() == QInternal::Image ? static_cast<QImage*>(painter.device()) : nullptr;
    if (image && isBlendable(*image) && placed.type() <= QTransform::TxTranslate) {
        const QRgb colour = painter.pen().color().rgb();
        const auto originOf = [&](double shift) {
            return QPointF(placed.dx() + (at.x() + shift) * m_factor, placed.dy() + at.y() * m_factor);
        };
        for (qsizetype i = firstLine; i < endLine; ++i) {
            if (fits)
                TextRaster::draw(*image, lines->runs[i], m_factor, originOf(lineShift(i)), clipRect, colour);
            else
                TextRaster::draw(*image, wrapped->runs[i], m_factor, originOf(0), clipRect, colour);
        }
        return;
    }
    // Other devices: the painter draws the same glyphs.
    painter.setTransform(QTransform(placed).scale(m_factor, m_factor));
    if (clip) {
        painter.save();
        painter.setClipRect(local, Qt::IntersectClip);
    }
    for (qsizetype i = firstLine; i < endLine; ++i) {
        for (const QGlyphRun& run : fits ? lines->runs[i] : wrapped->runs[i])
            painter.drawGlyphRun(at + QPointF(fits ? lineShift(i) : 0.0, 0), run);
    }
    if (clip)
        painter.restore();
    painter.setTransform(placed);
}

} // namespace ostrel
