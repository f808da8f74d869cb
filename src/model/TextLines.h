#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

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

// The lines of a text, without their breaks; the text after the last break is a line too, so a
// text that ends with a break has an empty last line.
inline std::vector<std::string_view> textLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const std::size_t lineBreak = lineBreakAt(text, i)) {
            lines.push_back(text.substr(start, i - start));
            i += lineBreak - 1;
            start = i + 1;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace ostrel
