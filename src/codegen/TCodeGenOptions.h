#pragma once

#include <cstdint>

namespace ostrel {

// The options of one generation run, filled from the settings right before it.
struct TCodeGenOptions
{
    bool AddCaption = true;
    bool AddComment = true;
    // Spaces per nesting level; 0 or more than 12 means 5.
    std::uint8_t Indent = 5;
};

} // namespace ostrel
