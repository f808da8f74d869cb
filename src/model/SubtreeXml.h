#pragma once

#include <pugixml.hpp>

#include <string>

namespace ostrel {

// One element with everything below it as XML text: tags, attributes in their order and values
// exactly (line breaks and tabs included) survive the round trip through insertSubtreeXml.
std::string subtreeXml(pugi::xml_node element);

// Inserts the element that `xml` holds as the child of `parent` at `index` (the children from
// there move one place back; an index at or past the end appends) and returns it; an empty node
// when the text holds no element.
pugi::xml_node insertSubtreeXml(pugi::xml_node parent, int index, const std::string& xml);
// The two halves of insertSubtreeXml: reading the text into `scratch` (an empty node when it
// holds no element), and inserting a copy of an element at `index` of `parent`.
pugi::xml_node parseSubtreeXml(const std::string& xml, pugi::xml_document& scratch);
pugi::xml_node insertSubtreeCopy(pugi::xml_node parent, int index, pugi::xml_node source);

} // namespace ostrel
