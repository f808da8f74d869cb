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
// values are escaped, so every value reads back exactly. Walks without recursion.
QByteArray writeProjectXml(const pugi::xml_document& document);

} // namespace ostrel
