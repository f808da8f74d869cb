#include "export/word/DocxSelection.h"

#include "export/word/DocxDocument.h"

#include <algorithm>

namespace ostrel {

// The selected shapes become the members of one new shape, placed in the z-order where the
// topmost member was; its bounds are the members' bounds.
Result DocxSelection::Group()
{
    std::vector<DocxShape*>& shapes = m_document.shapes;
    const auto selected = std::size_t(
        std::count_if(shapes.begin(), shapes.end(), [](const DocxShape* s) { return s->selected(); }));
    if (selected < 2)
        return Result::failure(QStringLiteral("Grouping needs at least two selected shapes."));
    // One pass: members move into the group, the rest stay in order, and the group takes the
    // place of its topmost member. When every shape is a member (a chart's case), the list itself
    // becomes the group's.
    std::vector<DocxShape*> members;
    std::size_t position = 0;
    if (selected == shapes.size()) {
        members.swap(shapes);
    } else {
        members.reserve(selected);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (!shapes[i]->selected()) {
                shapes[kept++] = shapes[i];
                continue;
            }
            members.push_back(shapes[i]);
            position = kept;
        }
        shapes.resize(kept);
    }
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (DocxShape* member : members) {
        member->setSelected(false);
        const DocxBounds d = member->bounds();
        if (first) {
            minX = d.left;
            minY = d.top;
            maxX = double(d.left) + d.width;
            maxY = double(d.top) + d.height;
            first = false;
        } else {
            minX = std::min(minX, double(d.left));
            minY = std::min(minY, double(d.top));
            maxX = std::max(maxX, double(d.left) + d.width);
            maxY = std::max(maxY, double(d.top) + d.height);
        }
    }
    const int anchor = members.front()->anchorParagraph();
    DocxShape& group = m_document.store.addGroup(
        std::move(members), {float(minX), float(minY), float(maxX - minX), float(maxY - minY)}, anchor);
    shapes.insert(shapes.begin() + std::ptrdiff_t(position), &group);
    shapes.shrink_to_fit();
    group.setSelected(true);
    return Result::success();
}

} // namespace ostrel
