#pragma once

// What every source reader shares: the error it stops with, the nodes it builds and the
// captions it makes up when the code has none.

#include "model/NestingLimits.h"

#include <pugixml.hpp>

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ostrel::import {

// A reader that cannot structure its input stops with the offset where the fault is; the entry
// point turns it into "LINE:COLUMN: message". It never leaves the import folder.
struct ReadError
{
    std::size_t offset;
    std::string message;
};

// Appends a node with `Mode`, `Caption`, `Source` and an empty `Comment`, in that order.
pugi::xml_node addNode(pugi::xml_node parent, const char* tag, int mode, std::string_view caption,
                       std::string_view source);
// Adds a line to the node's `Comment`.
void appendComment(pugi::xml_node node, std::string_view text);
void setCaption(pugi::xml_node node, std::string_view caption);

// The parts of the compound statements, created empty with the captions the editor gives them.
struct IfParts
{
    pugi::xml_node node, yes, no;
};
IfParts addIf(pugi::xml_node parent, std::string_view caption, std::string_view condition);
// FOR, WHILE or REPEAT with its body.
pugi::xml_node addLoop(pugi::xml_node parent, int mode, std::string_view caption, std::string_view source,
                       pugi::xml_node& body);

// A caption made from code: the text on one line (line breaks and runs of blanks become one
// blank), cut to 40 characters with "..." at the end when it is longer.
std::string captionFrom(std::string_view text);
// The caption of a CODE made from code: the caption of its first line, followed by "..." when it
// holds further statements on the lines below, so that the figure says it shows only a part.
std::string codeCaption(std::string_view source, bool severalStatements);
// The text as it stands when it has up to 40 characters, else its first 37 and "...".
std::string cutCaption(std::string text);
// A caption made from a comment or a docstring: its first line that holds more than the marks
// that open, close or continue it ("//", "/**", "*", "(*", "{", "#", triple quotes), without them.
std::string captionOfComment(std::string_view text);
// The text with blanks and line breaks trimmed off both ends.
std::string_view trimmed(std::string_view text);
// Lines after the first lose up to `column` leading blanks, so that a statement that started in
// column `column` keeps only its own relative indentation.
std::string dedent(std::string_view text, std::size_t column);
// True for the generator's closing markers: "end of IF [..]", "end of FOR [..]" and the others.
bool isEndMarker(std::string_view commentText);

inline bool oneOf(std::string_view w, std::initializer_list<std::string_view> words)
{
    for (std::string_view x : words) {
        if (w == x)
            return true;
    }
    return false;
}

inline bool isIdentChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           (unsigned char)c >= 0x80;
}
inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

} // namespace ostrel::import
