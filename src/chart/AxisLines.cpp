#include "chart/AxisLines.h"

#include "chart/PixelBlend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrel {

namespace {

// Vertical lines at least this tall are drawn after all others, a band of this many rows at a
// time: 64 rows of a picture 4,000 pixels wide are 1 MB.
constexpr int kBandRows = 64;

// Asks for the cache line at `address` ahead of a write to it. Only a hint: where the compiler
// has no way to give it, nothing is done and the drawing is the same, only slower.
inline void prefetchForWrite(const void* address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 1);
#else
    (void)address;
#endif
}

// Blends `count` pixels in a row with one weight: the inner pixels of a horizontal line that
// straddles two rows.
void blendSpan(QRgb* p, int count, const Blend& b)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i rest = _mm_set1_epi16(short(b.rest));
    const __m128i add =
        _mm_setr_epi16(short(b.rb & 0xFFFF), short(b.ag & 0xFFFF), short(b.rb >> 16), short(b.ag >> 16),
                       short(b.rb & 0xFFFF), short(b.ag & 0xFFFF), short(b.rb >> 16), short(b.ag >> 16));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i lo = _mm_unpacklo_epi8(px, zero);
        __m128i hi = _mm_unpackhi_epi8(px, zero);
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, rest), add), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, rest), add), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i)
        b.apply(p[i]);
}

// Blends `count` pairs of neighbouring pixels, one pair a row, the first of each with `left` and
// the second with `right`: the inner rows of a lane two pixels wide. Both pixels go through the
// same vector registers where the processor has them; the result is the same either way.
void blendPairs(uchar* p, int count, qsizetype bytesPerLine, const Blend& left, const Blend& right)
{
#if defined(__SSE2__)
    // Two pixels as eight 16-bit channels (blue, green, red, alpha, twice); per channel
    // pixel * (256 - alpha) + colour * alpha stays below 65536, as in the scalar blend.
    const auto products = [](const Blend& b) {
        return std::array<short, 4>{short(b.rb & 0xFFFF), short(b.ag & 0xFFFF), short(b.rb >> 16),
                                    short(b.ag >> 16)};
    };
    const std::array<short, 4> l = products(left), r = products(right);
    const __m128i add = _mm_setr_epi16(l[0], l[1], l[2], l[3], r[0], r[1], r[2], r[3]);
    const short lr = short(left.rest), rr = short(right.rest);
    const __m128i rest = _mm_setr_epi16(lr, lr, lr, lr, rr, rr, rr, rr);
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < count; ++i, p += bytesPerLine) {
        __m128i x = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
        x = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, rest), add), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(x, x));
    }
#else
    for (int i = 0; i < count; ++i, p += bytesPerLine) {
        QRgb* px = reinterpret_cast<QRgb*>(p);
        left.apply(px[0]);
        right.apply(px[1]);
    }
#endif
}

} // namespace

void AxisLines::begin(QImage& image, QRgb colour)
{
    end();
    if (image.isNull() || !isBlendable(image))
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
    // Whether a line is kept for the end is decided by its whole length, not by the part over the
    // picture: a picture drawn in bands then blends every pixel in the order the whole picture
    // does.
    const bool tall = bottom - top >= double(kBandRows) + 1.0;
    left = std::max(left, 0.0);
    top = std::max(top, 0.0);
    right = std::min(right, double(m_width));
    bottom = std::min(bottom, double(m_height));
    if (!(left < right) || !(top < bottom)) // also false for NaN
        return;
    // All four are now within the image, so truncation is the floor.
    const auto lastPixel = [](double end) {
        const int i = int(end);
        return double(i) == end ? i - 1 : i;
    };
    Area a;
    a.c0 = int(left);
    a.c1 = lastPixel(right);
    a.r0 = int(top);
    a.r1 = lastPixel(bottom);
    a.colour = m_colour;
    const double firstColumn = a.c0 == a.c1 ? right - left : double(a.c0 + 1) - left;
    const double lastColumn = right - double(a.c1);
    const double firstRow = a.r0 == a.r1 ? bottom - top : double(a.r0 + 1) - top;
    const double lastRow = bottom - double(a.r1);
    a.w[0][0] = coverageWeight(firstRow * firstColumn);
    a.w[0][1] = coverageWeight(firstRow * lastColumn);
    a.w[0][2] = coverageWeight(firstRow);
    a.w[1][0] = coverageWeight(firstColumn);
    a.w[1][1] = coverageWeight(lastColumn);
    a.w[1][2] = 256;
    a.w[2][0] = coverageWeight(lastRow * firstColumn);
    a.w[2][1] = coverageWeight(lastRow * lastColumn);
    a.w[2][2] = coverageWeight(lastRow);

    if (a.c1 - a.c0 <= 1 && tall)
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
        if (w[2] >= 256) {
            std::fill(row + a.c0 + 1, row + a.c1, a.colour);
        } else if (w[2] > 0) {
            blendSpan(row + a.c0 + 1, a.c1 - a.c0 - 1, Blend(a.colour, w[2]));
        }
    }
}

