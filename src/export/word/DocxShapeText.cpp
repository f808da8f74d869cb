/*
 * Records the text, text format, line and fill calls made on one shape. The margin, font and
 * alignment setters keep no values of their own: each goes through changeStyle, which edits a copy
 * of the style the shape's store holds under m_style and keeps the number the store gives back.
 * Text and transparency are kept here, and the line and fill visibility go straight to the shape
 * as flags.
 */
#include "export/word/DocxShapeText.h"

#include "export/word/DocxShapeStore.h"

namespace ostrel {

template <typename Change> void DocxShapeText::changeStyle(Change change)
{
    // Works on a copy: the style stored under the old number is not edited here, and m_style takes
    // the number the store returns for the changed copy.
    DocxTextStyle style = m_shape.m_store->style(m_style);
    change(style);
    m_style = m_shape.m_store->styleNumber(style);
}

void DocxShapeText::setMarginLeft(float points)
{
    changeStyle([points](DocxTextStyle& s) { s.margins[0] = points; });
}

void DocxShapeText::setMarginTop(float points)
{
    changeStyle([points](DocxTextStyle& s) { s.margins[1] = points; });
}

void DocxShapeText::setMarginRight(float points)
{
    changeStyle([points](DocxTextStyle& s) { s.margins[2] = points; });
}

void DocxShapeText::setMarginBottom(float points)
{
    changeStyle([points](DocxTextStyle& s) { s.margins[3] = points; });
}

void DocxShapeText::setText(const QString& text)
{
    m_text = text;
    // Any text, even an empty one, marks the shape with HasText.
    m_shape.setFlag(DocxShape::HasText, true);
}

void DocxShapeText::setColor(std::int32_t color)
{
    changeStyle([color](DocxTextStyle& s) { s.font.color = color; });
}

void DocxShapeText::setSize(float points)
{
    changeStyle([points](DocxTextStyle& s) { s.font.size = points; });
}

void DocxShapeText::setName(const QString& name)
{
    changeStyle([&name](DocxTextStyle& s) { s.font.name = name; });
}

void DocxShapeText::setBold(std::int32_t bold)
{
    changeStyle([bold](DocxTextStyle& s) { s.font.bold = bold; });
}

void DocxShapeText::setAlignment(std::int32_t alignment)
{
    changeStyle([alignment](DocxTextStyle& s) { s.alignment = alignment; });
}

void DocxShapeLineFormat::setVisible(std::int32_t visible)
{
    // The line and fill formats are bases of DocxShapeText, so this cast reaches the shape text
    // object they are part of.
    static_cast<DocxShapeText&>(*this).m_shape.setFlag(DocxShape::LineVisible, visible != 0);
}

void DocxShapeFillFormat::setVisible(std::int32_t visible)
{
    static_cast<DocxShapeText&>(*this).m_shape.setFlag(DocxShape::FillVisible, visible != 0);
}

void DocxShapeFillFormat::setTransparency(float transparency)
{
    static_cast<DocxShapeText&>(*this).m_transparency = transparency;
}

} // namespace ostrel
