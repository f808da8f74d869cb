/*
 * Converts between attribute text and numbers or booleans, and reads and writes attributes on
 * pugixml nodes. The parsers take only the whole text, with no blanks or trailing characters, and
 * give nullopt otherwise. attrInt, attrDouble and attrBool join attrText to them, so a missing
 * attribute and a malformed one look the same. Writers go through setAttr, and each pugixml
 * allocation passes checkAllocated, which throws std::bad_alloc for guardMemory to report.
 * childCount and childAt count all child nodes, not only elements.
 */
#include "model/XmlAttributes.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <new>

namespace ostrel {

std::string formatInt(long long value)
{
    char buf[32];
    // 32 bytes hold any long long, which needs at most 20 characters with its sign.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

namespace {

// The shortest text of `value` into `buf`; returns its length.
size_t formatDoubleInto(char (&buf)[64], double value)
{
    if (value == 0.0) {
        buf[0] = '0'; // also folds -0
        return 1;
    }
    // Without a format, to_chars gives the shortest text that reads back to the same double; NaN
    // and infinities become text that parseDouble refuses.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return size_t(res.ptr - buf);
}

} // namespace

std::string formatDouble(double value)
{
    char buf[64];
    return std::string(buf, formatDoubleInto(buf, value));
}

std::optional<int> parseInt(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Example: "+5" parses as 5, while "+" alone and "+-1" keep their plus and fail; leading
    // blanks fail too, since from_chars skips none.
    if (*first == '+' && last - first > 1 && first[1] != '-')
        ++first; // from_chars takes no plus sign, and "+-1" is no number
    int value = 0;
    auto res = std::from_chars(first, last, value);
    // Trailing characters ("12abc") and values outside int, which from_chars reports as out of
    // range, both give nullopt.
    if (res.ec != std::errc() || res.ptr != last || first == last)
        return std::nullopt;
    return value;
}

std::optional<double> parseDouble(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    double value = 0;
    auto res = std::from_chars(first, last, value);
    // "inf" and "nan" parse, but isfinite refuses them, so only finite values come back.
    if (res.ec != std::errc() || res.ptr != last || first == last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> parseBool(std::string_view text)
{
    // Only ASCII letters are folded, and `word` must be given in lower case.
    auto equalsNoCase = [&](std::string_view word) {
        if (text.size() != word.size())
            return false;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c != word[i])
                return false;
        }
        return true;
    };
    // Example: "True", "TRUE" and "1" are true, and "yes" is nullopt; setAttrBool writes "True"
    // and "False", which read back.
    if (text == "1" || equalsNoCase("true"))
        return true;
    if (text == "0" || equalsNoCase("false"))
        return false;
    return std::nullopt;
}

std::optional<std::string_view> attrText(pugi::xml_node node, const char* name)
{
    pugi::xml_attribute a = node.attribute(name);
    // Only a missing attribute is nullopt; a present but empty one gives an empty view.
    if (a.empty())
        return std::nullopt;
    return std::string_view(a.value());
}

std::string_view attrTextOrEmpty(pugi::xml_node node, const char* name)
{
    // pugixml gives an empty string for a missing attribute, so absence and emptiness cannot be
    // told apart here.
    return std::string_view(node.attribute(name).value());
}

QString attrQString(pugi::xml_node node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

std::optional<int> attrInt(pugi::xml_node node, const char* name)
{
    auto t = attrText(node, name);
    return t ? parseInt(*t) : std::nullopt;
}

std::optional<double> attrDouble(pugi::xml_node node, const char* name)
{
    auto t = attrText(node, name);
    return t ? parseDouble(*t) : std::nullopt;
}

std::optional<bool> attrBool(pugi::xml_node node, const char* name)
{
    auto t = attrText(node, name);
    return t ? parseBool(*t) : std::nullopt;
}

void checkAllocated(bool done)
{
    if (!done)
        throw std::bad_alloc();
}

pugi::xml_node checkAllocated(pugi::xml_node added)
{
    checkAllocated(!added.empty());
    return added;
}

pugi::xml_attribute checkAllocated(pugi::xml_attribute added)
{
    checkAllocated(!added.empty());
    return added;
}

void setAttr(pugi::xml_node node, const char* name, std::string_view text)
{
    if (!node)
        return;
    pugi::xml_attribute a = node.attribute(name);
    // An attribute that exists is overwritten in place, which keeps its position and never makes a
    // duplicate.
    if (a.empty())
        a = checkAllocated(node.append_attribute(name));
    // The length is passed, so `text` need not end with a zero byte.
    checkAllocated(a.set_value(text.data(), text.size()));
}

void setAttr(pugi::xml_node node, const char* name, const QString& text)
{
    // The UTF-8 bytes stay alive until setAttr has copied them.
    const QByteArray utf8 = text.toUtf8();
    setAttr(node, name, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void setAttrInt(pugi::xml_node node, const char* name, long long value)
{
    setAttr(node, name, formatInt(value));
}

void setAttrDouble(pugi::xml_node node, const char* name, double value)
{
    // Chart layout writes thousands of these per refresh: no string on the heap.
    char buf[64];
    setAttr(node, name, std::string_view(buf, formatDoubleInto(buf, value)));
}

void setAttrDouble(pugi::xml_attribute attribute, double value)
{
    char buf[64];
    // An empty attribute handle is ignored, not created.
    if (attribute)
        checkAllocated(attribute.set_value(buf, formatDoubleInto(buf, value)));
}

void setAttrBool(pugi::xml_node node, const char* name, bool value)
{
    setAttr(node, name, value ? std::string_view("True") : std::string_view("False"));
}

void removeAttr(pugi::xml_node node, const char* name)
{
    node.remove_attribute(name);
}

void removeSingleLetterAttrs(pugi::xml_node node, std::string_view letters)
{
    // The next attribute is taken before removal, since removing `a` ends it. Example: letters
    // "XY" removes "X" and "Y" but not "XY".
    for (pugi::xml_attribute a = node.first_attribute(); a;) {
        const pugi::xml_attribute next = a.next_attribute();
        const char* n = a.name();
        // Testing the first byte before reading the second keeps an empty name from being read
        // past its end.
        if (n[0] != 0 && n[1] == 0 && letters.find(n[0]) != std::string_view::npos)
            node.remove_attribute(a);
        a = next;
    }
}

int childCount(pugi::xml_node node)
{
    int n = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        ++n;
    return n;
}

pugi::xml_node childAt(pugi::xml_node node, int index)
{
    if (index < 0)
        return {};
    pugi::xml_node c = node.first_child();
    // An index past the last child runs off the end and gives an empty node.
    while (c && index > 0) {
        c = c.next_sibling();
        --index;
    }
    return c;
}

} // namespace ostrel
