/*
 * Makes shape records and interns text styles. Polylines of up to two points keep them inline;
 * longer ones append to the shared point deque and record where their points start. A group pushes
 * its member list and keeps that list's index. styleNumber hashes a style, compares it in full
 * against each entry with the same hash, and appends it when none matches, so equal styles share
 * one number and a number never changes once given.
 */
#include "export/word/DocxShapeStore.h"

#include <QHash>

#include <cstring>
#include <limits>
#include <new>

namespace ostrel {

namespace {

std::uint32_t floatBits(float value)
{
    // memcpy is the defined way to read a float's bits as an integer.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Styles are the same when they write the same file: floats compare by their bits.
bool sameStyle(const DocxTextStyle& a, const DocxTextStyle& b)
{
    // Comparing bits treats 0.0 and -0.0 as different, and treats a NaN as equal to a NaN with the
    // same bits.
    const auto sameFloat = [](const std::optional<float>& x, const std::optional<float>& y) {
        return x.has_value() == y.has_value() && (!x || floatBits(*x) == floatBits(*y));
    };
    if (a.font.color != b.font.color || !sameFloat(a.font.size, b.font.size) || a.font.name != b.font.name ||
        a.font.bold != b.font.bold || a.alignment != b.alignment)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (floatBits(a.margins[i]) != floatBits(b.margins[i]))
            return false;
    }
    return true;
}

std::size_t styleHash(const DocxTextStyle& s)
{
    std::size_t h = 0;
    // Each field is mixed in with the 64-bit FNV prime; a set optional adds 1, so an unset value
    // (0) and a value set to 0 (1) hash apart.
    const auto mix = [&h](std::size_t v) { h = (h ^ v) * 0x100000001B3ull; };
    mix(s.font.color ? 1 + std::size_t(std::uint32_t(*s.font.color)) : 0);
    mix(s.font.size ? 1 + std::size_t(floatBits(*s.font.size)) : 0);
    mix(s.font.name ? 1 + std::size_t(qHash(*s.font.name)) : 0);
    mix(s.font.bold ? 1 + std::size_t(std::uint32_t(*s.font.bold)) : 0);
    for (float m : s.margins)
        mix(floatBits(m));
    mix(s.alignment ? 1 + std::size_t(std::uint32_t(*s.alignment)) : 0);
    return h;
}

} // namespace

DocxShapeStore::DocxShapeStore()
{
    // Made first, so the default style is always number 0.
    styleNumber(DocxTextStyle{}); // number 0: a shape whose text was never formatted
}

DocxShape& DocxShapeStore::addAutoShape(std::int32_t type, DocxBounds box, int anchorParagraph)
{
    DocxShape& shape = m_shapes.emplace(*this, DocxShape::Storage::Auto, anchorParagraph);
    shape.m_auto = {type, box};
    return shape;
}

DocxShape& DocxShapeStore::addPolyline(const WordPointArray& points, int anchorParagraph)
{
    if (points.size() > 2) {
        // The store numbers its points with 32 bits.
        if (points.size() > std::numeric_limits<std::uint32_t>::max() - m_points.size())
            throw std::bad_alloc();
        const auto first = std::uint32_t(m_points.size());
        m_points.insert(m_points.end(), points.begin(), points.end());
        DocxShape& shape = m_shapes.emplace(*this, DocxShape::Storage::StoredPoints, anchorParagraph);
        shape.m_stored = {first, std::uint32_t(points.size())};
        // An open freeform has no fill; a closed one gets the default fill.
        shape.setFlag(DocxShape::FillVisible, shape.closed());
        return shape;
    }
    DocxShape& shape = m_shapes.emplace(*this, DocxShape::Storage::InlinePoints, anchorParagraph);
    // Both slots are zeroed first, so a line with one point or none leaves defined values in the
    // unused slots.
    shape.m_inline = {};
    for (std::size_t i = 0; i < points.size(); ++i)
        shape.m_inline.points[i] = points[i];
    shape.m_inlineCount = std::uint8_t(points.size());
    // Inline lines never get a fill, since with at most two points they cannot be closed.
    shape.setFlag(DocxShape::FillVisible, false);
    return shape;
}

DocxShape& DocxShapeStore::addGroup(std::vector<DocxShape*> members, DocxBounds box, int anchorParagraph)
{
    // The list is pushed before the shape is made so that its index is size - 1; push_back on a
    // deque leaves earlier lists in place.
    m_groups.push_back(std::move(members));
    DocxShape& shape = m_shapes.emplace(*this, DocxShape::Storage::Group, anchorParagraph);
    shape.m_group = {std::uint32_t(m_groups.size() - 1), box};
    return shape;
}

std::uint32_t DocxShapeStore::styleNumber(const DocxTextStyle& style)
{
    const std::size_t hash = styleHash(style);
    // Different styles can share a hash, so every entry under that hash is compared in full.
    const auto [from, to] = m_styleByHash.equal_range(hash);
    for (auto it = from; it != to; ++it) {
        if (sameStyle(m_styles[it->second], style))
            return it->second;
    }
    // A new style's number is its index in m_styles.
    const auto number = std::uint32_t(m_styles.size());
    m_styles.push_back(style);
    m_styleByHash.emplace(hash, number);
    return number;
}

} // namespace ostrel
