/*
 * Turns a settings colour value into the 0x00BBGGRR layout and a QColor. A value whose top byte is
 * 0x80 uses its low byte as an index into the default system colours; any other value keeps its
 * low three bytes.
 */
#include "chart/ChartColors.h"

#include <array>

namespace ostrel {

namespace {

// Windows' default system colours by index (COLOR_SCROLLBAR ... COLOR_MENUBAR), as 0xRRGGBB.
constexpr std::array<std::uint32_t, 31> kSystemColours{
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

} // namespace

std::uint32_t resolvedColorValue(std::int32_t value)
{
    const std::uint32_t v = std::uint32_t(value);
    if ((v & 0xFF000000u) == 0x80000000u) {
        const std::uint32_t index = v & 0xFFu;
        const std::uint32_t rgb = index < kSystemColours.size() ? kSystemColours[index] : 0;
        // The table holds 0xRRGGBB, so red and blue swap places; an index past the table gives
        // black.
        return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    }
    return v & 0x00FFFFFFu;
}

QColor chartColor(std::int32_t value)
{
    const std::uint32_t bgr = resolvedColorValue(value);
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace ostrel
