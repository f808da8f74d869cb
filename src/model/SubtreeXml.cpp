/*
 * Copies one element subtree to XML text and back into a tree. subtreeXml prints without added
 * whitespace. parseSubtreeXml reads into a scratch document the caller owns, so the returned node
 * lives only as long as that document. insertSubtreeXml keeps its own scratch just long enough for
 * insertSubtreeCopy to copy from it.
 */
#include "model/SubtreeXml.h"

#include "model/XmlAttributes.h"

#include <sstream>

namespace ostrel {

std::string subtreeXml(pugi::xml_node element)
{
    std::ostringstream out;
    // format_raw adds no indentation or line breaks, so the text adds no blank text to the copy.
    element.print(out, "", pugi::format_raw);
    return out.str();
}

pugi::xml_node parseSubtreeXml(const std::string& xml, pugi::xml_document& scratch)
{
    // No end-of-line or whitespace conversion: the values come back exactly as they were written.
    const pugi::xml_parse_result parsed =
        scratch.load_buffer(xml.data(), xml.size(), pugi::parse_minimal | pugi::parse_escapes);
    // Running out of memory throws std::bad_alloc; any other parse error only gives an empty node.
    checkAllocated(parsed.status != pugi::status_out_of_memory);
    if (!parsed)
        return pugi::xml_node();
    return scratch.document_element();
}

pugi::xml_node insertSubtreeCopy(pugi::xml_node parent, int index, pugi::xml_node source)
{
    if (!parent)
        return pugi::xml_node();
    // childAt gives an empty node for a negative index or one past the end, so both append.
    const pugi::xml_node before = childAt(parent, index);
    // A failed insert is reported as running out of memory.
    return checkAllocated(before ? parent.insert_copy_before(source, before) : parent.append_copy(source));
}

pugi::xml_node insertSubtreeXml(pugi::xml_node parent, int index, const std::string& xml)
{
    pugi::xml_document scratch;
    const pugi::xml_node source = parseSubtreeXml(xml, scratch);
    return source ? insertSubtreeCopy(parent, index, source) : pugi::xml_node();
}

} // namespace ostrel
