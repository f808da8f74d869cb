#pragma once

#include "export/XmlStreamWriter.h"

#include <string>
#include <string_view>

namespace ostrel::vsdx {

class VsdxShape;

// Line weight of every figure: 0.01 inch, Visio's thin line.
inline constexpr double LineWeight = 0.01;
// Characters of shapes whose size nobody set: 12 points.
inline constexpr double DefaultCharacterSize = 12.0 / 72;

// Numbers as cell values: fixed notation, at most 12 decimals (a trillionth of an inch), so that
// every reader takes them without exponents.
std::string number(double v);

// One cell of a shape sheet, with its unit and the formula that keeps its value.
void cell(XmlStreamWriter& out, const char* name, std::string_view value, const char* unit = nullptr,
          std::string_view formula = {});
void cell(XmlStreamWriter& out, const char* name, double value, const char* unit = nullptr,
          std::string_view formula = {});

// A section with one row of cells, such as the character or paragraph properties.
void startRowSection(XmlStreamWriter& out, const char* section);
void endRowSection(XmlStreamWriter& out);

// The shape with its cells, geometry, text and, for a group, its members. Top-level shapes move
// by (dx, dy) into the page's coordinates; members keep theirs, relative to their group.
void writeShape(XmlStreamWriter& out, const VsdxShape& s, double dx, double dy);

} // namespace ostrel::vsdx
