#pragma once

#include <pugixml.hpp>

#include <string_view>

namespace ostrel::import {

enum class CFlavour
{
    Java,
    Cpp,
    CSharp,
    JavaScript
};

// Reads C-family code (LF line breaks) below `root`, which the caller has made. Returns true when
// the code is Ostrel's own and named the Root's caption, which is then set. Throws ReadError.
bool readCFamily(std::string_view text, CFlavour flavour, pugi::xml_node root);

} // namespace ostrel::import