void AxisLines::drawKept()
{
    if (m_kept.empty())
        return;
    std::sort(m_kept.begin(), m_kept.end(), [](const Area& x, const Area& y) { return x.r0 < y.r0; });
    qint64 rows = 0;
    int top = m_height, bottom = -1;
    for (const Area& a : m_kept) {
        rows += a.r1 - a.r0 + 1;
        top = std::min(top, a.r0);
        bottom = std::max(bottom, a.r1);
    }
    // Lanes over a tall picture are limited by how fast one core can move memory; a second core
    // takes the lower half of the rows. Below a few hundred thousand rows a thread costs more
    // than it saves.
    constexpr qint64 kRowsWorthAThread = 200000;
    // A jthread joins when it goes out of scope, also when this thread's half throws: the lower
    // half never outlives the lines it reads.
    std::jthread lower;
    int middle = bottom;
    if (rows >= kRowsWorthAThread && std::thread::hardware_concurrency() > 1) {
        middle = top + (bottom - top) / 2;
        try {
            lower = std::jthread([this, middle, bottom] { drawKeptRows(middle + 1, bottom); });
        } catch (const std::system_error&) {
            middle = bottom; // no thread to be had: this one draws all rows
        }
    }
    drawKeptRows(top, middle);
    if (lower.joinable())
        lower.join();
    m_kept.clear();
}

void AxisLines::drawKeptRows(int top, int bottom) const
{
    // The kept lines are sorted by their first row. Within a band they are kept in column
    // order, so that neighbouring lanes, which share cache lines, follow each other.
    std::vector<const Area*> active;
    size_t next = 0;
    const auto byColumn = [](const Area* x, const Area* y) { return x->c0 < y->c0; };
    for (int bandTop = top; bandTop <= bottom;) {
        if (active.empty()) {
            while (next < m_kept.size() && m_kept[next].r1 < bandTop)
                ++next;
            if (next == m_kept.size())
                break;
            bandTop = std::max(bandTop, m_kept[next].r0);
            if (bandTop > bottom)
                break;
        }
        const int bandBottom = std::min(bandTop + kBandRows - 1, bottom);
        while (next < m_kept.size() && m_kept[next].r0 <= bandBottom) {
            const Area* a = &m_kept[next++];
            if (a->r1 >= bandTop)
                active.insert(std::upper_bound(active.begin(), active.end(), a, byColumn), a);
        }
        warmBand(active, bandTop, bandBottom);
        for (const Area* a : active)
            drawColumn(*a, std::max(a->r0, bandTop), std::min(a->r1, bandBottom));
        std::erase_if(active, [bandBottom](const Area* a) { return a->r1 <= bandBottom; });
        bandTop = bandBottom + 1;
    }
}

void AxisLines::warmBand(const std::vector<const Area*>& active, int top, int bottom) const
{
    // The lanes go down the band one after the other, each touching a new cache line in every
    // row, which the processor cannot guess; asking for the band's rows from left to right
    // first lets the memory stream in instead of arriving one line at a time.
    int left = m_width, right = -1;
    for (const Area* a : active) {
        left = std::min(left, a->c0);
        right = std::max(right, a->c1);
    }
    if (right < left)
        return;
    for (int r = top; r <= bottom; ++r) {
        const uchar* row = m_bits + qsizetype(r) * m_bytesPerLine;
        for (int c = left; c <= right; c += 16)
            prefetchForWrite(row + qsizetype(c) * 4);
        prefetchForWrite(row + qsizetype(right) * 4);
    }
}

void AxisLines::drawColumn(const Area& a, int from, int to) const
{
    // The first and last rows have weights of their own; the rows between share one pair, so
    // their blend is prepared once.
    if (from == a.r0) {
        drawRows(a, from, from);
        ++from;
    }
    const bool last = to == a.r1 && to >= from;
    if (last)
        --to;
    if (from <= to) {
        const Blend left(a.colour, a.w[1][0]);
        uchar* p = m_bits + qsizetype(from) * m_bytesPerLine + qsizetype(a.c0) * 4;
        if (a.c1 == a.c0) {
            for (int r = from; r <= to; ++r, p += m_bytesPerLine)
                left.apply(*reinterpret_cast<QRgb*>(p));
        } else {
            const Blend right(a.colour, a.w[1][1]);
            blendPairs(p, to - from + 1, m_bytesPerLine, left, right);
        }
    }
    if (last)
        drawRows(a, to + 1, to + 1);
}

} // namespace ostrel
