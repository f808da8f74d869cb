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

// The objects of a shape's text frame, line and fill in one: the frame, its text range (which is
// also the range of its last and only paragraph), the range's font, paragraphs, paragraph and
// paragraph format, the line format and the fill format. Each setter records into the shape.
class DocxShapeLineFormat : public WordLineFormat
{
public:
    void setVisible(std::int32_t visible) override;
};

class DocxShapeFillFormat : public WordFillFormat
{
public:
    void setVisible(std::int32_t visible) override;
    void setTransparency(float transparency) override;
};

class DocxShapeText final : public WordTextFrame,
                            public WordRange,
                            public WordFont,
                            public WordParagraphs,
                            public WordParagraph,
                            public WordParagraphFormat,
                            public DocxShapeLineFormat,
                            public DocxShapeFillFormat
{
public:
    explicit DocxShapeText(DocxShape& shape) : m_shape(shape) {}
    DocxShapeText(const DocxShapeText&) = delete;
    DocxShapeText& operator=(const DocxShapeText&) = delete;

    // WordTextFrame
    WordRange& TextRange() override { return *this; }
    void setMarginLeft(float points) override;
    void setMarginTop(float points) override;
    void setMarginRight(float points) override;
    void setMarginBottom(float points) override;
    // WordRange
    WordFont& Font() override { return *this; }
    void setText(const QString& text) override;
    WordParagraphs& Paragraphs() override { return *this; }
    // WordFont
    void setColor(std::int32_t color) override;
    void setSize(float points) override;
    void setName(const QString& name) override;
    void setBold(std::int32_t bold) override;
    // WordParagraphs
    WordParagraph& Last() override { return *this; }
    WordParagraphFormat& Format() override { return *this; }
    // WordParagraph
    WordRange& Range() override { return *this; }
    // WordParagraphFormat
    void setAlignment(std::int32_t alignment) override;

private:
    friend class DocxShape;
    friend class DocxShapeLineFormat;
    friend class DocxShapeFillFormat;
    template <typename Change> void changeStyle(Change change);

    DocxShape& m_shape;
    QString m_text;
    std::uint32_t m_style = 0;
    float m_transparency = 0;
};

// Records that stay where they are made: blocks of a fixed number of them, never moved.
template <typename T> class DocxRecordPool
{
public:
    static constexpr std::size_t BlockSize = 1024;

    DocxRecordPool() = default;
    DocxRecordPool(const DocxRecordPool&) = delete;
    DocxRecordPool& operator=(const DocxRecordPool&) = delete;
    ~DocxRecordPool()
    {
        for (std::size_t i = m_size; i > 0; --i)
            (*this)[i - 1].~T();
    }

    template <typename... Args> T& emplace(Args&&... args)
    {
        if (m_size == m_blocks.size() * BlockSize)
            m_blocks.emplace_back(std::allocator<T>().allocate(BlockSize));
        T* made = new (m_blocks.back().get() + m_size % BlockSize) T(std::forward<Args>(args)...);
        ++m_size;
        return *made;
    }
    T& operator[](std::size_t i) { return m_blocks[i / BlockSize].get()[i % BlockSize]; }
    const T& operator[](std::size_t i) const { return m_blocks[i / BlockSize].get()[i % BlockSize]; }
    std::size_t size() const { return m_size; }

private:
    struct Release
    {
        void operator()(T* block) const { std::allocator<T>().deallocate(block, BlockSize); }
    };
    std::vector<std::unique_ptr<T, Release>> m_blocks;
    std::size_t m_size = 0;
};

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
