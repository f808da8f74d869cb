#pragma once

#include "codegen/LineMap.h"

#include <QStringList>

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace ostrel {

// Where the JavaScript runner puts its step calls, worked out from the line map and the tree:
// for each node of the map, the line that gets the call (0: none), whether the call also looks
// for a pause asked from outside (the first node of a loop body or a function body, so that a
// busy loop or a deep recursion can be paused), and the variables it reads, which are the names
// declared before that line in the node's function, the functions around it and the program.
struct JavaScriptPlan
{
    std::vector<int> stepLines;
    std::vector<bool> checksPause;
    std::vector<QStringList> names;
};

JavaScriptPlan planJavaScript(const std::string& code, const LineMap& map, pugi::xml_node root);

} // namespace ostrel
