#pragma once

#include <QByteArray>
#include <pugixml.hpp>

#include <string_view>
#include <vector>

namespace ostrel {

// The comments and processing instructions of a project file. Those around the document element
// stay nodes of the document. Those below it are folded into two attributes: the ones before an
// element into its MiscellanyBeforeAttr, the ones after an element's last child element into its
// MiscellanyEndAttr. Every walk over the statements thus meets elements only, and a statement takes
// its comments along when it is moved, copied, pasted or deleted. Names that begin with "xml" are
// reserved by XML itself, so no project file can mean anything else by them.
inline constexpr const char* MiscellanyBeforeAttr = "xml-misc-before";
inline constexpr const char* MiscellanyEndAttr = "xml-misc-end";

bool isMiscellanyAttr(const char* name);

// The comment or processing instruction as a project file holds it: "<!--...-->" or
// "<?target ...?>". What a file cannot hold is left out: a "--" in a comment, a "?>" in an
// instruction, a character that XML forbids, and the whole of an instruction whose target is
// reserved ("xml" in any case), has a colon or is no XML name (an empty markup).
QByteArray miscellanyMarkup(pugi::xml_node node);

// Folds the comments and instructions among the element's children into the attributes of the
// element and its children, and removes the children that are neither elements nor those (text,
// CDATA). Attributes of the folded names that the file itself carried are dropped first, except the
// element's own MiscellanyBeforeAttr, which its parent's folding sets (the document element has
// none: the caller drops a file's).
void foldMiscellany(pugi::xml_node element);

// The comments and instructions of a folded attribute's value, in their order.
std::vector<std::string_view> miscellanyItems(std::string_view markup);

} // namespace ostrel
