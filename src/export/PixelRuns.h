#pragma once

#include <QRgb>

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrel {

// Runs of one colour in a row of pixels, found four pixels at a time where the processor allows.

// Where the run of pixels equal to row[x] that starts at x ends (one past its last pixel).
inline int runEnd(const QRgb* row, int x, int width)
{
    const QRgb p = row[x];
    int end = x + 1;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(int(p));
    while (end + 4 <= width) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + end));
        const int equal = _mm_movemask_epi8(_mm_cmpeq_epi32(four, wanted));
        if (equal != 0xFFFF)
            return end + std::countr_one(unsigned(equal)) / 4;
        end += 4;
    }
#endif
    while (end < width && row[end] == p)
        ++end;
    return end;
}

// Where the run of pixels equal to row[x] that ends at x starts (its first pixel).
inline int runStart(const QRgb* row, int x)
{
    const QRgb p = row[x];
    int start = x;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(int(p));
    while (start >= 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + start - 4));
        const int equal = _mm_movemask_epi8(_mm_cmpeq_epi32(four, wanted));
        if (equal != 0xFFFF)
            return start - std::countl_one(unsigned(equal) << 16) / 4;
        start -= 4;
    }
#endif
    while (start > 0 && row[start - 1] == p)
        --start;
    return start;
}

} // namespace ostrel
