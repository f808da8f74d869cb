#pragma once

#include <pugixml.hpp>

#include <vector>

namespace ostrel {

// The element's index among its parent's child nodes, -1 when it has no parent or is not found.
int GetChildIndex(pugi::xml_node element);

// Copies every attribute (in order) and every descendant (with its tag) of `source` into
// `destination`, which must have no children yet.
void CopyNodeContent(pugi::xml_node source, pugi::xml_node destination);

// The path of child indexes from `Root` down to `element` (empty for `Root` itself).
std::vector<int> pathFromRoot(pugi::xml_node element);
// The element at that path below `root`; an empty node when the path leads past a last child.
pugi::xml_node nodeAtPath(pugi::xml_node root, const std::vector<int>& path);

// The node after `node` in document order within the subtree of `root` (`node`'s first child,
// else the next sibling of it or of its nearest ancestor below `root`); an empty node after the
// subtree's last one. Visits a subtree of any depth without recursion:
//   for (pugi::xml_node n = root; n; n = nextInSubtree(n, root)) ...
pugi::xml_node nextInSubtree(pugi::xml_node node, pugi::xml_node root);

// True when `node` is `ancestor` or lies below it.
bool isInSubtree(pugi::xml_node node, pugi::xml_node ancestor);

} // namespace ostrel
