#pragma once

#include <QColor>

#include <cstdint>

namespace ostrel {

// The colour of a settings value in the Windows layout 0x00BBGGRR, fully opaque. System colour
// codes (0x80000000 plus the index of a system colour) resolve to the usual Windows defaults.
QColor chartColor(std::int32_t value);

// The colour value in the Windows layout (0x00BBGGRR), with system colour codes resolved.
std::uint32_t resolvedColorValue(std::int32_t value);

} // namespace ostrel
