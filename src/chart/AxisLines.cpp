#include "chart/AxisLines.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Coverage as a weight out of 256, the scale of the blend below.
int weight(double coverage)
{
    return std::clamp(int(coverage * 256.0 + 0.5), 0, 256);
}

// Vertical lines at least this tall are drawn after all others, a band of this many rows at a
// time: 64 rows of a picture 4,000 pixels wide are 1 MB.
constexpr int kBandRows = 64;

// The pixel blended towards an opaque colour by a weight out of 256. Red and blue go in one
// multiplication, alpha and green in the other; an opaque pixel stays opaque.
inline void blend(QRgb& pixel, QRgb colour, int alpha)
{
    if (alpha >= 256) {
        pixel = colour;
        return;
    }
    if (alpha <= 0)
        return;
    const quint32 rest = quint32(256 - alpha);
    const quint32 rb = (((colour & 0x00FF00FFu) * quint32(alpha) + (pixel & 0x00FF00FFu) * rest) >> 8) & 0x00FF00FFu;
    const quint32 ag =
        (((colour >> 8) & 0x00FF00FFu) * quint32(alpha) + ((pixel >> 8) & 0x00FF00FFu) * rest) & 0xFF00FF00u;
    pixel = rb | ag;
}

// The length of [lo, hi] inside the pixel [i, i + 1].
double overlap(double lo, double hi, int i)
{
    return std::min(hi, double(i) + 1.0) - std::max(lo, double(i));
}

} // namespace

bool AxisLines::canDrawInto(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
}

void AxisLines::begin(QImage& image, QRgb colour)
{
    end();
    if (image.isNull() || !canDrawInto(image))
        return;
    m_bits = image.bits(); // detaches, so the drawing goes into this image only
    m_bytesPerLine = image.bytesPerLine();
    m_width = image.width();
    m_height = image.height();
    setColour(colour);
}

void AxisLines::end()
{
    if (m_bits)
        drawKept();
    m_kept.clear();
    m_bits = nullptr;
    m_width = m_height = 0;
}

bool AxisLines::draw(QPointF a, QPointF b, int trim)
{
    if (!m_bits || !isAxisParallel(a, b))
        return false;
    // The extent along the line, ends included; a trimmed end starts one pixel further on.
    const bool vertical = a.x() == b.x();
    const double from = vertical ? a.y() : a.x();
    const double to = vertical ? b.y() : b.x();
    double lo = std::min(from, to);
    double hi = std::max(from, to) + 1.0;
    if (trim & TrimStart) {
        if (from < to)
            lo += 1.0;
        else
            hi -= 1.0;
    }
    if (trim & TrimEnd) {
        if (to > from)
            hi -= 1.0;
        else
            lo += 1.0;
    }
    // Pixel centres are whole coordinates, so the pixel at x spans [x - 0.5, x + 0.5]; shifted by
    // half a pixel, pixel i spans [i, i + 1] and the line's width is [x, x + 1].
    const double across = vertical ? a.x() : a.y();
    if (vertical)
        fill(across, lo, across + 1.0, hi);
    else
        fill(lo, across, hi, across + 1.0);
    return true;
}

void AxisLines::fill(double left, double top, double right, double bottom)
{
    left = std::max(left, 0.0);
    top = std::max(top, 0.0);
    right = std::min(right, double(m_width));
    bottom = std::min(bottom, double(m_height));
    if (!(left < right) || !(top < bottom)) // also false for NaN
        return;
    Area a;
    a.c0 = int(std::floor(left));
    a.c1 = int(std::ceil(right)) - 1;
    a.r0 = int(std::floor(top));
    a.r1 = int(std::ceil(bottom)) - 1;
    a.colour = m_colour;
    const double columns[3] = {overlap(left, right, a.c0), overlap(left, right, a.c1), 1.0};
    const double rows[3] = {overlap(top, bottom, a.r0), 1.0, overlap(top, bottom, a.r1)};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a.w[r][c] = weight(rows[r] * columns[c]);

    if (a.c1 - a.c0 <= 1 && a.r1 - a.r0 >= kBandRows)
        m_kept.push_back(a);
    else
        drawRows(a, a.r0, a.r1);
}

void AxisLines::drawRows(const Area& a, int from, int to) const
{
    for (int r = from; r <= to; ++r) {
        const int* w = a.w[r == a.r0 ? 0 : r == a.r1 ? 2 : 1];
        QRgb* row = reinterpret_cast<QRgb*>(m_bits + qsizetype(r) * m_bytesPerLine);
        blend(row[a.c0], a.colour, w[0]);
        if (a.c1 == a.c0)
            continue;
        blend(row[a.c1], a.colour, w[1]);
        if (w[2] >= 256)
            std::fill(row + a.c0 + 1, row + a.c1, a.colour);
        else
            for (int c = a.c0 + 1; c < a.c1; ++c)
                blend(row[c], a.colour, w[2]);
    }
}

void AxisLines::drawKept()
{
    if (m_kept.empty())
        return;
    std::sort(m_kept.begin(), m_kept.end(), [](const Area& x, const Area& y) { return x.r0 < y.r0; });
    // Within a band the rows are drawn one after the other, each from left to right, so that the
    // memory is read in the order the processor fetches it ahead.
    std::vector<const Area*> active;
    size_t next = 0;
    for (int bandTop = m_kept.front().r0; next < m_kept.size() || !active.empty(); bandTop += kBandRows) {
        if (active.empty())
            bandTop = std::max(bandTop, m_kept[next].r0);
        const int bandBottom = bandTop + kBandRows - 1;
        bool added = false;
        while (next < m_kept.size() && m_kept[next].r0 <= bandBottom) {
            active.push_back(&m_kept[next++]);
            added = true;
        }
        if (added)
            std::sort(active.begin(), active.end(), [](const Area* x, const Area* y) { return x->c0 < y->c0; });
        for (int r = bandTop; r <= bandBottom; ++r) {
            QRgb* row = reinterpret_cast<QRgb*>(m_bits + qsizetype(r) * m_bytesPerLine);
            for (const Area* a : active) {
                if (r < a->r0 || r > a->r1)
                    continue;
                // Kept lines are at most two pixels wide.
                const int* w = a->w[r == a->r0 ? 0 : r == a->r1 ? 2 : 1];
                blend(row[a->c0], a->colour, w[0]);
                if (a->c1 != a->c0)
                    blend(row[a->c1], a->colour, w[1]);
            }
        }
        std::erase_if(active, [bandBottom](const Area* a) { return a->r1 <= bandBottom; });
    }
    m_kept.clear();
}

} // namespace ostrel
