// The zip writer both exports' packages go through: parts written piece by piece, some far larger
// than the chunks the XML writer hands on, read back as they were written.

#include "export/ZipWriter.h"
#include "export/XmlStreamWriter.h"
#include "export/ZipPackage.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace ostrel;

// A part of many elements, written through `device` or into the bytes it gives back.
QByteArray writeShapes(QIODevice* device, int count)
{
    XmlStreamWriter out("Shapes", "urn:test", device);
    for (int i = 0; i < count; ++i) {
        out.start("Shape");
        out.attr("ID", i);
        out.attr("Text", "caption \"" + std::to_string(i * 7919 % 10007) + "\" & <more>\n");
        out.text("t" + std::to_string(i));
        out.end();
    }
    return out.finish();
}

// Takes the first `room` bytes and refuses the rest, as a full disk does.
class FullDevice : public QIODevice
{
public:
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        if (m_room <= 0)
            return -1;
        const qint64 taken = std::min(size, m_room);
        m_room -= taken;
        return taken;
    }

private:
    qint64 m_room;
};

TEST(ZipWriter, PartsStreamedInChunksReadBackAsWritten)
{
    const QByteArray whole = writeShapes(nullptr, 60000); // several megabytes
    ASSERT_GT(whole.size(), 4 << 20);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parts.zip"));
    const Result written = writeZipPackage(path, [](ZipWriter& zip) {
        zip.addPart(QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>"));
        zip.addPart(QStringLiteral("empty.xml"), QByteArray());
        QIODevice& part = zip.startPart(QStringLiteral("visio/pages/page1.xml"));
        EXPECT_TRUE(writeShapes(&part, 60000).isEmpty()); // all of it went to the device
        zip.addPart(QStringLiteral("größe/ü.xml"), QByteArray("<a/>"));
    });
    ASSERT_TRUE(written.ok()) << written.error().toStdString();

    std::vector<std::pair<QString, QByteArray>> parts;
    const Result read = ZipPackage::read(path, parts);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].first, QStringLiteral("[Content_Types].xml"));
    EXPECT_EQ(parts[0].second, QByteArray("<Types/>"));
    EXPECT_TRUE(parts[1].second.isEmpty());
    EXPECT_EQ(parts[2].first, QStringLiteral("visio/pages/page1.xml"));
    EXPECT_TRUE(parts[2].second == whole);
    EXPECT_EQ(parts[3].first, QStringLiteral("größe/ü.xml"));
    // Compressed on the way: the file is a fraction of the part.
    EXPECT_LT(QFile(path).size(), whole.size() / 4);

    // The same package in memory holds the same bytes (the parts carry no time of writing).
    QByteArray bytes;
    ASSERT_TRUE(zipPackageBytes(bytes, QStringLiteral("parts.zip"), [](ZipWriter& zip) {
                    zip.addPart(QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>"));
                    zip.addPart(QStringLiteral("empty.xml"), QByteArray());
                    writeShapes(&zip.startPart(QStringLiteral("visio/pages/page1.xml")), 60000);
                    zip.addPart(QStringLiteral("größe/ü.xml"), QByteArray("<a/>"));
                }).ok());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(bytes == file.readAll());

    // A part added whole states its sizes in its header, where a reader that tells a package's
    // kind by its first entry looks; a streamed part leaves them to the data descriptor (flag 3).
    const auto at16 = [&](qsizetype i) { return int(quint8(bytes[i])) | int(quint8(bytes[i + 1])) << 8; };
    const auto at32 = [&](qsizetype i) { return quint32(at16(i)) | quint32(at16(i + 2)) << 16; };
    ASSERT_TRUE(bytes.startsWith("PK\x03\x04"));
    EXPECT_EQ(at16(6) & 8, 0);
    EXPECT_EQ(at32(22), 8u) << "the size of \"<Types/>\"";
    // The name's first place is its local header, after the header's 30 fixed bytes.
    const qsizetype streamed = bytes.indexOf("visio/pages/page1.xml") - 30;
    ASSERT_GT(streamed, 0);
    EXPECT_EQ(at16(streamed + 6) & 8, 8);
    EXPECT_EQ(at32(streamed + 22), 0u);
}

TEST(ZipWriter, ADeviceThatStopsTakingBytesFailsThePackage)
{
    for (qint64 room : {qint64(0), qint64(10), qint64(5000)}) {
        SCOPED_TRACE(room);
        FullDevice device(room);
        ZipWriter zip(device);
        writeShapes(&zip.startPart(QStringLiteral("page.xml")), 20000);
        EXPECT_FALSE(zip.finish());
        EXPECT_FALSE(zip.tooLarge());
    }
}

} // namespace
