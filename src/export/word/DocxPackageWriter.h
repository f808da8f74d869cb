#pragma once

// Writes a DocxDocument as a .docx package (Office Open XML): the document part with its text
// and drawings, the styles part with the document's default font, content types and
// relationships.

#include "export/ZipPackage.h"
#include "model/Result.h"

#include <QString>

namespace ostrel {

class DocxDocument;

ZipPackage docxPackage(const DocxDocument& document);
Result writeDocxPackage(const DocxDocument& document, const QString& fileName);

} // namespace ostrel
