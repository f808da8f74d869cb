#pragma once

#include "model/Result.h"

#include <QString>

namespace ostrel::vsdx {

class VsdxMasters;
class VsdxPage;

// Writes the page, with the masters its shapes are instances of, as a .vsdx package at path.
// The page is sized to hold every shape with a margin all round.
Result writeVsdxPackage(const QString& path, const VsdxPage& page, const VsdxMasters& masters);

} // namespace ostrel::vsdx
