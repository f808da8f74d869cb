#pragma once

#include <pugixml.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace ostrel {

// Which node wrote each line of a generated text. Nodes are named by their path of child indexes
// from `Root` (empty for `Root` itself); lines count from 1. A line that no node wrote (a `pass`
// that fills an empty block, the script element around JavaScript) belongs to no node.
class LineMap
{
public:
    // The node that wrote `line`, or nullptr.
    const std::vector<int>* nodeAt(int line) const
    {
        if (line < 1 || line > int(m_lineNode.size()) || m_lineNode[size_t(line - 1)] < 0)
            return nullptr;
        return &m_nodes[size_t(m_lineNode[size_t(line - 1)])];
    }
    // The lines the node at `path` wrote, in order; empty when it wrote none.
    std::vector<int> linesOf(const std::vector<int>& path) const
    {
        std::vector<int> lines;
        for (size_t i = 0; i < m_lineNode.size(); ++i) {
            if (m_lineNode[i] >= 0 && m_nodes[size_t(m_lineNode[i])] == path)
                lines.push_back(int(i) + 1);
        }
        return lines;
    }
    int lineCount() const { return int(m_lineNode.size()); }
    // Every node that wrote a line, each once, in the order of its first line.
    const std::vector<std::vector<int>>& nodes() const { return m_nodes; }
    // The index in nodes() of the node that wrote `line`, -1 for none.
    int nodeIndexAt(int line) const
    {
        return line < 1 || line > int(m_lineNode.size()) ? -1 : m_lineNode[size_t(line - 1)];
    }

    void clear()
    {
        m_nodes.clear();
        m_lineNode.clear();
        m_index.clear();
    }
    // The next `count` lines were written by `node` (no node when it is empty).
    void append(pugi::xml_node node, size_t count);
    // Lines inserted before all others (a wrapper line), written by no node.
    void prependUnowned(size_t count) { m_lineNode.insert(m_lineNode.begin(), count, -1); }

private:
    std::vector<std::vector<int>> m_nodes;
    std::vector<int> m_lineNode;
    std::unordered_map<size_t, int> m_index; // pugixml node identity -> index in m_nodes
};

} // namespace ostrel
