// The streaming PNG encoder: whatever rows it is given, the file's compressed stream inflates
// (checksum included) to exactly those rows, and image readers show the same pixels.

#include "export/bitmap/PngStreamWriter.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <vector>

namespace {

using namespace ostrel;

using Rows = std::vector<std::vector<QRgb>>;

// Writes the rows through begin, one addRow per row, then finish into an in-memory buffer. Each
// result is checked with EXPECT rather than ASSERT, so a failing step is reported and the bytes
// written so far are still returned for the later checks.
QByteArray encode(const Rows& rows, int width)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PngStreamWriter png(buffer, width, int(rows.size()));
    EXPECT_TRUE(png.begin());
    for (const auto& row : rows)
        EXPECT_TRUE(png.addRow(row.data()));
    EXPECT_TRUE(png.finish());
    return buffer.data();
}

// The IDAT chunks joined and inflated by zlib, which checks the Adler-32 checksum.
QByteArray inflateImageData(const QByteArray& file, bool& ok)
{
    QByteArray stream;
    // Walks the chunks that follow the 8-byte signature. Each chunk is a 4-byte big-endian length,
    // a 4-byte type, the data and a 4-byte CRC, hence the 12 extra bytes; the 13-byte IHDR, for
    // example, puts the next chunk at 8 + 12 + 13 = 33.
    for (qsizetype at = 8; at + 12 <= file.size();) {
        const auto length = qFromBigEndian<quint32>(file.constData() + at);
        if (file.mid(at + 4, 4) == "IDAT")
            stream += file.mid(at + 8, length);
        at += 12 + qsizetype(length);
    }
    QByteArray raw;
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    char out[1 << 16];
    int result = Z_OK;
    // Each pass drains up to 64K of output. The loop ends on Z_STREAM_END, or on any error, such
    // as a bad checksum or input that runs out before the stream ends.
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = sizeof out;
        result = inflate(&z, Z_NO_FLUSH);
        raw.append(out, qsizetype(sizeof out - z.avail_out));
    }
    // Success needs a complete stream and no compressed bytes left over after its end.
    ok = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return raw;
}

// Builds the scanlines expected inside the stream: a zero filter byte, then 8-bit red, green and
// blue for each pixel, with alpha dropped. A 1x1 qRgb(1, 2, 3) image gives 00 01 02 03.
QByteArray expectedRaw(const Rows& rows)
{
    QByteArray raw;
    for (const auto& row : rows) {
        raw.append('\0');
        for (QRgb p : row) {
            raw.append(char(qRed(p)));
            raw.append(char(qGreen(p)));
            raw.append(char(qBlue(p)));
        }
    }
    return raw;
}

// A named test image; pixel is called in row-major order with one shared generator, so the same
// seed yields the same pixels.
struct Picture
{
    const char* name;
    int width;
    int height;
    std::function<QRgb(int x, int y, QRandomGenerator&)> pixel;
};

TEST(PngStreamWriterTest, StreamInflatesToTheRowsGiven)
{
    const QRgb white = qRgb(255, 255, 255), ink = qRgb(10, 20, 30);
    const Picture pictures[] = {
        {"one pixel", 1, 1, [](int, int, QRandomGenerator&) { return qRgb(1, 2, 3); }},
        {"two columns, rows repeating", 2, 40,
         [&](int x, int y, QRandomGenerator&) { return (x + y / 7) % 2 ? ink : white; }},
        {"noise", 97, 31,
         [](int, int, QRandomGenerator& r) { return qRgb(r.bounded(256), r.bounded(256), r.bounded(256)); }},
        {"blank", 300, 50, [&](int, int, QRandomGenerator&) { return white; }},
        {"chart-like: lines, boxes, text", 700, 90,
         [&](int x, int y, QRandomGenerator& r) {
             if (x == 350 || (y % 30 == 0 && x > 100 && x < 600))
                 return ink;
             if (y % 30 > 10 && y % 30 < 20 && x > 200 && x < 500 && r.bounded(3) == 0)
                 return qRgb(r.bounded(256), r.bounded(256), r.bounded(256));
             return white;
         }},
        // Rows longer than the 32K window cannot refer to the row above.
        {"rows wider than the window", 12000, 6,
         [&](int x, int y, QRandomGenerator&) { return x == 5000 + y ? ink : white; }},
        {"same wide row again", 11000, 4,
         [&](int x, int, QRandomGenerator&) { return x % 1000 ? white : ink; }},
        // One run longer than the checksum's shortcut covers.
        {"run of over a million pixels", (1 << 20) + 7, 2,
         [&](int x, int y, QRandomGenerator&) { return x == 3 && y == 1 ? ink : qRgb(200, 201, 202); }},
    };
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.name);
        // Re-seeded for each picture, so a picture's noise does not depend on its place in the
        // list.
        QRandomGenerator random(7);
        Rows rows(size_t(picture.height), std::vector<QRgb>(size_t(picture.width)));
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                rows[size_t(y)][size_t(x)] = picture.pixel(x, y, random);
        const QByteArray file = encode(rows, picture.width);
        bool ok = false;
        const QByteArray raw = inflateImageData(file, ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(raw == expectedRaw(rows));
        // Decoding through QImage is skipped above a million pixels, so the largest picture, 2 ×
        // (2^20 + 7) pixels, is checked only through its inflated stream.
        if (qint64(picture.width) * picture.height <= 1'000'000) {
            QImage expected(picture.width, picture.height, QImage::Format_RGB32);
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                    expected.setPixel(x, y, rows[size_t(y)][size_t(x)]);
            // Both sides are converted to RGB32, so only the colours are compared and not the
            // format the reader picked.
            EXPECT_EQ(QImage::fromData(file, "PNG").convertToFormat(QImage::Format_RGB32), expected);
        }
    }
}

TEST(PngStreamWriterTest, RefusedWritesAreReported)
{
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    PngStreamWriter png(readOnly, 4, 1);
    // A read-only buffer refuses the header write; addRow's result is ignored, and the failure
    // must still come back from finish.
    EXPECT_FALSE(png.begin());
    const std::vector<QRgb> row(4, qRgb(0, 0, 0));
    png.addRow(row.data());
    EXPECT_FALSE(png.finish());
}

TEST(PngStreamWriterTest, MissingRowsAreReported)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PngStreamWriter png(buffer, 4, 3);
    ASSERT_TRUE(png.begin());
    const std::vector<QRgb> row(4, qRgb(0, 0, 0));
    // Only one of the three declared rows is given, so finish must report the shortfall.
    png.addRow(row.data());
    EXPECT_FALSE(png.finish());
}

} // namespace
