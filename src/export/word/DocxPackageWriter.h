#pragma once

// Writes a DocxDocument as a .docx package (Office Open XML): the document part with its text
// and drawings, the styles part with the document's default font, content types and
// relationships.

#include "export/ZipWriter.h"
#include "model/Result.h"

#include <QString>

namespace ostrel {

class DocxDocument;

void writeDocxParts(ZipWriter& package, const DocxDocument& document);
Result writeDocxPackage(const DocxDocument& document, const QString& fileName);
// The same package in memory; `name` names it in messages.
Result docxPackageBytes(const DocxDocument& document, QByteArray& bytes, const QString& name);

} // namespace ostrel
