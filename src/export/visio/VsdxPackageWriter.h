#pragma once

#include "export/ZipPackage.h"
#include "model/Result.h"

#include <QString>

namespace ostrel::vsdx {

class VsdxMasters;
class VsdxPage;

// The page, with the masters its shapes are instances of, as a .vsdx package. The page is sized
// to hold every shape with a margin all round.
ZipPackage vsdxPackage(const VsdxPage& page, const VsdxMasters& masters);
// Writes that package at path.
Result writeVsdxPackage(const QString& path, const VsdxPage& page, const VsdxMasters& masters);

} // namespace ostrel::vsdx
