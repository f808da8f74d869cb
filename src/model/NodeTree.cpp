/*
 * Helpers for moving about a pugixml tree. `pathFromRoot` and `nodeAtPath` turn an element into a
 * list of child indexes and back, and the other helpers walk with loops instead of recursion.
 */
#include "model/NodeTree.h"

#include "model/XmlAttributes.h"

#include <algorithm>

namespace ostrel {

int GetChildIndex(pugi::xml_node element)
{
    const pugi::xml_node parent = element.parent();
    if (!parent)
        return -1;
    int index = 0;
    // Counts every child node, comments and text included, so the index is a position among all
    // nodes rather than among elements only.
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling(), ++index) {
        if (c == element)
            return index;
    }
    return -1;
}

void CopyNodeContent(pugi::xml_node source, pugi::xml_node destination)
{
    if (!source || !destination)
        return;
    // Walks without recursion: a copied subtree may be as deep as any project.
    struct Pending
    {
        pugi::xml_node from;
        pugi::xml_node to;
    };
    // Each child's copy is appended when its parent is taken off the stack, so siblings keep their
    // order even though they are then handled last first.
    std::vector<Pending> stack{{source, destination}};
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        for (pugi::xml_attribute a = p.from.first_attribute(); a; a = a.next_attribute()) {
            // Attributes already on the destination are overwritten in place; missing ones are
            // appended.
            pugi::xml_attribute target = p.to.attribute(a.name());
            if (!target)
                target = checkAllocated(p.to.append_attribute(a.name()));
            checkAllocated(target.set_value(a.value()));
        }
        for (pugi::xml_node c = p.from.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            stack.push_back({c, checkAllocated(p.to.append_child(c.name()))});
        }
    }
}

std::vector<int> pathFromRoot(pugi::xml_node element)
{
    std::vector<int> path;
    // Stops at the element whose parent is the document node, which adds no index. For a child at
    // index 2 of that element's child at index 0, the path is {0, 2}.
    for (pugi::xml_node n = element; n && n.parent() && n.parent().type() == pugi::node_element;
         n = n.parent())
        path.push_back(GetChildIndex(n));
    std::reverse(path.begin(), path.end());
    return path;
}

pugi::xml_node nodeAtPath(pugi::xml_node root, const std::vector<int>& path)
{
    pugi::xml_node n = root;
    for (int index : path) {
        n = childAt(n, index);
        if (!n)
            return n;
    }
    return n;
}

pugi::xml_node nextInSubtree(pugi::xml_node node, pugi::xml_node root)
{
    if (pugi::xml_node child = node.first_child())
        return child;
    for (; node && node != root; node = node.parent()) {
        if (pugi::xml_node next = node.next_sibling())
            return next;
    }
    return pugi::xml_node();
}

bool isInSubtree(pugi::xml_node node, pugi::xml_node ancestor)
{
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (n == ancestor)
            return true;
    }
    return false;
}

} // namespace ostrel
