#pragma once

// What every part of the .docx package writer shares: the XML namespaces and the units.

#include <string>

namespace ostrel::docx {

inline constexpr const char* NsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* NsWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* NsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* NsWps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
inline constexpr const char* NsWpg = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
inline constexpr const char* NsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Points to EMU (12700 per point), rounded to whole EMU.
long long emu(double points);

// A whole number as attribute or element text.
std::string num(long long value);

} // namespace ostrel::docx
