#include "chart/TextRaster.h"

#include "chart/ApplicationCache.h"
#include "chart/PixelBlend.h"

#include <QPainter>
#include <QRawFont>

#include <cmath>
#include <vector>

namespace ostrel {

namespace {

// Glyphs are placed as the painter places them: across to a quarter of a pixel, down to the
// nearest whole pixel.
constexpr int kPhases = 4;

// The coverage of one glyph: `width` by `height` values from 0 to 256, with the glyph's origin
// at (`originX`, `originY`) of the mask.
struct Mask
{
    int width = 0;
    int height = 0;
    int originX = 0;
    int originY = 0;
    std::vector<quint16> weights;
};

// A mask's key packed into 64 bits: glyph index, font, scale and phase.
quint64 maskKey(quint32 glyph, int font, int scale, int phase)
{
    return quint64(glyph) | quint64(font & 0xFFF) << 32 | quint64(scale & 0xFFFF) << 44 |
           quint64(phase) << 60;
}

// The masks by key, in an open-addressing table whose slots hold the masks' sizes and whose
// coverage values sit one after the other in one array: a caption looks up every one of its
// glyphs, and following pointers to masks spread over the heap costs more than the blend.
class MaskTable
{
public:
    struct Entry
    {
        quint64 key = 0;
        int width = -1; // -1: an empty slot
        int height = 0;
        int originX = 0;
        int originY = 0;
        size_t offset = 0;
    };

    const Entry* find(quint64 key) const
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = slotOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            const Entry& slot = m_slots[i];
            if (slot.width < 0)
                return nullptr;
            if (slot.key == key)
                return &slot;
        }
    }

    // The entry's pointer lasts until the next insert.
    const Entry* insert(quint64 key, const Mask& mask)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        Entry e{key, mask.width, mask.height, mask.originX, mask.originY, m_weights.size()};
        m_weights.insert(m_weights.end(), mask.weights.begin(), mask.weights.end());
        ++m_count;
        return place(e);
    }

    const quint16* weights(const Entry& e) const { return m_weights.data() + e.offset; }
    size_t size() const { return m_count; }
    void clear()
    {
        m_slots.clear();
        m_weights.clear();
        m_count = 0;
    }

private:
    // Every bit of the key stirred into the low bits the slot is taken from (the mix of
    // SplitMix64): glyphs differ in their low bits, phases and scales in their high ones.
    size_t slotOf(quint64 key) const
    {
        key = (key ^ (key >> 30)) * 0xBF58476D1CE4E5B9ull;
        key = (key ^ (key >> 27)) * 0x94D049BB133111EBull;
        return size_t(key ^ (key >> 31)) & (m_slots.size() - 1);
    }

    const Entry* place(const Entry& e)
    {
        size_t i = slotOf(e.key);
        while (m_slots[i].width >= 0)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = e;
        return &m_slots[i];
    }

    void grow()
    {
        std::vector<Entry> old = std::move(m_slots);
        m_slots.assign(std::max<size_t>(1024, old.size() * 2), Entry());
        for (const Entry& e : old) {
            if (e.width >= 0)
                place(e);
        }
    }

    std::vector<Entry> m_slots;
    std::vector<quint16> m_weights;
    size_t m_count = 0;
};

struct Caches
{
    // The picture masks are drawn on, with its painter, kept from mask to mask.
    QImage scratch;
    QPainter painter;

    // The raw fonts and scales met so far; a mask names them by their index here. A chart uses a
    // handful of each.
    QList<QRawFont> fonts;
    std::vector<double> scales;
    MaskTable masks;
};

// A chart with many fonts and zoom levels may make this many masks; then the cache starts afresh.
constexpr qsizetype kMaxMasks = 20000;

Caches& caches()
{
    return applicationCache<Caches>();
}

// Masks made at a scale within 1% of the one asked for serve it: glyph shapes that much larger
// or smaller do not show (the glyphs are still placed at the exact scale), and a chart the fit
// loop shrinks comes out within that of the same scale at every zoom level, so zooming it does
// not make all its masks anew.
int scaleIndex(Caches& c, double scale)
{
    constexpr double kTolerance = 0.01;
    int best = -1;
    for (size_t i = 0; i < c.scales.size(); ++i) {
        const double off = std::abs(c.scales[i] / scale - 1.0);
        if (off <= kTolerance && (best < 0 || off < std::abs(c.scales[size_t(best)] / scale - 1.0)))
            best = int(i);
    }
    if (best >= 0)
        return best;
    c.scales.push_back(scale);
    return int(c.scales.size() - 1);
}

int fontIndex(Caches& c, const QRawFont& font)
{
    for (qsizetype i = 0; i < c.fonts.size(); ++i) {
        if (c.fonts[i] == font)
            return int(i);
    }
    c.fonts.append(font);
    return int(c.fonts.size() - 1);
}

