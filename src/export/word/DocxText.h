#pragma once

// Text and its format as the Word automation calls record them in a DocxDocument, and the small
// font and paragraph objects through which those calls reach the record.

#include "export/word/WordAutomation.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace ostrel {

// A property that was never set stays empty, so the file leaves it to Word's default.
struct DocxTextFormat
{
    std::optional<std::int32_t> color;
    std::optional<float> size;
    std::optional<QString> name;
    std::optional<std::int32_t> bold;
};

// Splits at CR LF, CR or LF; a final line break adds no empty paragraph, an empty text is one
// empty paragraph.
QStringList splitDocxParagraphs(const QString& text);

// The objects below hold no text of their own: each reaches the record it changes through the
// function it was made with, because the same kind of object serves the document body and the
// text of a shape.

class DocxFont : public WordFont
{
public:
    explicit DocxFont(std::function<DocxTextFormat&()> target) : m_target(std::move(target)) {}
    void setColor(std::int32_t color) override { m_target().color = color; }
    void setSize(float points) override { m_target().size = points; }
    void setName(const QString& name) override { m_target().name = name; }
    void setBold(std::int32_t bold) override { m_target().bold = bold; }

private:
    std::function<DocxTextFormat&()> m_target;
};

class DocxParagraphFormat : public WordParagraphFormat
{
public:
    explicit DocxParagraphFormat(std::function<void(std::int32_t)> apply) : m_apply(std::move(apply)) {}
    void setAlignment(std::int32_t alignment) override { m_apply(alignment); }

private:
    std::function<void(std::int32_t)> m_apply;
};

class DocxParagraph : public WordParagraph
{
public:
    explicit DocxParagraph(std::function<WordRange&()> range) : m_range(std::move(range)) {}
    WordRange& Range() override { return m_range(); }

private:
    std::function<WordRange&()> m_range;
};

class DocxParagraphs : public WordParagraphs
{
public:
    DocxParagraphs(std::function<WordParagraph&()> last, std::function<void(std::int32_t)> align)
        : m_last(std::move(last)), m_format(std::move(align))
    {
    }
    WordParagraph& Last() override { return m_last(); }
    WordParagraphFormat& Format() override { return m_format; }

private:
    std::function<WordParagraph&()> m_last;
    DocxParagraphFormat m_format;
};

} // namespace ostrel
