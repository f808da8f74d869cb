#include "export/word/DocxSelection.h"

#include "export/word/DocxDocument.h"

#include <algorithm>
#include <unordered_set>

namespace ostrel {

// The selected shapes become the members of one new shape, placed in the z-order where the
// topmost member was; its bounds are the members' bounds.
Result DocxSelection::Group()
{
    std::vector<DocxShape*>& selected = m_document.selection;
    if (selected.size() < 2)
        return Result::failure(QStringLiteral("Grouping needs at least two selected shapes."));
    const std::unordered_set<DocxShape*> chosen(selected.begin(), selected.end());
    auto group = std::make_unique<DocxShape>();
    DocxShapeData& g = group->data;
    g.kind = DocxShapeData::Kind::Group;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    // One pass: members move into the group, the rest stay in order, and the group takes the
    // place of its topmost member.
    std::vector<std::unique_ptr<DocxShape>> kept;
    std::size_t position = 0;
    for (std::unique_ptr<DocxShape>& shape : m_document.shapes) {
        if (!chosen.count(shape.get())) {
            kept.push_back(std::move(shape));
            continue;
        }
        const DocxShapeData& d = shape->data;
        if (first) {
            minX = d.left;
            minY = d.top;
            maxX = double(d.left) + d.width;
            maxY = double(d.top) + d.height;
            g.anchorParagraph = d.anchorParagraph;
            first = false;
        } else {
            minX = std::min(minX, double(d.left));
            minY = std::min(minY, double(d.top));
            maxX = std::max(maxX, double(d.left) + d.width);
            maxY = std::max(maxY, double(d.top) + d.height);
        }
        group->children.push_back(std::move(shape));
        position = kept.size();
    }
    g.left = float(minX);
    g.top = float(minY);
    g.width = float(maxX - minX);
    g.height = float(maxY - minY);
    DocxShape* made = group.get();
    kept.insert(kept.begin() + std::ptrdiff_t(position), std::move(group));
    m_document.shapes = std::move(kept);
    selected = {made};
    return Result::success();
}

} // namespace ostrel
