#pragma once

// The text of a DrawingML shape: its text box content and the body properties that place the
// text inside the shape.

#include "export/word/DocxShape.h"

#include <pugixml.hpp>

namespace ostrel::docx {

// Appends the shape's wps:txbx (if it has text) and its wps:bodyPr to `wsp`. `scale` is the
// drawing's scale: font sizes and inner margins shrink with it.
void writeTextBox(pugi::xml_node wsp, const DocxShapeData& d, double scale);

} // namespace ostrel::docx
