/*
 * Records which node wrote each generated line; a node's path is computed once, at its first line,
 * and its later lines reuse the index of that path.
 */
#include "codegen/LineMap.h"

#include "model/NodeTree.h"

namespace ostrel {

void LineMap::append(pugi::xml_node node, size_t count)
{
    int index = -1;
    if (node) {
        const auto key = size_t(node.internal_object());
        auto it = m_index.find(key);
        if (it == m_index.end()) {
            it = m_index.emplace(key, int(m_nodes.size())).first;
            m_nodes.push_back(pathFromRoot(node));
        }
        index = it->second;
    }
    m_lineNode.insert(m_lineNode.end(), count, index);
}

} // namespace ostrel
