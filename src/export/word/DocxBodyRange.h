#pragma once

// The body of a DocxDocument is a list of paragraphs of text; its ranges are the whole body or
// one paragraph, and the paragraphs are also where the shapes are anchored.

#include "export/word/DocxText.h"
#include "export/word/WordAutomation.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ostrel {

class DocxDocument;

struct DocxBodyParagraph
{
    QString text;
    DocxTextFormat font;
    std::optional<std::int32_t> alignment;
};

// A range over the whole body (index -1) or over one paragraph.
class DocxBodyRange : public WordRange
{
public:
    DocxBodyRange(DocxDocument& document, int index);
    WordFont& Font() override { return m_font; }
    void setText(const QString& text) override;
    WordParagraphs& Paragraphs() override { return m_paragraphs; }
    int index() const;

private:
    DocxDocument& m_document;
    int m_index;
    DocxFont m_font;
    DocxParagraphs m_paragraphs;
};

} // namespace ostrel
