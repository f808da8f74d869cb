#pragma once

// The text of a DrawingML shape: its text box content and the body properties that place the
// text inside the shape.

#include "export/XmlStreamWriter.h"
#include "export/word/DocxShapeStore.h"

namespace ostrel::docx {

// Writes the shape's wps:txbx (if it has text) and its wps:bodyPr inside the open wps:wsp. `scale` is the
// drawing's scale: font sizes and inner margins shrink with it.
void writeTextBox(XmlStreamWriter& out, const DocxShape& shape, double scale);

} // namespace ostrel::docx
