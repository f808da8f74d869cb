#pragma once

// Text runs of the WordprocessingML body and of text boxes: the run format (font, bold, colour,
// size) and the text itself.

#include "export/XmlStreamWriter.h"
#include "export/word/DocxText.h"

#include <QString>

#include <cstdint>

namespace ostrel::docx {

// The w:jc value of a Word paragraph alignment; an unknown one is left alignment.
const char* alignmentValue(std::int32_t alignment);

// Writes the element `rPr` ("w:rPr") with the properties `format` sets, the font size multiplied
// by `fontScale`.
void writeRunFormat(XmlStreamWriter& out, const DocxTextFormat& format, double fontScale);

// Writes, inside the open paragraph, one run holding `text` (nothing for an empty text); tabs
// become w:tab.
void writeTextRun(XmlStreamWriter& out, const QString& text, const DocxTextFormat& format, double fontScale);

} // namespace ostrel::docx
