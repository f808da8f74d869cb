#pragma once

#include "export/ExportFormat.h"

namespace ostrel {

// The chart picture as shown (selection frame included), nothing redrawn: as a Windows bitmap
// and as PNG. Both write the whole file or nothing.
Result writeBmpExport(const ExportInput& input, const QString& path);
Result writePngExport(const ExportInput& input, const QString& path);

// The same files in memory.
Result renderBmpExport(const ExportInput& input, QByteArray& bytes);
Result renderPngExport(const ExportInput& input, QByteArray& bytes);

} // namespace ostrel
