#include "export/ZipWriter.h"

#include "model/OutputStream.h"

#include <QBuffer>

#include <zlib.h>

#include <algorithm>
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
// The checksum and sizes follow the part's bytes, in a data descriptor.
constexpr std::uint16_t SizesAfterData = 0x0008;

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

// The open part: its bytes are deflated as they come, counted and checksummed on the way, and
// the compressed bytes go on to the package as each 64 KB of them is ready.
class ZipWriter::PartDevice : public QIODevice
{
public:
    // With `kept` the compressed bytes gather there instead of going on to the package.
    explicit PartDevice(ZipWriter& zip, QByteArray* kept = nullptr)
        : m_zip(zip), m_kept(kept), m_out(Step, Qt::Uninitialized)
    {
        if (deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
            Z_OK)
            throw std::bad_alloc();
        open(QIODevice::WriteOnly);
    }
    ~PartDevice() override { deflateEnd(&m_stream); }

    // Ends the compressed stream and hands on the rest of it.
    void finish()
    {
        deflateAll(nullptr, 0, Z_FINISH);
        handOn();
    }
    std::uint32_t crc() const { return std::uint32_t(m_crc); }
    std::uint64_t bytesTaken() const { return m_size; }
    std::uint64_t compressedSize() const { return m_compressedSize; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef*>(data), z_size_t(size));
        m_size += std::uint64_t(size);
        // zlib takes at most 4 GB at a time.
        constexpr qint64 Most = qint64(1) << 30;
        for (qint64 done = 0; done < size; done += Most)
            deflateAll(data + done, std::min(Most, size - done), Z_NO_FLUSH);
        return size;
    }

private:
    static constexpr qsizetype Step = qsizetype(1) << 16;

    void deflateAll(const char* data, qint64 size, int flush)
    {
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_stream.avail_in = uInt(size);
        int status = Z_OK;
        do {
            if (m_used == Step)
                handOn();
            m_stream.next_out = reinterpret_cast<Bytef*>(m_out.data() + m_used);
            m_stream.avail_out = uInt(Step - m_used);
            status = deflate(&m_stream, flush);
            m_used = Step - qsizetype(m_stream.avail_out);
            if (status == Z_STREAM_ERROR)
                throw std::bad_alloc();
        } while (m_stream.avail_in > 0 || m_used == Step || (flush == Z_FINISH && status != Z_STREAM_END));
    }

    void handOn()
    {
        if (m_used == 0)
            return;
        if (m_kept)
            m_kept->append(m_out.constData(), m_used);
        else
            m_zip.put(m_out.constData(), m_used);
        m_compressedSize += std::uint64_t(m_used);
        m_used = 0;
    }

    ZipWriter& m_zip;
    QByteArray* m_kept;
    z_stream m_stream{};
    uLong m_crc = crc32_z(0, nullptr, 0);
    std::uint64_t m_size = 0;
    std::uint64_t m_compressedSize = 0;
    QByteArray m_out; // compressed bytes not yet handed on
    qsizetype m_used = 0;
};

ZipWriter::ZipWriter(QIODevice& out) : m_out(out) {}

ZipWriter::~ZipWriter() = default;

std::uint16_t ZipWriter::flagsOf(const Entry& entry)
{
    return std::uint16_t((entry.sizesAfterData ? SizesAfterData : 0) | (isAscii(entry.name) ? 0 : Utf8Names));
}

QByteArray ZipWriter::localHeader(const Entry& entry)
{
    QByteArray header;
    put32(header, 0x04034b50);
    put16(header, VersionNeeded);
    put16(header, flagsOf(entry));
    put16(header, Deflated);
    put16(header, DosTime);
    put16(header, DosDate);
    // Zero for a part whose checksum and sizes follow its bytes.
    put32(header, entry.sizesAfterData ? 0 : entry.crc);
    put32(header, entry.sizesAfterData ? 0 : entry.compressedSize);
    put32(header, entry.sizesAfterData ? 0 : entry.size);
    put16(header, std::uint16_t(entry.name.size()));
    put16(header, 0); // no extra field
    header.append(entry.name);
    return header;
}

void ZipWriter::noteSizes(const Entry& entry)
{
    if (entry.size > ZipLimit || entry.compressedSize > ZipLimit || entry.offset > ZipLimit)
        m_tooLarge = true;
}

QIODevice& ZipWriter::startPart(const QString& name)
{
    endPart();
    Entry entry;
    entry.name = name.toUtf8();
    entry.offset = m_offset;
    // The checksum and the sizes are not known yet: the data descriptor after the part's bytes
    // (flag 3) states them, as does the directory.
    entry.sizesAfterData = true;
    put(localHeader(entry));
    m_entries.push_back(std::move(entry));
    m_part = std::make_unique<PartDevice>(*this);
    return *m_part;
}

void ZipWriter::addPart(const QString& name, const QByteArray& data)
{
    endPart();
    // A part at hand is compressed whole first, so that its header states its checksum and sizes:
    // a reader that tells a package's kind from its first entries finds them where it looks.
    QByteArray compressed;
    PartDevice part(*this, &compressed);
    part.write(data);
    part.finish();
    Entry entry;
    entry.name = name.toUtf8();
    entry.offset = m_offset;
    entry.crc = part.crc();
    entry.size = part.bytesTaken();
    entry.compressedSize = part.compressedSize();
    noteSizes(entry);
    put(localHeader(entry));
    put(compressed);
    m_entries.push_back(std::move(entry));
}

void ZipWriter::put(const QByteArray& bytes)
{
    put(bytes.constData(), bytes.size());
}

void ZipWriter::put(const char* data, qsizetype size)
{
    if (m_written)
        m_written = m_out.write(data, size) == size;
    m_offset += std::uint64_t(size);
}

void ZipWriter::endPart()
{
    if (!m_part)
        return;
    Entry& entry = m_entries.back();
    m_part->finish();
    entry.crc = m_part->crc();
    entry.size = m_part->bytesTaken();
    entry.compressedSize = m_part->compressedSize();
    noteSizes(entry);

    QByteArray descriptor;
    put32(descriptor, 0x08074b50);
    put32(descriptor, entry.crc);
    put32(descriptor, entry.compressedSize);
    put32(descriptor, entry.size);
    put(descriptor);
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
        put16(directory, flagsOf(entry));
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
