#pragma once

#include "export/word/DocxShape.h"
#include "export/word/WordAutomation.h"

#include <QString>

#include <cstdint>

namespace ostrel {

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

} // namespace ostrel
