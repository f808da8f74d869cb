#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ostrel {

// A zip package (the parts of a .docx or .vsdx) written onto a device part after part. A part
// started with startPart is compressed as its bytes come, and its compressed bytes go on to the
// device 64 KB at a time; its checksum and sizes follow them in a data descriptor (and are in the
// directory at the end), so nothing of it waits in memory for the part to end: a part of a few
// hundred megabytes of XML costs no more memory than a small one. A part added whole has them in
// its header, as most zip writers do.
class ZipWriter
{
public:
    explicit ZipWriter(QIODevice& out);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts a part (its path inside the package without a leading slash, "word/document.xml"),
    // ending the one before; its bytes are then written to the device this gives, which stays
    // valid until the next part starts.
    QIODevice& startPart(const QString& name);
    // A whole part at once.
    void addPart(const QString& name, const QByteArray& data);
    // Ends the last part and writes the package's directory. False when the device did not take
    // every byte, or the package grew beyond the 4 GB a zip file without extensions can hold
    // (`tooLarge` then says so).
    bool finish();
    bool tooLarge() const { return m_tooLarge; }

private:
    class PartDevice;
    struct Entry
    {
        QByteArray name;
        std::uint32_t crc = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t size = 0;
        std::uint64_t offset = 0;
        bool sizesAfterData = false; // written as it came, with a data descriptor
    };

    static std::uint16_t flagsOf(const Entry& entry);
    static QByteArray localHeader(const Entry& entry);
    void noteSizes(const Entry& entry);
    void endPart();
    void put(const QByteArray& bytes);
    void put(const char* data, qsizetype size);

    QIODevice& m_out;
    std::unique_ptr<PartDevice> m_part;
    std::vector<Entry> m_entries;
    std::uint64_t m_offset = 0;
    bool m_written = true;
    bool m_tooLarge = false;
};

// Writes the package whose parts `writeParts` writes into the file at `path` (see OutputStream):
// a regular file is replaced only by a complete package.
Result writeZipPackage(const QString& path, const std::function<void(ZipWriter&)>& writeParts);
// The same package in memory; `name` names it in messages.
Result zipPackageBytes(QByteArray& bytes, const QString& name,
                       const std::function<void(ZipWriter&)>& writeParts);

} // namespace ostrel