// Draws the glyph with the painter, as a caption would, onto a transparent picture and keeps the
// coverage it left.
Mask makeMask(Caches& c, const QRawFont& font, quint32 glyph, double scale, int phase)
{
    const QRectF bounds = font.boundingRect(glyph);
    const QRectF scaled(bounds.x() * scale, bounds.y() * scale, bounds.width() * scale,
                        bounds.height() * scale);
    // A margin for anti-aliasing and for bounds that are a little off.
    constexpr int kMargin = 2;
    Mask m;
    m.originX = kMargin - int(std::floor(scaled.left()));
    m.originY = kMargin - int(std::floor(scaled.top()));
    m.width = std::max(1, int(std::ceil(scaled.right())) + m.originX + kMargin + 1);
    m.height = std::max(1, int(std::ceil(scaled.bottom())) + m.originY + kMargin + 1);
    if (m.width > 4096 || m.height > 4096)
        return Mask(); // a glyph larger than any chart draws: left out

    if (c.scratch.width() < m.width || c.scratch.height() < m.height) {
        if (c.painter.isActive())
            c.painter.end();
        c.scratch =
            QImage(std::max(c.scratch.width(), std::max(m.width, 64)),
                   std::max(c.scratch.height(), std::max(m.height, 64)), QImage::Format_ARGB32_Premultiplied);
    }
    if (!c.painter.isActive()) {
        if (c.scratch.isNull() || !c.painter.begin(&c.scratch))
            return Mask();
        c.painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        c.painter.setPen(QColor(0, 0, 0));
    }
    for (int y = 0; y < m.height; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(c.scratch.scanLine(y)), m.width, QRgb(0));
    c.painter.setTransform(QTransform::fromTranslate(m.originX + double(phase) / kPhases, m.originY));
    c.painter.scale(scale, scale);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(0, 0)});
    c.painter.drawGlyphRun(QPointF(0, 0), run);
    const QImage& picture = c.scratch;

    // Only the inked part is kept: at small sizes the margins would be most of the mask.
    int left = m.width, right = -1, top = m.height, bottom = -1;
    for (int y = 0; y < m.height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < m.width; ++x) {
            if (qAlpha(row[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < left) {
        m.width = m.height = 0; // a blank
        return m;
    }
    const int width = right - left + 1, height = bottom - top + 1;
    m.weights.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(top + y)) + left;
        for (int x = 0; x < width; ++x) {
            const int a = qAlpha(row[x]);
            m.weights[size_t(y) * size_t(width) + size_t(x)] = quint16(a + (a >> 7));
        }
    }
    m.originX -= left;
    m.originY -= top;
    m.width = width;
    m.height = height;
    return m;
}

} // namespace

void TextRaster::draw(QImage& image, const QList<QGlyphRun>& runs, double scale, QPointF origin,
                      const QRect& clip, QRgb colour)
{
    const QRect area = clip & image.rect();
    if (area.isEmpty() || !(scale > 0) || !isBlendable(image))
        return;
    colour |= 0xFF000000u;
    Caches& c = caches();
    // Indexes beyond what a key holds (thousands of zoom levels or fonts) start the cache afresh.
    if (c.masks.size() >= kMaxMasks || c.scales.size() >= 0xFFFF || c.fonts.size() >= 0xFFF) {
        c.masks.clear();
        c.scales.clear();
        c.fonts.clear();
    }
    const int scaleId = scaleIndex(c, scale);
    const double glyphScale = c.scales[size_t(scaleId)];
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();

    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const int fontId = fontIndex(c, font);
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const double x = origin.x() + positions[i].x() * scale;
            const double y = origin.y() + positions[i].y() * scale;
            if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e9 || std::abs(y) > 1e9)
                continue;
            const double fx = std::floor(x), fy = std::floor(y + 0.5);
            const int phase = std::min(kPhases - 1, int((x - fx) * kPhases));
            const quint64 key = maskKey(glyphs[i], fontId, scaleId, phase);
            const MaskTable::Entry* found = c.masks.find(key);
            if (!found)
                found = c.masks.insert(key, makeMask(c, font, glyphs[i], glyphScale, phase));
            const MaskTable::Entry& m = *found;
            const quint16* coverage = c.masks.weights(m);
            const int left = int(fx) - m.originX, top = int(fy) - m.originY;
            const int x0 = std::max(left, area.left()), x1 = std::min(left + m.width, area.right() + 1);
            const int y0 = std::max(top, area.top()), y1 = std::min(top + m.height, area.bottom() + 1);
            for (int row = y0; row < y1; ++row) {
                QRgb* pixels = reinterpret_cast<QRgb*>(bits + qsizetype(row) * bytesPerLine);
                const quint16* weights = coverage + size_t(row - top) * size_t(m.width);
                for (int col = x0; col < x1; ++col)
                    blend(pixels[col], colour, weights[col - left]);
            }
        }
    }
}

} // namespace ostrel
