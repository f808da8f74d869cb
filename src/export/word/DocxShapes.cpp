#include "export/word/DocxShapes.h"

#include "export/word/DocxDocument.h"

#include <algorithm>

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
    auto shape = std::make_unique<DocxShape>();
    shape->data.kind = DocxShapeData::Kind::AutoShape;
    shape->data.autoShapeType = type;
    shape->data.left = left;
    shape->data.top = top;
    shape->data.width = width;
    shape->data.height = height;
    shape->data.anchorParagraph = anchorIndex(anchor);
    m_document.shapes.push_back(std::move(shape));
    return *m_document.shapes.back();
}

// A polyline's position and size are the bounding box of its points.
WordShape& DocxShapes::AddPolyline(const WordPointArray& points, WordRange* anchor)
{
    auto shape = std::make_unique<DocxShape>();
    DocxShapeData& d = shape->data;
    d.kind = DocxShapeData::Kind::Polyline;
    d.points = points;
    d.anchorParagraph = anchorIndex(anchor);
    if (!points.empty()) {
        float minX = points[0][0], maxX = minX, minY = points[0][1], maxY = minY;
        for (const auto& p : points) {
            minX = std::min(minX, p[0]);
            maxX = std::max(maxX, p[0]);
            minY = std::min(minY, p[1]);
            maxY = std::max(maxY, p[1]);
        }
        d.left = minX;
        d.top = minY;
        d.width = maxX - minX;
        d.height = maxY - minY;
    }
    // An open freeform has no fill; a closed one gets the default fill.
    d.fillVisible = points.size() > 2 && points.front() == points.back();
    m_document.shapes.push_back(std::move(shape));
    return *m_document.shapes.back();
}

std::int32_t DocxShapes::Count() const
{
    return std::int32_t(m_document.shapes.size());
}

WordShape* DocxShapes::Item(std::int32_t index)
{
    if (index < 1 || index > Count())
        return nullptr;
    return m_document.shapes[std::size_t(index - 1)].get();
}

void DocxShapes::SelectAll()
{
    m_document.selection.clear();
    for (auto& shape : m_document.shapes)
        m_document.selection.push_back(shape.get());
}

WordApplication& DocxShapes::Application()
{
    return m_document.application();
}

} // namespace ostrel
