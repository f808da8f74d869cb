/*
 * Converts points to whole EMU and whole numbers to text: emu(0.75) is 9525.
 */
#include "export/word/DocxXml.h"

#include <cmath>

namespace ostrel::docx {

namespace {

constexpr double EmuPerPoint = 12700.0;

} // namespace

long long emu(double points)
{
    return std::llround(points * EmuPerPoint);
}

std::string num(long long value)
{
    return std::to_string(value);
}

} // namespace ostrel::docx
