#include "model/ProjectXmlWriter.h"

#include <algorithm>

namespace ostrel {

namespace {

void appendEscaped(QByteArray& out, const char* value)
{
    const char* run = value; // start of the characters that need no escape
    for (const char* p = value;; ++p) {
        const unsigned char c = (unsigned char)*p;
        if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '"')
            continue;
        out.append(run, qsizetype(p - run));
        if (c == 0)
            return;
        run = p + 1;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Line breaks and tabs must survive a reopen, and a parser turns literal ones in
            // attribute values into blanks.
            out += "&#";
            out += QByteArray::number(int(c));
            out += ';';
        }
    }
}

void appendIndent(QByteArray& out, int depth)
{
    out.append(qsizetype(std::min(depth, MaxIndentLevels)) * 2, ' ');
}

void appendStartTag(QByteArray& out, pugi::xml_node node, int depth, bool empty)
{
    appendIndent(out, depth);
    out += '<';
    out += node.name();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        appendEscaped(out, a.value());
        out += '"';
    }
    out += empty ? " />\n" : ">\n";
}

// The project document holds elements only below its document element; anything else would
// have been dropped when it was loaded.
pugi::xml_node firstElement(pugi::xml_node node)
{
    while (node && node.type() != pugi::node_element)
        node = node.next_sibling();
    return node;
}

} // namespace

QByteArray writeProjectXml(const pugi::xml_document& document)
{
    // Written straight into the bytes the file receives: a project file can be tens of megabytes.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const pugi::xml_node root = document.document_element();
    pugi::xml_node node = root;
    int depth = 0;
    while (node) {
        const pugi::xml_node child = firstElement(node.first_child());
        appendStartTag(out, node, depth, !child);
        if (child) {
            node = child;
            ++depth;
            continue;
        }
        // Close every element whose last child is done, then go on with the next sibling.
        while (node != root && !firstElement(node.next_sibling())) {
            node = node.parent();
            --depth;
            appendIndent(out, depth);
            out += "</";
            out += node.name();
            out += ">\n";
        }
        if (node == root)
            break;
        node = firstElement(node.next_sibling());
    }
    return out;
}

} // namespace ostrel
