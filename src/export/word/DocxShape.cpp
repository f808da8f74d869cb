/*
 * Gives DocxShape its behaviour over the compact record. Each accessor switches on the storage
 * kind to read the union member that kind fills. Stored points, group member lists, styles and
 * text objects are all looked up in the owning store. TextFrame, Line and Fill hand out the same
 * DocxShapeText, which is made on first use.
 */
#include "export/word/DocxShape.h"

#include "export/word/DocxShapeStore.h"

namespace ostrel {

namespace {

// A shared empty list, so children() can return a reference for shapes that are not groups.
const std::vector<DocxShape*> NoMembers;

} // namespace

// The record's size is what a chart's hundreds of thousands of shapes cost; a new member should
// fit into the padding or replace something.
static_assert(sizeof(void*) != 8 || sizeof(DocxShape) == 48);

// m_auto is zero-filled as the union's starting member; the store's add functions then write the
// member the storage needs.
DocxShape::DocxShape(DocxShapeStore& store, Storage storage, int anchorParagraph)
    : m_store(&store), m_auto{0, {0, 0, 0, 0}}, m_anchorParagraph(anchorParagraph), m_storage(storage)
{
}

DocxShapeText& DocxShape::extra()
{
    // m_extra holds the index plus one, so that 0 can mean none: the first text object made gets 1
    // and sits at index 0.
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

// The three interfaces share one object, so asking for any one of them makes it for the others
// too.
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
    // A polyline works out its bounds from its points: points (10,5) and (2,8) give left 2, top 5,
    // width 8 and height 3.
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
    // More than two points are needed, so a two-point line whose ends meet is not closed.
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
    // Text needs both the text object and HasText, because a shape may have made the object only
    // for its line or fill.
    return e && (m_flags & HasText) ? &e->m_text : nullptr;
}

const DocxTextStyle& DocxShape::textStyle() const
{
    const DocxShapeText* e = extraIfMade();
    // Without a text object the shape uses style 0, the unformatted style the store makes first.
    return m_store->style(e ? e->m_style : 0);
}

const std::vector<DocxShape*>& DocxShape::children() const
{
    // A group's record holds only the index of its member list in the store.
    return m_storage == Storage::Group ? m_store->m_groups[m_group.members] : NoMembers;
}

} // namespace ostrel
