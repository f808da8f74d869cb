#include "export/word/DocxShapes.h"

#include "export/word/DocxDocument.h"

namespace ostrel {

namespace {

// A shape anchored to no range, or to a range of another kind, is anchored to the first
// paragraph.
int anchorIndex(WordRange* anchor)
{
    if (auto* range = dynamic_cast<DocxBodyRange*>(anchor))
        return range->index();
    return 0;
}

} // namespace

WordShape& DocxShapes::AddShape(std::int32_t type, float left, float top, float width, float height,
                                WordRange* anchor)
{
    DocxShape& shape = m_document.store.addAutoShape(type, {left, top, width, height}, anchorIndex(anchor));
    m_document.shapes.push_back(&shape);
    return shape;
}

// A polyline's position and size are the bounding box of its points.
WordShape& DocxShapes::AddPolyline(const WordPointArray& points, WordRange* anchor)
{
    DocxShape& shape = m_document.store.addPolyline(points, anchorIndex(anchor));
    m_document.shapes.push_back(&shape);
    return shape;
}

std::int32_t DocxShapes::Count() const
{
    return std::int32_t(m_document.shapes.size());
}

WordShape* DocxShapes::Item(std::int32_t index)
{
    if (index < 1 || index > Count())
        return nullptr;
    return m_document.shapes[std::size_t(index - 1)];
}

void DocxShapes::SelectAll()
{
    // Only top-level shapes are ever selected, so marking them all leaves nothing else selected.
    for (DocxShape* shape : m_document.shapes)
        shape->setSelected(true);
}

WordApplication& DocxShapes::Application()
{
    return m_document.application();
}

} // namespace ostrel
