#include "export/word/DocxShape.h"

namespace ostrel {

DocxShapeTextRange::DocxShapeTextRange(DocxShapeData& d)
    : m_data(d), m_font([&d]() -> DocxTextFormat& { return d.font; }),
      m_last([this]() -> WordRange& { return *this; }),
      m_paragraphs([this]() -> WordParagraph& { return m_last; }, [&d](std::int32_t a) { d.alignment = a; })
{
}

} // namespace ostrel
