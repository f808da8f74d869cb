#pragma once

// The shapes of a DocxDocument: what the automation calls set on each, and the text frame, line
// and fill objects through which they set it.
//
// A chart has hundreds of thousands of shapes, two thirds of them lines without text, so a shape
// is a small fixed record (48 bytes) kept with the others in its document's DocxShapeStore:
// - an auto shape keeps its type and bounds; a polyline keeps its points, inline when there are
//   at most two (a chart's lines), in the store otherwise, and works its bounds out from them; a
//   group keeps its bounds and the number of its member list in the store;
// - the text format, inner margins and alignment are a DocxTextStyle that shapes share: the store
//   keeps each style once, a shape's text frame the number of its own;
// - the objects that TextFrame(), Line() and Fill() hand out are one DocxShapeText per shape,
//   made when first asked for (most lines never ask), holding the text and the fill's
//   transparency too.
// Every record stays where it was made until the document goes, as Word's objects stay valid
// while the document is open.

#include "export/word/DocxText.h"
#include "export/word/WordAutomation.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ostrel {

class DocxShapeStore;

// The text format, inner margins and alignment of a shape's text.
struct DocxTextStyle
{
    DocxTextFormat font;
    // Word's default inner margins of a new shape: 7.2 pt left and right, 3.6 pt top and bottom.
    float margins[4] = {7.2f, 3.6f, 7.2f, 3.6f};
    std::optional<std::int32_t> alignment;
};

// Position and size in points.
struct DocxBounds
{
    float left, top, width, height;
};

class DocxShapeText;

class DocxShape final : public WordShape
{
public:
    enum class Kind : std::uint8_t
    {
        AutoShape,
        Polyline,
        Group
    };

    DocxShape(const DocxShape&) = delete;
    DocxShape& operator=(const DocxShape&) = delete;

    WordTextFrame& TextFrame() override;
    WordLineFormat& Line() override;
    WordFillFormat& Fill() override;
    float Left() const override { return bounds().left; }
    float Top() const override { return bounds().top; }
    float Width() const override { return bounds().width; }
    float Height() const override { return bounds().height; }

    // What the package writer reads.
    Kind kind() const;
    std::int32_t autoShapeType() const { return m_storage == Storage::Auto ? m_auto.type : 0; }
    // A polyline's bounds are those of its points (all 0 without points).
    DocxBounds bounds() const;
    int anchorParagraph() const { return m_anchorParagraph; }
    std::size_t pointCount() const;
    std::array<float, 2> point(std::size_t i) const;
    // More than two points, the last one the first.
    bool closed() const;
    bool lineVisible() const { return m_flags & LineVisible; }
    bool fillVisible() const { return m_flags & FillVisible; }
    float transparency() const;
    // Null until the text is set.
    const QString* text() const;
    const DocxTextStyle& textStyle() const;
    // A group's members in z-order; none for other shapes.
    const std::vector<DocxShape*>& children() const;

    // Whether the shape is in its document's selection (only top-level shapes are).
    bool selected() const { return m_flags & Selected; }
    void setSelected(bool selected) { setFlag(Selected, selected); }

private:
    friend class DocxShapeStore;
    friend class DocxShapeText;
    friend class DocxShapeLineFormat;
    friend class DocxShapeFillFormat;

    enum class Storage : std::uint8_t
    {
        Auto,
        InlinePoints, // up to two points in m_inline
        StoredPoints, // m_stored.count points from m_stored.first in the store
        Group
    };
    enum Flag : std::uint8_t
    {
        LineVisible = 1,
        FillVisible = 2,
        Selected = 4,
        HasText = 8,
    };

    template <typename> friend class DocxRecordPool;

    struct AutoShapeData
    {
        std::int32_t type;
        DocxBounds box;
    };
    struct InlinePointData
    {
        std::array<float, 2> points[2];
    };
    struct StoredPointData
    {
        std::uint32_t first, count;
    };
    struct GroupData
    {
        std::uint32_t members;
        DocxBounds box;
    };

    DocxShape(DocxShapeStore& store, Storage storage, int anchorParagraph);
    void setFlag(Flag flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    DocxShapeText& extra();
    const DocxShapeText* extraIfMade() const;

    DocxShapeStore* m_store;
    union {
        AutoShapeData m_auto;
        InlinePointData m_inline;
        StoredPointData m_stored;
        GroupData m_group;
    };
    std::int32_t m_anchorParagraph;
    Storage m_storage;
    std::uint8_t m_inlineCount = 0;
    std::uint8_t m_flags = LineVisible | FillVisible;
    std::uint32_t m_extra = 0; // 1 + the number of the shape's DocxShapeText, 0 for none
};

} // namespace ostrel
