#include "model/ProjectXmlWriter.h"

#include "model/XmlCharacters.h"
#include "model/XmlNameCheck.h"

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

// The processing instruction targets reserved for XML itself ("xml" in any case), names with a
// colon (which namespace-aware readers refuse as a target) and anything that is no XML name cannot
// be written back; such an instruction is left out.
bool isWritableTarget(const char* target)
{
    const std::string_view name(target);
    if (name.empty() || name.find(':') != std::string_view::npos)
        return false;
    if (name.size() == 3 && QByteArray(target).toLower() == "xml")
        return false;
    XmlNameCheck check;
    return check.isName(name);
}

// A comment or processing instruction beside the document element, on a line of its own. What a
// file cannot hold in one (a "--" in a comment, a "?>" in an instruction, a character that XML
// forbids) is left out.
void appendMiscellany(QByteArray& out, pugi::xml_node node)
{
    const std::string_view raw = node.value();
    QByteArray value;
    // The whole value is at hand, so a character cut short at its end is simply left out.
    (void)appendXmlCharacters(value, raw.data(), raw.size());
    if (node.type() == pugi::node_comment) {
        while (value.contains("--"))
            value.replace("--", "-");
        if (value.endsWith('-'))
            value.chop(1);
        out += "<!--" + value + "-->\n";
    } else if (node.type() == pugi::node_pi && isWritableTarget(node.name())) {
        value.replace("?>", "");
        out += "<?";
        out += node.name();
        if (!value.isEmpty())
            out += ' ' + value;
        out += "?>\n";
    }
}

} // namespace

QByteArray writeProjectXml(const pugi::xml_document& document)
{
    // Written straight into the bytes the file receives: a project file can be tens of megabytes.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const pugi::xml_node root = document.document_element();
    for (pugi::xml_node c = document.first_child(); c && c != root; c = c.next_sibling())
        appendMiscellany(out, c);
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
    for (pugi::xml_node c = root ? root.next_sibling() : pugi::xml_node(); c; c = c.next_sibling())
        appendMiscellany(out, c);
    return out;
}

} // namespace ostrel
