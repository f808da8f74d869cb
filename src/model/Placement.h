#pragma once

#include <pugixml.hpp>

#include <array>

namespace ostrel {

// Parts of a compound statement and the file node: pasted elsewhere they become a SET.
inline constexpr std::array<int, 9> BodyModes{303, 304, 503, 902, 903, 906, 217, 805, 0};
// Kinds that cannot be dragged.
inline constexpr std::array<int, 7> PinnedModes{0, 303, 304, 902, 903, 217, 805};

// Where a pasted or dropped node goes relative to the target node.
enum class Place
{
    None,
    After,
    Inside,
    Before
};

struct Placement
{
    bool convert = false; // the node becomes a SET captioned "Set"
    Place place = Place::None;

    bool operator==(const Placement&) const = default;
};

// The placement of a node of kind `moved` on a node of kind `target`, with the Ctrl and Shift
// keys as they are held.
Placement GetPlacement(int moved, int target, bool ctrl, bool shift);

// Whether a dragged node may be dropped on the target (both elements of the same document).
bool canDrop(pugi::xml_node dragged, pugi::xml_node target);

} // namespace ostrel
