/*
 * Ranges over a DocxDocument's body: index -1 is the whole body, and any other index is one
 * paragraph, clamped into the body on every use. The font and paragraphs objects get lambdas that
 * look up their target at each call, so they follow changes to the body.
 */
#include "export/word/DocxBodyRange.h"

#include "export/word/DocxDocument.h"

#include <algorithm>

namespace ostrel {

DocxBodyRange::DocxBodyRange(DocxDocument& document, int index)
    : m_document(document), m_index(index), m_font([this]() -> DocxTextFormat& {
          // The whole body's font is the document's defaults.
          return m_index < 0 ? m_document.defaults : m_document.body[std::size_t(this->index())].font;
      }),
      m_paragraphs(
          [this]() -> WordParagraph& {
              return m_document.paragraph(m_index < 0 ? int(m_document.body.size()) - 1 : this->index());
          },
          [this](std::int32_t a) {
              // Alignment set on the whole body goes to every paragraph.
              if (m_index < 0) {
                  for (DocxBodyParagraph& p : m_document.body)
                      p.alignment = a;
              } else {
                  m_document.body[std::size_t(this->index())].alignment = a;
              }
          })
{
}

// A paragraph range whose paragraph went away (the body's text was replaced) stands for the
// last paragraph.
int DocxBodyRange::index() const
{
    // With three paragraphs, index 5 gives 2.
    return std::clamp(m_index, 0, int(m_document.body.size()) - 1);
}

void DocxBodyRange::setText(const QString& text)
{
    const QStringList lines = splitDocxParagraphs(text);
    if (m_index < 0) {
        m_document.body.clear();
        for (const QString& line : lines)
            m_document.body.push_back({line, {}, {}});
        return;
    }
    const int at = index();
    // The paragraph is copied before the erase, which would invalidate a reference. Each new line
    // takes this paragraph's font and alignment, and later paragraphs shift down.
    const DocxBodyParagraph model = m_document.body[std::size_t(at)];
    m_document.body.erase(m_document.body.begin() + at);
    for (int i = 0; i < lines.size(); ++i)
        m_document.body.insert(m_document.body.begin() + at + i, {lines[i], model.font, model.alignment});
}

} // namespace ostrel
