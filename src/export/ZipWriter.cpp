#include "export/ZipWriter.h"

#include "model/OutputFile.h"

#include <QBuffer>

#include <zlib.h>

#include <limits>
#include <new>

namespace ostrel {

namespace {

constexpr std::uint64_t ZipLimit = std::numeric_limits<std::uint32_t>::max();
// Every part carries the same time, the first a zip file can state (1 January 1980, midnight):
// the same chart gives the same package.
constexpr std::uint16_t DosTime = 0;
constexpr std::uint16_t DosDate = (0 << 9) | (1 << 5) | 1;
constexpr std::uint16_t VersionNeeded = 20; // deflate
constexpr std::uint16_t Deflated = 8;
constexpr std::uint16_t Utf8Names = 0x0800;

void put16(QByteArray& out, std::uint16_t value)
{
    out.append(char(value & 0xFF)).append(char(value >> 8));
}

void put32(QByteArray& out, std::uint64_t value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

bool isAscii(const QByteArray& name)
{
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

// The open part: its bytes are deflated as they come, and counted and checksummed on the way.
class ZipWriter::PartDevice : public QIODevice
{
public:
    PartDevice()
    {
        if (deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
            Z_OK)
            throw std::bad_alloc();
        open(QIODevice::WriteOnly);
    }
    ~PartDevice() override { deflateEnd(&m_stream); }

    // Ends the compressed stream; the part's compressed bytes.
    QByteArray& finish()
    {
        deflateAll(nullptr, 0, Z_FINISH);
        return m_compressed;
    }
    std::uint32_t crc() const { return std::uint32_t(m_crc); }
    std::uint64_t bytesTaken() const { return m_size; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef*>(data), z_size_t(size));
        m_size += std::uint64_t(size);
        deflateAll(data, size, Z_NO_FLUSH);
        return size;
    }

private:
    void deflateAll(const char* data, qint64 size, int flush)
    {
        constexpr qsizetype Step = qsizetype(1) << 16;
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_stream.avail_in = uInt(size);
        int status = Z_OK;
        do {
            const qsizetype before = m_compressed.size();
            m_compressed.resize(before + Step);
            m_stream.next_out = reinterpret_cast<Bytef*>(m_compressed.data() + before);
            m_stream.avail_out = uInt(Step);
            status = deflate(&m_stream, flush);
            m_compressed.resize(before + Step - qsizetype(m_stream.avail_out));
            if (status == Z_STREAM_ERROR)
                throw std::bad_alloc();
        } while (m_stream.avail_in > 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }

    z_stream m_stream{};
    uLong m_crc = crc32_z(0, nullptr, 0);
    std::uint64_t m_size = 0;
    QByteArray m_compressed;
};

ZipWriter::ZipWriter(QIODevice& out) : m_out(out) {}

ZipWriter::~ZipWriter() = default;

QIODevice& ZipWriter::startPart(const QString& name)
{
    endPart();
    Entry entry;
    entry.name = name.toUtf8();
    m_entries.push_back(std::move(entry));
    m_part = std::make_unique<PartDevice>();
    return *m_part;
}

void ZipWriter::addPart(const QString& name, const QByteArray& data)
{
    startPart(name).write(data);
}

void ZipWriter::put(const QByteArray& bytes)
{
    if (m_written)
        m_written = m_out.write(bytes) == bytes.size();
    m_offset += std::uint64_t(bytes.size());
}

void ZipWriter::endPart()
{
    if (!m_part)
        return;
    Entry& entry = m_entries.back();
    QByteArray& compressed = m_part->finish();
    entry.crc = m_part->crc();
    entry.size = m_part->bytesTaken();
    entry.compressedSize = std::uint64_t(compressed.size());
    entry.offset = m_offset;
    if (entry.size > ZipLimit || entry.compressedSize > ZipLimit || entry.offset > ZipLimit)
        m_tooLarge = true;

    QByteArray header;
    put32(header, 0x04034b50);
    put16(header, VersionNeeded);
    put16(header, isAscii(entry.name) ? 0 : Utf8Names);
    put16(header, Deflated);
    put16(header, DosTime);
    put16(header, DosDate);
    put32(header, entry.crc);
    put32(header, entry.compressedSize);
    put32(header, entry.size);
    put16(header, std::uint16_t(entry.name.size()));
    put16(header, 0); // no extra field
    header.append(entry.name);
    put(header);
    put(compressed);
    m_part.reset();
}

bool ZipWriter::finish()
{
    endPart();
    const std::uint64_t directoryOffset = m_offset;
    QByteArray directory;
    for (const Entry& entry : m_entries) {
        put32(directory, 0x02014b50);
        put16(directory, VersionNeeded);
        put16(directory, VersionNeeded);
        put16(directory, isAscii(entry.name) ? 0 : Utf8Names);
        put16(directory, Deflated);
        put16(directory, DosTime);
        put16(directory, DosDate);
        put32(directory, entry.crc);
        put32(directory, entry.compressedSize);
        put32(directory, entry.size);
        put16(directory, std::uint16_t(entry.name.size()));
        put16(directory, 0); // extra field
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, entry.offset);
        directory.append(entry.name);
    }
    const std::uint64_t directorySize = std::uint64_t(directory.size());
    if (m_entries.size() > 0xFFFF || directoryOffset + directorySize > ZipLimit)
        m_tooLarge = true;
    put32(directory, 0x06054b50);
    put16(directory, 0); // this disk
    put16(directory, 0); // the disk the directory starts on
    put16(directory, std::uint16_t(m_entries.size()));
    put16(directory, std::uint16_t(m_entries.size()));
    put32(directory, directorySize);
    put32(directory, directoryOffset);
    put16(directory, 0); // comment
    put(directory);
    return m_written && !m_tooLarge;
}

namespace {

Result tooLargeFailure(const QString& name)
{
    return Result::failure(
        QStringLiteral("Cannot write %1: the package is larger than the 4 GB a zip file can hold.")
            .arg(name));
}

} // namespace

Result writeZipPackage(const QString& path, const std::function<void(ZipWriter&)>& writeParts)
{
    OutputStream out(path);
    if (Result r = out.open(); !r)
        return r;
    ZipWriter zip(out.device());
    writeParts(zip);
    if (!zip.finish()) {
        const Result failed = zip.tooLarge() ? tooLargeFailure(path) : out.writeFailure();
        out.cancel();
        return failed;
    }
    return out.commit();
}

Result zipPackageBytes(QByteArray& bytes, const QString& name,
                       const std::function<void(ZipWriter&)>& writeParts)
{
    QByteArray made;
    QBuffer buffer(&made);
    buffer.open(QIODevice::WriteOnly);
    ZipWriter zip(buffer);
    writeParts(zip);
    if (!zip.finish())
        return zip.tooLarge()
                   ? tooLargeFailure(name)
                   : Result::failure(
                         QStringLiteral("Cannot build %1: the package could not be assembled.").arg(name));
    buffer.close();
    bytes = std::move(made);
    return Result::success();
}

} // namespace ostrel
