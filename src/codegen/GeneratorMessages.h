#pragma once

#include <QString>

#include <pugixml.hpp>

namespace ostrel {

// How a generator names a node in its error messages: tag, caption and path of child indexes.
QString describeNode(pugi::xml_node node);
QString missingChildMessage(pugi::xml_node node, int index);
QString modeNotIntegerMessage(pugi::xml_node node);

} // namespace ostrel
