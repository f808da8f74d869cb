#pragma once

#include "export/visio/VsdxShape.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::vsdx {

// Top-level shapes that the automation calls can no longer reach, packed one after the other
// into compact records: a chart of a hundred thousand statements has over a million shapes, and
// as live objects (a vtable, maps of cells and formulas, a vector of members) they would cost
// several hundred bytes each, packed a few dozen.
//
// A record keeps exactly what writeShape reads: id, figure, master, the six doubles bit for bit,
// the patterns and character size when they were set, the text (UTF-16 code units, stored as
// Latin-1 when every unit fits in a byte) and the members of a group, recursively. The formulas
// the cells were set with are not kept: nothing reads them back from a packed shape.
class PackedShapes
{
public:
    PackedShapes() = default;
    PackedShapes(const PackedShapes&) = delete;
    PackedShapes& operator=(const PackedShapes&) = delete;

    // Appends the top-level shape with its members.
    void append(const VsdxShape& shape);
    // Unpacks the top-level shapes in the order they were appended, one at a time, into a
    // temporary shape that `visit` must not keep.
    void forEach(const std::function<void(const VsdxShape&)>& visit) const;

    int count() const { return m_count; }
    size_t bytes() const { return m_size; }

    class Reader;

private:
    void encode(const VsdxShape& shape);
    void put(const char* data, size_t size);

    static constexpr size_t BlockBytes = size_t(1) << 20;
    // Fixed blocks rather than one growing buffer: no copy on growth, no moment with the old and
    // the new buffer both allocated.
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_size = 0;
    int m_count = 0;
    long long m_lastId = 0; // ids are stored as the difference to the shape packed before
    std::string m_record;   // the record being encoded, reused
};

} // namespace ostrel::vsdx
