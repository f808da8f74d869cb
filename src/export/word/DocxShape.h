#pragma once

// One shape of a DocxDocument: what the automation calls set on it, and the text frame, line
// and fill objects through which they set it.

#include "export/word/DocxText.h"
#include "export/word/WordAutomation.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

struct DocxShapeData
{
    enum class Kind
    {
        AutoShape,
        Polyline,
        Group
    };
    Kind kind = Kind::AutoShape;
    std::int32_t autoShapeType = 0;
    float left = 0, top = 0, width = 0, height = 0;
    int anchorParagraph = 0;
    WordPointArray points; // polylines
    DocxTextFormat font;
    std::optional<QString> text;
    // Word's default inner margins of a new shape: 7.2 pt left and right, 3.6 pt top and bottom.
    float margins[4] = {7.2f, 3.6f, 7.2f, 3.6f};
    std::optional<std::int32_t> alignment;
    bool lineVisible = true;
    bool fillVisible = true;
    float transparency = 0;
};

class DocxShapeTextRange : public WordRange
{
public:
    // A text frame here holds one block of text in one format, so the range of its last
    // paragraph is the frame's whole range.
    explicit DocxShapeTextRange(DocxShapeData& d);
    WordFont& Font() override { return m_font; }
    void setText(const QString& text) override { m_data.text = text; }
    WordParagraphs& Paragraphs() override { return m_paragraphs; }

private:
    DocxShapeData& m_data;
    DocxFont m_font;
    DocxParagraph m_last;
    DocxParagraphs m_paragraphs;
};

class DocxTextFrame : public WordTextFrame
{
public:
    explicit DocxTextFrame(DocxShapeData& d) : m_data(d), m_range(d) {}
    WordRange& TextRange() override { return m_range; }
    void setMarginLeft(float points) override { m_data.margins[0] = points; }
    void setMarginTop(float points) override { m_data.margins[1] = points; }
    void setMarginRight(float points) override { m_data.margins[2] = points; }
    void setMarginBottom(float points) override { m_data.margins[3] = points; }

private:
    DocxShapeData& m_data;
    DocxShapeTextRange m_range;
};

class DocxLineFormat : public WordLineFormat
{
public:
    explicit DocxLineFormat(DocxShapeData& d) : m_data(d) {}
    void setVisible(std::int32_t visible) override { m_data.lineVisible = visible != 0; }

private:
    DocxShapeData& m_data;
};

class DocxFillFormat : public WordFillFormat
{
public:
    explicit DocxFillFormat(DocxShapeData& d) : m_data(d) {}
    void setVisible(std::int32_t visible) override { m_data.fillVisible = visible != 0; }
    void setTransparency(float transparency) override { m_data.transparency = transparency; }

private:
    DocxShapeData& m_data;
};

// The sub-objects refer to `data`, so a shape is neither copied nor moved: it lives behind a
// unique_ptr for as long as its document. The text frame is made when first asked for: most of
// a chart's shapes are lines without text, and a chart has hundreds of thousands of shapes.
class DocxShape : public WordShape
{
public:
    DocxShape() : m_line(data), m_fill(data) {}
    DocxShape(const DocxShape&) = delete;
    DocxShape& operator=(const DocxShape&) = delete;

    WordTextFrame& TextFrame() override
    {
        if (!m_frame)
            m_frame = std::make_unique<DocxTextFrame>(data);
        return *m_frame;
    }
    WordLineFormat& Line() override { return m_line; }
    WordFillFormat& Fill() override { return m_fill; }
    float Left() const override { return data.left; }
    float Top() const override { return data.top; }
    float Width() const override { return data.width; }
    float Height() const override { return data.height; }

    DocxShapeData data;
    std::vector<std::unique_ptr<DocxShape>> children; // the members of a group, in z-order

private:
    std::unique_ptr<DocxTextFrame> m_frame;
    DocxLineFormat m_line;
    DocxFillFormat m_fill;
};

} // namespace ostrel
