#pragma once

#include <pugixml.hpp>

#include <string_view>

namespace ostrel::import {

// Reads Python code (LF line breaks) below `root`, which the caller has made. Returns true when the
// code is Ostrel's own and named the Root's caption, which is then set. Throws ReadError.
bool readPython(std::string_view text, pugi::xml_node root);

} // namespace ostrel::import
