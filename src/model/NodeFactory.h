#pragma once

#include <pugixml.hpp>

#include <string>

namespace ostrel {

// The statements the insertion commands create, each complete with the parts it needs.
enum class NewStatement
{
    Function,
    Code,
    If,
    For,
    While,
    Repeat,
    Switch,
    Case,
    Try,
    Set,
    Break,
    Continue,
    Exit
};

// Appends a new statement of that kind, with its fixed parts (branches, body, default part,
// EXCEPT part), as the last child of `parent`, and returns it. Every created element carries, in
// this order, `Mode`, `Caption`, `Source` and an empty `Comment`.
pugi::xml_node appendNewStatement(pugi::xml_node parent, NewStatement kind);

// The same statement as XML text, ready to be inserted anywhere.
std::string newStatementXml(NewStatement kind);

} // namespace ostrel
