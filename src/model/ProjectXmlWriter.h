#pragma once

#include <QByteArray>
#include <pugixml.hpp>

namespace ostrel {

// Deeper elements are indented like this one; whitespace between elements means nothing, and
// indenting every level would make the file of a deeply nested project grow with the square of
// its depth.
inline constexpr int MaxIndentLevels = 32;

// The project file text of a document: the XML declaration (version 1.0, UTF-8), then the
// document element with its elements and attributes, two spaces of indent per level up to
// `MaxIndentLevels`, one element per line. Reserved characters and line breaks in attribute
// values are escaped, so every value reads back exactly, except for what an XML 1.0 file cannot
// hold at all (control characters other than tab and line breaks, U+FFFE, U+FFFF and bytes that
// are no UTF-8), which is left out. Walks without recursion.
QByteArray writeProjectXml(const pugi::xml_document& document);

} // namespace ostrel
