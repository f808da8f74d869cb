#pragma once

// Every read and write of a node attribute goes through these helpers, so that the text forms of
// integers, floating-point numbers and Booleans are the same everywhere.

#include <QString>
#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// Text forms.
std::string formatInt(long long value);
// Shortest decimal text that reads back to exactly the same double.
std::string formatDouble(double value);
// Decimal integer with an optional sign; nothing else (no blanks) is accepted. Out of the
// 32-bit range counts as not a number.
std::optional<int> parseInt(std::string_view text);
// Decimal floating-point number in the C locale; the whole text must be the number.
std::optional<double> parseDouble(std::string_view text);
// "True"/"False" in any case, and "1"/"0"; anything else is no Boolean.
std::optional<bool> parseBool(std::string_view text);

// Attribute access. An absent attribute is std::nullopt.
inline bool hasAttr(pugi::xml_node node, const char* name)
{
    return !node.attribute(name).empty();
}
std::optional<std::string_view> attrText(pugi::xml_node node, const char* name);
// The text, or empty when absent.
std::string_view attrTextOrEmpty(pugi::xml_node node, const char* name);
QString attrQString(pugi::xml_node node, const char* name);
std::optional<int> attrInt(pugi::xml_node node, const char* name);
std::optional<double> attrDouble(pugi::xml_node node, const char* name);
std::optional<bool> attrBool(pugi::xml_node node, const char* name);

// The node's kind, or std::nullopt when `Mode` is absent or not an integer.
inline std::optional<int> nodeMode(pugi::xml_node node)
{
    return attrInt(node, "Mode");
}
// The kind of a node of a loaded document (loading guarantees that every `Mode` is an integer);
// -1 is never a valid answer here, it only stands in for a missing attribute.
inline int modeOf(pugi::xml_node node)
{
    return nodeMode(node).value_or(-1);
}
// A node whose `Expanded` does not read true counts as collapsed.
inline bool isExpanded(pugi::xml_node node)
{
    return attrBool(node, "Expanded").value_or(false);
}

// Writing replaces any earlier value; the attribute is appended when it is new.
// pugixml reports a failed allocation by its result alone (an empty node or attribute, a false
// from set_value): these make it the std::bad_alloc that the commands and the window report, so
// that a value too large for the memory left is never dropped silently.
void checkAllocated(bool done);
pugi::xml_node checkAllocated(pugi::xml_node added);
pugi::xml_attribute checkAllocated(pugi::xml_attribute added);

// The setters leave a null node alone.
void setAttr(pugi::xml_node node, const char* name, std::string_view text);
void setAttr(pugi::xml_node node, const char* name, const QString& text);
void setAttrInt(pugi::xml_node node, const char* name, long long value);
void setAttrDouble(pugi::xml_node node, const char* name, double value);
void setAttrDouble(pugi::xml_attribute attribute, double value);
void setAttrBool(pugi::xml_node node, const char* name, bool value);
void removeAttr(pugi::xml_node node, const char* name);
// Removes every attribute whose name is one of `letters` alone ("XYEWH" strips the chart
// layout); one pass over the attributes.
void removeSingleLetterAttrs(pugi::xml_node node, std::string_view letters);

inline QString toQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The element children of a node, counted and addressed by position from 0.
int childCount(pugi::xml_node node);
pugi::xml_node childAt(pugi::xml_node node, int index);

} // namespace ostrel
