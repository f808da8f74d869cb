#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// One change of the document's structure or of one attribute, addressed by paths of child
// indexes from `Root` (element handles die with their elements), with what it needs to be
// applied again or taken back.
struct EditStep
{
    enum class Kind
    {
        Insert,
        Remove,
        Move,
        SetAttribute
    };
    Kind kind = Kind::Insert;
    // Insert and Remove: where the element stands (or will stand); SetAttribute: the element.
    // Move: where the element stands before the move.
    std::vector<int> path;
    // Insert and Remove: the element with everything below it.
    std::string xml;
    // SetAttribute: the name, and the values before and after (none: the attribute is absent).
    std::string name;
    std::optional<std::string> before;
    std::optional<std::string> after;
    // Move: the new parent's path and the row before which the element goes, both as they stand
    // before the move; and the same three for taking the move back, as they stand after it.
    std::vector<int> toParent;
    int toRow = 0;
    std::vector<int> movedPath;
    std::vector<int> backParent;
    int backRow = 0;
};

} // namespace ostrel
