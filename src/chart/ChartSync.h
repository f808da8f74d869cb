#pragma once

#include <pugixml.hpp>

namespace ostrel {

// The document side of the refresh as it stands right after a file is opened, when the whole
// tree is expanded: every element of the subtree gets `Expanded` ("True" when it has children,
// "False" for a leaf) and loses the chart attributes `X`, `Y`, `E`, `W` and `H` of the last
// layout. The window does the same from its tree items' own expanded states.
void SyncSubtreeExpandedAll(pugi::xml_node element);

} // namespace ostrel
