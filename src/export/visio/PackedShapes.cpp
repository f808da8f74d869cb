/*
 * Packs shapes into variable-length binary records stored in a chain of fixed 1 MiB blocks, and
 * unpacks them again in order. append encodes a top-level shape and all its members, depth first,
 * into a reused scratch record, then copies that record into the blocks with put. forEach starts a
 * fresh Reader at offset zero, which decodes the same layout record by record. The encoder and the
 * Reader each keep a running last id across nested members, so records decode correctly only in
 * the order they were written, starting from the first.
 */
#include "export/visio/PackedShapes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace ostrel::vsdx {

namespace {

// Layout of a record:
//   u8   figure (bits 0-2), master (3), text (4), text in UTF-16 (5), members (6), optional cells (7)
//   u16  value kinds of pinX, pinY, width, height, beginX, beginY: two bits each (see ValueKind)
//   var  id, as the zigzag difference to the id of the shape packed before
//   var  master id                                   when bit 3
//   the six values, each in the size its kind says
//   u16  line pattern, fill pattern, character size: present (bits 0-2) and kinds (two bits each
//        from bit 3), then the values present                  when bit 7
//   var  text length in UTF-16 units, then the units in one byte (Latin-1) or two    when bit 4
//   var  member count, then the members' records                                   when bit 6
enum ValueKind : unsigned
{
    // Only the all-zero bit pattern counts as Zero, so -0.0 is stored as a Float and comes back
    // with its sign.
    Zero = 0,   // +0.0
    // For example 0.5 or 2.25 qualify, but 0.1 does not, because float(0.1) widened back differs
    // in its low bits and is stored as Double.
    Float = 1,  // four bytes: a float that converts back to exactly this double
    Double = 2, // eight bytes
    One = 3     // 1.0
};

// Bits 0-2 of the head byte hold the figure, so these flags start at bit 3.
constexpr unsigned HasMaster = 1u << 3;
constexpr unsigned HasText = 1u << 4;
constexpr unsigned WideText = 1u << 5;
constexpr unsigned HasMembers = 1u << 6;
constexpr unsigned HasOptional = 1u << 7;

std::uint64_t bitsOf(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The FLT_MAX test comes before the float conversion, so infinities and out-of-range values never
// reach it and fall to Double. NaN also fails the test and is kept as eight raw bytes.
unsigned kindOf(double v)
{
    const std::uint64_t bits = bitsOf(v);
    if (bits == 0)
        return Zero;
    if (bits == bitsOf(1.0))
        return One;
    if (std::abs(v) <= double(FLT_MAX) && bitsOf(double(float(v))) == bits)
        return Float;
    return Double;
}

// Zero and One write nothing; the kind bits in the record alone bring the value back.
void putValue(std::string& out, double v, unsigned kind)
{
    if (kind == Float) {
        const float f = float(v);
        out.append(reinterpret_cast<const char*>(&f), sizeof f);
    } else if (kind == Double) {
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
}

// Seven bits per byte, low group first, with the high bit marking that more bytes follow: 300
// becomes 0xAC 0x02, and values below 128 take one byte.
void putVarint(std::string& out, std::uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(char((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

// Maps small signed differences to small unsigned ones so they fit one varint byte: 0→0, -1→1,
// 1→2, -2→3.
std::uint64_t zigzag(long long v)
{
    return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63);
}

long long unzigzag(std::uint64_t v)
{
    return static_cast<long long>(v >> 1) ^ -static_cast<long long>(v & 1);
}

} // namespace

// The whole group tree goes to the blocks as one put, but only the top-level shape is counted,
// which is what forEach iterates over.
void PackedShapes::append(const VsdxShape& shape)
{
    m_record.clear();
    encode(shape);
    put(m_record.data(), m_record.size());
    ++m_count;
}

// Recursive: members are encoded into the same m_record right after their parent's text. For
// example, ids 5 then 7 store the difference 2, zigzagged to 4, in one byte.
void PackedShapes::encode(const VsdxShape& s)
{
    // One unit above 0xFF makes the whole text two bytes per unit; otherwise each unit fits one
    // byte.
    const bool wide = std::any_of(s.text.begin(), s.text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    // An optional that holds 0.0 still counts as set, because this tests presence and not the
    // value.
    const bool optional = s.linePattern || s.fillPattern || s.characterSize;
    unsigned head = unsigned(s.figure);
    if (s.masterId != 0)
        head |= HasMaster;
    if (!s.text.isEmpty())
        head |= HasText | (wide ? WideText : 0);
    if (!s.members.empty())
        head |= HasMembers;
    if (optional)
        head |= HasOptional;
    m_record.push_back(char(head));

    const double values[] = {s.pinX, s.pinY, s.width, s.height, s.beginX, s.beginY};
    unsigned kinds = 0;
    // Six kinds of two bits fill 12 bits: for pinX 1.0, pinY 0 and width 2.5 the low bits are 3, 0
    // and 1.
    for (size_t i = 0; i < 6; ++i)
        kinds |= kindOf(values[i]) << (2 * i);
    m_record.push_back(char(kinds & 0xFF));
    m_record.push_back(char(kinds >> 8));

    // m_lastId also advances through members, so the Reader must visit shapes in exactly this
    // pre-order.
    putVarint(m_record, zigzag(static_cast<long long>(s.id) - m_lastId));
    m_lastId = s.id;
    if (s.masterId != 0)
        putVarint(m_record, zigzag(s.masterId));
    for (size_t i = 0; i < 6; ++i)
        putValue(m_record, values[i], (kinds >> (2 * i)) & 3);

    if (optional) {
        const std::optional<double> cells[] = {s.linePattern, s.fillPattern, s.characterSize};
        unsigned flags = 0;
        // Example: only fillPattern set to 2.5 gives flags = 0b10 | (Float << 5).
        for (size_t i = 0; i < 3; ++i) {
            if (cells[i])
                flags |= (1u << i) | (kindOf(*cells[i]) << (3 + 2 * i));
        }
        m_record.push_back(char(flags & 0xFF));
        m_record.push_back(char(flags >> 8));
        for (size_t i = 0; i < 3; ++i) {
            if (cells[i])
                putValue(m_record, *cells[i], (flags >> (3 + 2 * i)) & 3);
        }
    }

    if (!s.text.isEmpty()) {
        putVarint(m_record, std::uint64_t(s.text.size()));
        if (wide) {
            // Written as the string's raw UTF-16 units in host byte order, read back the same way
            // by Reader::shape.
            m_record.append(reinterpret_cast<const char*>(s.text.utf16()), size_t(s.text.size()) * 2);
        } else {
            for (QChar c : s.text)
                m_record.push_back(char(c.unicode()));
        }
    }

    if (!s.members.empty()) {
        putVarint(m_record, s.members.size());
        for (const auto& m : s.members)
            encode(*m);
    }
}

// Opens a new block only when the fill reaches a block boundary and no block exists there yet. A
// 10-byte record at 4 bytes before the end of a block puts 4 bytes in that block and 6 in a new
// one.
void PackedShapes::put(const char* data, size_t size)
{
    while (size > 0) {
        const size_t used = m_size % BlockBytes;
        if (used == 0 && m_size / BlockBytes == m_blocks.size())
            m_blocks.push_back(std::unique_ptr<char[]>(new char[BlockBytes]));
        const size_t n = std::min(size, BlockBytes - used);
        std::memcpy(m_blocks[m_size / BlockBytes].get() + used, data, n);
        m_size += n;
        data += n;
        size -= n;
    }
}

// Reads the records back in the order they were written.
class PackedShapes::Reader
{
public:
    explicit Reader(const PackedShapes& store) : m_store(store) {}

    // Decodes fields in the same order encode wrote them; any drift in that order misreads every
    // later record.
    std::unique_ptr<VsdxShape> shape()
    {
        const unsigned head = byte();
        unsigned kinds = byte();
        kinds |= unsigned(byte()) << 8;
        m_lastId += unzigzag(varint());
        auto s = std::make_unique<VsdxShape>(int(m_lastId), Figure(head & 7));
        if (head & HasMaster)
            s->masterId = int(unzigzag(varint()));
        double* const values[] = {&s->pinX, &s->pinY, &s->width, &s->height, &s->beginX, &s->beginY};
        for (size_t i = 0; i < 6; ++i)
            *values[i] = value((kinds >> (2 * i)) & 3);

        if (head & HasOptional) {
            unsigned flags = byte();
            flags |= unsigned(byte()) << 8;
            std::optional<double>* const cells[] = {&s->linePattern, &s->fillPattern, &s->characterSize};
            for (size_t i = 0; i < 3; ++i) {
                if (flags & (1u << i))
                    *cells[i] = value((flags >> (3 + 2 * i)) & 3);
            }
        }

        if (head & HasText) {
            const qsizetype length = qsizetype(varint());
            // Sized to the unit count first, so both branches can write straight into the string's
            // buffer.
            s->text = QString(length, Qt::Uninitialized);
            char16_t* units = reinterpret_cast<char16_t*>(s->text.data());
            if (head & WideText) {
                read(reinterpret_cast<char*>(units), size_t(length) * 2);
            } else {
                for (qsizetype i = 0; i < length; ++i)
                    units[i] = static_cast<unsigned char>(byte());
            }
        }

        if (head & HasMembers) {
            const std::uint64_t count = varint();
            s->members.reserve(size_t(count));
            for (std::uint64_t i = 0; i < count; ++i)
                s->members.push_back(shape());
        }
        return s;
    }

private:
    // Copies across block boundaries and throws once the offset reaches the stored size, so a
    // corrupt length ends in an exception and not a read past the data.
    void read(char* out, size_t size)
    {
        while (size > 0) {
            if (m_offset >= m_store.m_size)
                throw std::logic_error("packed shapes read beyond their end");
            const size_t used = m_offset % BlockBytes;
            const size_t n = std::min({size, BlockBytes - used, m_store.m_size - m_offset});
            std::memcpy(out, m_store.m_blocks[m_offset / BlockBytes].get() + used, n);
            m_offset += n;
            out += n;
            size -= n;
        }
    }

    unsigned char byte()
    {
        char c;
        read(&c, 1);
        return static_cast<unsigned char>(c);
    }

    // No limit on the shift: the loop trusts the encoder to have ended every varint with a byte
    // below 0x80.
    std::uint64_t varint()
    {
        std::uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            const unsigned char b = byte();
            v |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
    }

    double value(unsigned kind)
    {
        switch (kind) {
        case Zero:
            return 0.0;
        case One:
            return 1.0;
        case Float: {
            float f;
            read(reinterpret_cast<char*>(&f), sizeof f);
            return double(f);
        }
        default: {
            double d;
            read(reinterpret_cast<char*>(&d), sizeof d);
            return d;
        }
        }
    }

    const PackedShapes& m_store;
    size_t m_offset = 0;
    long long m_lastId = 0;
};

// Each call starts at offset 0 and last id 0, matching the state the encoder began with; every
// decoded shape is freed right after visit returns.
void PackedShapes::forEach(const std::function<void(const VsdxShape&)>& visit) const
{
    Reader reader(*this);
    for (int i = 0; i < m_count; ++i) {
        const std::unique_ptr<VsdxShape> s = reader.shape();
        visit(*s);
    }
}

} // namespace ostrel::vsdx
