#pragma once

#include <cstddef>
#include <string_view>

namespace ostrel {

// Texts from a project file break their lines with CR LF, a lone CR or a lone LF, all three
// alike, wherever they are read: captions, code, chart texts. This is the one place that says so.
// The length of the line break that starts at `i`: 2 for CR LF, 1 for a lone CR or LF, 0 where no
// line break starts.
template <typename Char> constexpr std::size_t lineBreakAt(std::basic_string_view<Char> text, std::size_t i)
{
    if (text[i] == Char('\n'))
        return 1;
    if (text[i] != Char('\r'))
        return 0;
    return i + 1 < text.size() && text[i + 1] == Char('\n') ? 2 : 1;
}

} // namespace ostrel
