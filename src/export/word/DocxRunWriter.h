#pragma once

// Text runs of the WordprocessingML body and of text boxes: the run format (font, bold, colour,
// size) and the text itself.

#include "export/word/DocxText.h"

#include <QString>

#include <pugixml.hpp>

#include <cstdint>

namespace ostrel::docx {

// The w:jc value of a Word paragraph alignment; an unknown one is left alignment.
const char* alignmentValue(std::int32_t alignment);

// Writes the properties `format` sets into `rPr`, the font size multiplied by `fontScale`.
void writeRunFormat(pugi::xml_node rPr, const DocxTextFormat& format, double fontScale);

// Appends one run holding `text` (nothing for an empty text); tabs become w:tab.
void writeTextRun(pugi::xml_node paragraph, const QString& text, const DocxTextFormat& format,
                  double fontScale);

} // namespace ostrel::docx
