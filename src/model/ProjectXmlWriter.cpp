#include "model/ProjectXmlWriter.h"

#include "model/XmlCharacterWriter.h"
#include "model/XmlMiscellany.h"

#include <algorithm>

namespace ostrel {

namespace {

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
            // The value ends with a zero byte, which no sequence runs past.
            if (const int length = xmlCharacterLength(reinterpret_cast<const unsigned char*>(p), 4);
                length > 0) {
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
        if (isMiscellanyAttr(a.name()))
            continue;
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

// The comments and instructions folded into one of the element's attributes, each on a line of
// its own at the depth given.
void appendMiscellany(QByteArray& out, pugi::xml_node element, const char* attribute, int depth)
{
    const pugi::xml_attribute folded = element.attribute(attribute);
    if (!folded)
        return;
    for (const std::string_view item : miscellanyItems(folded.value())) {
        appendIndent(out, depth);
        out.append(item.data(), qsizetype(item.size()));
        out += '\n';
    }
}

void appendEndTag(QByteArray& out, pugi::xml_node element, int depth)
{
    appendMiscellany(out, element, MiscellanyEndAttr, depth + 1);
    appendIndent(out, depth);
    out += "</";
    out += element.name();
    out += ">\n";
}

// A comment or instruction beside the document element, on a line of its own.
void appendOuterMiscellany(QByteArray& out, pugi::xml_node node)
{
    const QByteArray markup = miscellanyMarkup(node);
    if (!markup.isEmpty())
        out += markup + '\n';
}

} // namespace

QByteArray writeProjectXml(const pugi::xml_document& document)
{
    // Written straight into the bytes the file receives: a project file can be tens of megabytes.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const pugi::xml_node root = document.document_element();
    for (pugi::xml_node c = document.first_child(); c && c != root; c = c.next_sibling())
        appendOuterMiscellany(out, c);
    pugi::xml_node node = root;
    int depth = 0;
    while (node) {
        const pugi::xml_node child = firstElement(node.first_child());
        const bool ended = node.attribute(MiscellanyEndAttr);
        appendMiscellany(out, node, MiscellanyBeforeAttr, depth);
        appendStartTag(out, node, depth, !child && !ended);
        if (child) {
            node = child;
            ++depth;
            continue;
        }
        if (ended)
            appendEndTag(out, node, depth);
        // Close every element whose last child is done, then go on with the next sibling.
        while (node != root && !firstElement(node.next_sibling())) {
            node = node.parent();
            --depth;
            appendEndTag(out, node, depth);
        }
        if (node == root)
            break;
        node = firstElement(node.next_sibling());
    }
    for (pugi::xml_node c = root ? root.next_sibling() : pugi::xml_node(); c; c = c.next_sibling())
        appendOuterMiscellany(out, c);
    return out;
}

} // namespace ostrel
