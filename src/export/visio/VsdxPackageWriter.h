#pragma once

#include "export/ZipWriter.h"
#include "model/Result.h"

#include <QString>

namespace ostrel::vsdx {

class VsdxMasters;
class VsdxPage;

// The page, with the masters its shapes are instances of, as the parts of a .vsdx package. The
// page is sized to hold every shape with a margin all round.
void writeVsdxParts(ZipWriter& package, const VsdxPage& page, const VsdxMasters& masters);
// Writes that package at path.
Result writeVsdxPackage(const QString& path, const VsdxPage& page, const VsdxMasters& masters);
// The same package in memory; `name` names it in messages.
Result vsdxPackageBytes(QByteArray& bytes, const QString& name, const VsdxPage& page,
                        const VsdxMasters& masters);

} // namespace ostrel::vsdx
