#include "model/ProjectXmlWriter.h"

#include <algorithm>

namespace ostrel {

namespace {

// The length of the UTF-8 sequence at `p` (lead byte 0x80 or above) when it encodes a character
// that XML 1.0 allows, 0 when the bytes there are no such character: not UTF-8 at all, an overlong
// form, a surrogate, beyond U+10FFFF, or one of U+FFFE and U+FFFF.
int xmlCharacterLength(const unsigned char* p)
{
    const unsigned char c = p[0];
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) // also stops at the terminating zero
            return 0;
    }
    if (c == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
        return 0;
    return length;
}

// Writes the value escaped for an attribute. Characters that an XML 1.0 file cannot hold, not even
// as references (control characters other than tab and line breaks, U+FFFE, U+FFFF, bytes that
// are no UTF-8), are left out: a file holding them is refused by every strict parser.
void appendEscaped(QByteArray& out, const char* value)
{
    const char* run = value; // start of the characters that need no escape
    for (const char* p = value;;) {
        const unsigned char c = (unsigned char)*p;
        if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '"') {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            if (const int length = xmlCharacterLength(reinterpret_cast<const unsigned char*>(p))) {
                p += length;
                continue;
            }
        }
        out.append(run, qsizetype(p - run));
        if (c == 0)
            return;
        ++p;
        run = p;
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
        case '\t':
        case '\n':
        case '\r':
            // Line breaks and tabs must survive a reopen, and a parser turns literal ones in
            // attribute values into blanks.
            out += "&#";
            out += QByteArray::number(int(c));
            out += ';';
            break;
        default:
            break; // left out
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
