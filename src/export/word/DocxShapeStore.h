#pragma once

#include "export/word/DocxRecordPool.h"
#include "export/word/DocxShape.h"
#include "export/word/DocxShapeText.h"
#include "export/word/WordAutomation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace ostrel {

// Everything the shapes of one document keep: the shape records, their text frames, the points
// of polylines with more than two, the member lists of groups and the text styles.
class DocxShapeStore
{
public:
    DocxShapeStore();
    DocxShapeStore(const DocxShapeStore&) = delete;
    DocxShapeStore& operator=(const DocxShapeStore&) = delete;

    DocxShape& addAutoShape(std::int32_t type, DocxBounds box, int anchorParagraph);
    DocxShape& addPolyline(const WordPointArray& points, int anchorParagraph);
    DocxShape& addGroup(std::vector<DocxShape*> members, DocxBounds box, int anchorParagraph);

    const DocxTextStyle& style(std::uint32_t number) const { return m_styles[number]; }
    // The number of this style, made if no shape had it yet.
    std::uint32_t styleNumber(const DocxTextStyle& style);

private:
    friend class DocxShape;

    DocxRecordPool<DocxShape> m_shapes;
    DocxRecordPool<DocxShapeText> m_texts;
    std::deque<std::array<float, 2>> m_points;
    std::deque<std::vector<DocxShape*>> m_groups;
    std::vector<DocxTextStyle> m_styles;
    std::unordered_multimap<std::size_t, std::uint32_t> m_styleByHash;
};

} // namespace ostrel
