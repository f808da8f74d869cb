#include "export/bitmap/PngStreamWriter.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstring>

namespace ostrel {

namespace {

constexpr std::size_t kChunkBytes = 1 << 16;

// The fixed Huffman code of a literal or length symbol, with its bits reversed as the stream
// wants them (codes are sent from their most significant bit).
struct Code
{
    std::uint32_t bits;
    int count;
};

std::uint32_t reversed(std::uint32_t code, int count)
{
    std::uint32_t r = 0;
    for (int i = 0; i < count; ++i)
        r |= ((code >> i) & 1u) << (count - 1 - i);
    return r;
}

Code symbolCode(int symbol)
{
    if (symbol < 144)
        return {reversed(0x30 + std::uint32_t(symbol), 8), 8};
    if (symbol < 256)
        return {reversed(0x190 + std::uint32_t(symbol - 144), 9), 9};
    if (symbol < 280)
        return {reversed(std::uint32_t(symbol - 256), 7), 7};
    return {reversed(0xC0 + std::uint32_t(symbol - 280), 8), 8};
}

const std::array<Code, 288>& symbolCodes()
{
    static const std::array<Code, 288> codes = [] {
        std::array<Code, 288> c{};
        for (int s = 0; s < 288; ++s)
            c[size_t(s)] = symbolCode(s);
        return c;
    }();
    return codes;
}

constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                   33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// A length (3 to 258) as its symbol's code followed by its extra bits, ready to send.
const std::array<Code, 259>& lengthCodes()
{
    static const std::array<Code, 259> codes = [] {
        std::array<Code, 259> c{};
        for (int length = 3; length <= 258; ++length) {
            int i = 28;
            while (kLengthBase[i] > length)
                --i;
            const Code s = symbolCodes()[size_t(257 + i)];
            c[size_t(length)] = {s.bits | (std::uint32_t(length - kLengthBase[i]) << s.count),
                                 s.count + kLengthExtra[i]};
        }
        return c;
    }();
    return codes;
}

Code distanceCode(int distance)
{
    int i = 29;
    while (kDistanceBase[i] > distance)
        --i;
    return {reversed(std::uint32_t(i), 5) | (std::uint32_t(distance - kDistanceBase[i]) << 5),
            5 + kDistanceExtra[i]};
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

} // namespace

PngStreamWriter::PngStreamWriter(QIODevice& out, int width, int height)
    : m_out(out), m_width(width), m_height(height), m_previous(std::size_t(width))
{
    m_compressed.resize(kChunkBytes + 64);
}

bool PngStreamWriter::writeChunk(const char* type, const std::uint8_t* data, std::size_t size)
{
    std::uint8_t head[8];
    put32(head, std::uint32_t(size));
    std::memcpy(head + 4, type, 4);
    std::uint32_t crc = crc32(0, head + 4, 4);
    if (size)
        crc = crc32(crc, data, uInt(size));
    std::uint8_t tail[4];
    put32(tail, crc);
    m_ok = m_ok && m_out.write(reinterpret_cast<const char*>(head), 8) == 8 &&
           (size == 0 || m_out.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size)) &&
           m_out.write(reinterpret_cast<const char*>(tail), 4) == 4;
    return m_ok;
}

bool PngStreamWriter::begin()
{
    static const std::uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    m_ok = m_out.write(reinterpret_cast<const char*>(signature), 8) == 8;
    std::uint8_t header[13] = {};
    put32(header, std::uint32_t(m_width));
    put32(header + 4, std::uint32_t(m_height));
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    writeChunk("IHDR", header, sizeof header);
    // The zlib header (deflate, 32K window, no preset dictionary), then one final block of fixed
    // Huffman codes that runs to the end of the picture.
    m_compressed[m_used++] = 0x78;
    m_compressed[m_used++] = 0x01;
    bits(1, 1);
    bits(1, 2);
    return m_ok;
}

void PngStreamWriter::bits(std::uint64_t value, int count)
{
    m_bitBuffer |= value << m_bitCount;
    m_bitCount += count;
    if (m_bitCount >= 32) {
        std::uint8_t* out = m_compressed.data() + m_used;
        for (int i = 0; i < 4; ++i)
            out[i] = std::uint8_t(m_bitBuffer >> (8 * i));
        m_used += 4;
        m_bitBuffer >>= 32;
        m_bitCount -= 32;
        if (m_used >= kChunkBytes)
            flushBytes(false);
    }
}

void PngStreamWriter::literal(int byte)
{
    const Code c = symbolCodes()[size_t(byte)];
    bits(c.bits, c.count);
}

// `bytes` bytes again from `distance` back, in references of at most 258 bytes; `bytes` is at
// least three, and no reference is left shorter than three.
void PngStreamWriter::repeat(std::size_t bytes, int distance)
{
    const Code d = distanceCode(distance);
    while (bytes > 0) {
        int length = int(std::min<std::size_t>(bytes, 258));
        if (bytes - std::size_t(length) > 0 && bytes - std::size_t(length) < 3)
            length -= 3;
        const Code l = lengthCodes()[size_t(length)];
        bits(std::uint64_t(l.bits) | (std::uint64_t(d.bits) << l.count), l.count + d.count);
        bytes -= std::size_t(length);
    }
}

void PngStreamWriter::flushBytes(bool final)
{
    if (final) {
        while (m_bitCount > 0) {
            m_compressed[m_used++] = std::uint8_t(m_bitBuffer);
            m_bitBuffer >>= 8;
            m_bitCount -= 8;
        }
        m_bitCount = 0;
        m_bitBuffer = 0;
    }
    if (m_used > 0)
        writeChunk("IDAT", m_compressed.data(), m_used);
    m_used = 0;
}

namespace {

constexpr std::uint64_t kAdlerBase = 65521;

// Where the run of pixels equal to row[x] that starts at x ends (one past its last pixel).
int runEnd(const QRgb* row, int x, int width)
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

// The Adler-32 sums (a, b) carried over `count` pixels of one colour: per pixel `a` grows by
// the sum of its three bytes and `b` by three times `a` plus the bytes weighted 3, 2, 1. The sums
// are reduced only when they grow large (the caller reduces them at the end).
void addRun(std::uint64_t& a, std::uint64_t& b, QRgb p, std::uint64_t count)
{
    const std::uint64_t r = std::uint64_t(qRed(p)), g = std::uint64_t(qGreen(p)),
                        bl = std::uint64_t(qBlue(p));
    const std::uint64_t sum = r + g + bl, weighted = 3 * r + 2 * g + bl;
    if (a >= (std::uint64_t(1) << 31) || b >= (std::uint64_t(1) << 52)) {
        a %= kAdlerBase;
        b %= kAdlerBase;
    }
    if (count <= (1u << 20)) {
        // Nothing here can pass 2^56.
        b += 3 * count * a + 3 * sum * (count * (count - 1) / 2) + count * weighted;
        a += count * sum;
        return;
    }
    const std::uint64_t k = count % kAdlerBase;
    const std::uint64_t pairs = (count % 2 == 0 ? (count / 2) % kAdlerBase * ((count - 1) % kAdlerBase)
                                                : count % kAdlerBase * ((count - 1) / 2 % kAdlerBase)) %
                                kAdlerBase;
    b = (b + 3 * (k * a % kAdlerBase) + 3 * (sum * pairs % kAdlerBase) + k * weighted) % kAdlerBase;
    a = (a + k * sum) % kAdlerBase;
}

} // namespace

// One pixel's three bytes as literals.
void PngStreamWriter::pixel(QRgb p)
{
    const auto& codes = symbolCodes();
    const Code r = codes[size_t(qRed(p))], g = codes[size_t(qGreen(p))], b = codes[size_t(qBlue(p))];
    bits(std::uint64_t(r.bits) | (std::uint64_t(g.bits) << r.count) |
             (std::uint64_t(b.bits) << (r.count + g.count)),
         r.count + g.count + b.count);
}

// A row that differs from the one above: its filter byte, then each pixel that starts a run of
// one colour as literals and the rest of the run as references three bytes back. The row's
// checksum is summed run by run on the way.
void PngStreamWriter::encodeRow(const QRgb* row)
{
    literal(0);                 // no filter
    std::uint64_t a = 1, b = 1; // the sums after the filter byte
    int x = 0;
    while (x < m_width) {
        const QRgb p = row[x];
        const int end = runEnd(row, x, m_width);
        if (x == 0)
            m_firstRunEnd = end;
        m_lastRunStart = x;
        pixel(p);
        if (end - x > 1)
            repeat(std::size_t(end - x - 1) * 3, 3);
        addRun(a, b, p, std::uint64_t(end - x));
        x = end;
    }
    m_rowAdler = std::uint32_t(((b % kAdlerBase) << 16) | (a % kAdlerBase));
}

bool PngStreamWriter::addRow(const QRgb* row)
{
    const std::size_t rowBytes = 1 + std::size_t(m_width) * 3;
    const bool same =
        m_havePrevious && std::memcmp(row, m_previous.data(), std::size_t(m_width) * sizeof(QRgb)) == 0;
    if (same && rowBytes <= 32768) {
        // The whole row again: references one row back.
        repeat(rowBytes, int(rowBytes));
    } else {
        encodeRow(row);
        std::memcpy(m_previous.data(), row, std::size_t(m_width) * sizeof(QRgb));
        m_havePrevious = true;
    }
    m_adler = adler32_combine(m_adler, m_rowAdler, z_off_t(rowBytes));
    ++m_rows;
    return m_ok;
}

bool PngStreamWriter::finish()
{
    literal(256); // end of block
    flushBytes(true);
    std::uint8_t adler[4];
    put32(adler, m_adler);
    std::memcpy(m_compressed.data(), adler, 4);
    m_used = 4;
    flushBytes(false);
    writeChunk("IEND", nullptr, 0);
    return m_ok && m_rows == m_height;
}

} // namespace ostrel
