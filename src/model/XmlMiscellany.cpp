#include "model/XmlMiscellany.h"

#include "model/XmlAttributes.h"
#include "model/XmlCharacterWriter.h"
#include "model/XmlNameCheck.h"

#include <cstring>

namespace ostrel {

namespace {

// Targets that cannot be written back: "xml" in any case is XML's own, namespace-aware readers
// refuse a colon, and anything else must be an XML name.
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

void removeAll(QByteArray& text, const char* what)
{
    // Removing one may join two halves into another.
    while (text.contains(what))
        text.replace(what, "");
}

} // namespace

bool isMiscellanyAttr(const char* name)
{
    return std::strcmp(name, MiscellanyBeforeAttr) == 0 || std::strcmp(name, MiscellanyEndAttr) == 0;
}

QByteArray miscellanyMarkup(pugi::xml_node node)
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
        return "<!--" + value + "-->";
    }
    if (node.type() != pugi::node_pi || !isWritableTarget(node.name()))
        return QByteArray();
    removeAll(value, "?>");
    // A reader skips the blanks after the target, so the value cannot begin with one.
    while (!value.isEmpty() && (value[0] == ' ' || value[0] == '\t' || value[0] == '\n' || value[0] == '\r'))
        value.remove(0, 1);
    QByteArray markup = "<?" + QByteArray(node.name());
    if (!value.isEmpty())
        markup += ' ' + value;
    return markup + "?>";
}

void foldMiscellany(pugi::xml_node element)
{
    // The element's MiscellanyBeforeAttr is its parent's to set.
    element.remove_attribute(MiscellanyEndAttr);
    QByteArray pending;
    for (pugi::xml_node c = element.first_child(); c;) {
        const pugi::xml_node next = c.next_sibling();
        switch (c.type()) {
        case pugi::node_element:
            c.remove_attribute(MiscellanyBeforeAttr);
            c.remove_attribute(MiscellanyEndAttr);
            if (!pending.isEmpty()) {
                checkAllocated(checkAllocated(c.append_attribute(MiscellanyBeforeAttr))
                                   .set_value(pending.constData(), size_t(pending.size())));
                pending.clear();
            }
            break;
        case pugi::node_comment:
        case pugi::node_pi:
            pending += miscellanyMarkup(c);
            element.remove_child(c);
            break;
        default:
            element.remove_child(c);
            break;
        }
        c = next;
    }
    if (!pending.isEmpty())
        checkAllocated(checkAllocated(element.append_attribute(MiscellanyEndAttr))
                           .set_value(pending.constData(), size_t(pending.size())));
}

std::vector<std::string_view> miscellanyItems(std::string_view markup)
{
    // A comment cannot hold "-->" and an instruction cannot hold "?>", so each item ends at the
    // first of those after its start.
    std::vector<std::string_view> items;
    while (!markup.empty()) {
        const bool comment = markup.substr(0, 4) == "<!--";
        const size_t end = markup.find(comment ? "-->" : "?>", comment ? 4 : 2);
        if (end == std::string_view::npos)
            break; // not written by foldMiscellany; nothing sound can be made of it
        const size_t length = end + (comment ? 3 : 2);
        items.push_back(markup.substr(0, length));
        markup.remove_prefix(length);
    }
    return items;
}

} // namespace ostrel
