#pragma once

#include <QIODevice>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace ostrel {

// Writes an RGB PNG row by row, so that a picture of any height needs one row of memory. The
// compressed stream is made here, tuned for charts: a row equal to the one above costs a few
// references to it, runs of one colour cost a reference per 258 bytes, everything else is written
// as literals (fixed Huffman codes). The file is a plain PNG that every reader opens.
class PngStreamWriter
{
public:
    PngStreamWriter(QIODevice& out, int width, int height);

    // The signature and the header; false when the device refuses to write.
    bool begin();
    // One row of `width` pixels, top to bottom.
    bool addRow(const QRgb* row);
    // Where the first run of one colour of the last row added ends, and where its last run starts.
    int lastRowFirstRunEnd() const { return m_firstRunEnd; }
    int lastRowLastRunStart() const { return m_lastRunStart; }
    // The end of the stream and of the file.
    bool finish();

private:
    void bits(std::uint64_t value, int count);
    void literal(int byte);
    void pixel(QRgb p);
    void repeat(std::size_t bytes, int distance);
    void encodeRow(const QRgb* row);
    void flushBytes(bool final);
    bool writeChunk(const char* type, const std::uint8_t* data, std::size_t size);

    QIODevice& m_out;
    int m_width;
    int m_height;
    int m_rows = 0;
    bool m_ok = true;
    std::vector<QRgb> m_previous; // the row above, as given
    bool m_havePrevious = false;
    int m_firstRunEnd = 0;
    int m_lastRunStart = 0;
    std::uint32_t m_rowAdler = 1; // the checksum of the row above alone
    std::uint32_t m_adler = 1;    // the checksum of everything so far
    std::uint64_t m_bitBuffer = 0;
    int m_bitCount = 0;
    std::vector<std::uint8_t> m_compressed; // compressed bytes waiting for their chunk
    std::size_t m_used = 0;                 // how many of them there are
};

} // namespace ostrel
