#include "export/word/DocxShape.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace ostrel {

namespace {

std::uint32_t floatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Styles are the same when they write the same file: floats compare by their bits.
bool sameStyle(const DocxTextStyle& a, const DocxTextStyle& b)
{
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

const std::vector<DocxShape*> NoMembers;

} // namespace

// The record's size is what a chart's hundreds of thousands of shapes cost; a new member should
// fit into the padding or replace something.
static_assert(sizeof(void*) != 8 || sizeof(DocxShape) == 48);

// ---- DocxShape

DocxShape::DocxShape(DocxShapeStore& store, Storage storage, int anchorParagraph)
    : m_store(&store), m_auto{0, {0, 0, 0, 0}}, m_anchorParagraph(anchorParagraph), m_storage(storage)
{
}

DocxShapeText& DocxShape::extra()
{
    if (m_extra == 0) {
        m_store->m_texts.emplace(*this);
        m_extra = std::uint32_t(m_store->m_texts.size());
    }
    return m_store->m_texts[m_extra - 1];
}

const DocxShapeText* DocxShape::extraIfMade() const
{
    return m_extra == 0 ? nullptr : &m_store->m_texts[m_extra - 1];
}

WordTextFrame& DocxShape::TextFrame()
{
    return extra();
}

WordLineFormat& DocxShape::Line()
{
    return extra();
}

WordFillFormat& DocxShape::Fill()
{
    return extra();
}

DocxShape::Kind DocxShape::kind() const
{
    switch (m_storage) {
    case Storage::Auto:
        return Kind::AutoShape;
    case Storage::Group:
        return Kind::Group;
    default:
        return Kind::Polyline;
    }
}

DocxBounds DocxShape::bounds() const
{
    switch (m_storage) {
    case Storage::Auto:
        return m_auto.box;
    case Storage::Group:
        return m_group.box;
    default:
        break;
    }
    const std::size_t n = pointCount();
    if (n == 0)
        return {0, 0, 0, 0};
    const std::array<float, 2> p0 = point(0);
    float minX = p0[0], maxX = minX, minY = p0[1], maxY = minY;
    for (std::size_t i = 1; i < n; ++i) {
        const std::array<float, 2> p = point(i);
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

std::size_t DocxShape::pointCount() const
{
    switch (m_storage) {
    case Storage::InlinePoints:
        return m_inlineCount;
    case Storage::StoredPoints:
        return m_stored.count;
    default:
        return 0;
    }
}

std::array<float, 2> DocxShape::point(std::size_t i) const
{
    if (m_storage == Storage::InlinePoints)
        return m_inline.points[i];
    return m_store->m_points[m_stored.first + i];
}

bool DocxShape::closed() const
{
    const std::size_t n = pointCount();
    return n > 2 && point(0) == point(n - 1);
}

float DocxShape::transparency() const
{
    const DocxShapeText* e = extraIfMade();
    return e ? e->m_transparency : 0.0f;
}

const QString* DocxShape::text() const
{
    const DocxShapeText* e = extraIfMade();
    return e && (m_flags & HasText) ? &e->m_text : nullptr;
}

const DocxTextStyle& DocxShape::textStyle() const
{
    const DocxShapeText* e = extraIfMade();
    return m_store->style(e ? e->m_style : 0);
}

const std::vector<DocxShape*>& DocxShape::children() const
{
    return m_storage == Storage::Group ? m_store->m_groups[m_group.members] : NoMembers;
}

// ---- DocxShapeText

template <typename Change> void DocxShapeText::changeStyle(Change change)
{
    DocxTextStyle style = m_shape.m_store->style(m_style);
    change(style);
    m_style = m_shape.m_store->styleNumber(style);
}

void DocxShapeText::setMarginLeft(float points)
{
    changeStyle([points](DocxTextStyle& s) { s.margins[0] = points; });
}

void DocxShapeText::setMarginTop(float points)
{
    changeStyle([points](DocxTextStyle& s) { s.margins[1] = points; });
}

void DocxShapeText::setMarginRight(float points)
{
    changeStyle([points](DocxTextStyle& s) { s.margins[2] = points; });
}

void DocxShapeText::setMarginBottom(float points)
{
    changeStyle([points](DocxTextStyle& s) { s.margins[3] = points; });
}

void DocxShapeText::setText(const QString& text)
{
    m_text = text;
    m_shape.setFlag(DocxShape::HasText, true);
}

void DocxShapeText::setColor(std::int32_t color)
{
    changeStyle([color](DocxTextStyle& s) { s.font.color = color; });
}

void DocxShapeText::setSize(float points)
{
    changeStyle([points](DocxTextStyle& s) { s.font.size = points; });
}

void DocxShapeText::setName(const QString& name)
{
    changeStyle([&name](DocxTextStyle& s) { s.font.name = name; });
}

void DocxShapeText::setBold(std::int32_t bold)
{
    changeStyle([bold](DocxTextStyle& s) { s.font.bold = bold; });
}

void DocxShapeText::setAlignment(std::int32_t alignment)
{
    changeStyle([alignment](DocxTextStyle& s) { s.alignment = alignment; });
}

void DocxShapeLineFormat::setVisible(std::int32_t visible)
{
    static_cast<DocxShapeText&>(*this).m_shape.setFlag(DocxShape::LineVisible, visible != 0);
}

void DocxShapeFillFormat::setVisible(std::int32_t visible)
{
    static_cast<DocxShapeText&>(*this).m_shape.setFlag(DocxShape::FillVisible, visible != 0);
}

void DocxShapeFillFormat::setTransparency(float transparency)
{
    static_cast<DocxShapeText&>(*this).m_transparency = transparency;
}

// ---- DocxShapeStore

DocxShapeStore::DocxShapeStore()
{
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
    shape.m_inline = {};
    for (std::size_t i = 0; i < points.size(); ++i)
        shape.m_inline.points[i] = points[i];
    shape.m_inlineCount = std::uint8_t(points.size());
    shape.setFlag(DocxShape::FillVisible, false);
    return shape;
}

DocxShape& DocxShapeStore::addGroup(std::vector<DocxShape*> members, DocxBounds box, int anchorParagraph)
{
    m_groups.push_back(std::move(members));
    DocxShape& shape = m_shapes.emplace(*this, DocxShape::Storage::Group, anchorParagraph);
    shape.m_group = {std::uint32_t(m_groups.size() - 1), box};
    return shape;
}

std::uint32_t DocxShapeStore::styleNumber(const DocxTextStyle& style)
{
    const std::size_t hash = styleHash(style);
    const auto [from, to] = m_styleByHash.equal_range(hash);
    for (auto it = from; it != to; ++it) {
        if (sameStyle(m_styles[it->second], style))
            return it->second;
    }
    const auto number = std::uint32_t(m_styles.size());
    m_styles.push_back(style);
    m_styleByHash.emplace(hash, number);
    return number;
}

} // namespace ostrel
