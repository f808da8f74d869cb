#pragma once

#include "codegen/Languages.h"
#include "codegen/TCodeGenOptions.h"
#include "model/Result.h"

#include <pugixml.hpp>

#include <string>

namespace ostrel {

class LineMap;

// Turns the whole tree into source text with the given generator unit, starting at the document
// element and setting its `Enabled` to "True" first. Lines end with CR LF, except in Python
// (LF; see PythonGenerator.h for its walk). When a template
// addresses a child that is missing, or a reached node's `Mode` is not an integer, the result is
// a failure naming the node and `out` is left empty.
// With a line map, it is filled with the node that wrote each line of `out`.
Result GenerateCode(pugi::xml_node documentElement, GeneratorUnit unit, const TCodeGenOptions& options,
                    std::string& out, LineMap* lineMap = nullptr);

} // namespace ostrel
