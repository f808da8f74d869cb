#pragma once

#include <pugixml.hpp>

namespace ostrel {

// The repair pass run on every opened document, called with `Root`: fills in missing `Caption`,
// `Source` and `Comment`, and infers a missing `Mode` from the parent and the children.
void RepairNode(pugi::xml_node element);

} // namespace ostrel
