#pragma once

#include <QString>
#include <QStringList>
#include <pugixml.hpp>

#include <vector>

namespace ostrel {

// The FUNCTION elements below `root` (itself included) in document order, nested ones too.
std::vector<pugi::xml_node> projectFunctions(pugi::xml_node root);
// The nearest FUNCTION that holds `node` (itself when it is one); an empty node when none does.
pugi::xml_node functionHolding(pugi::xml_node node);
// The name a function's caption gives it: the word before its parameters ("merge_sort" in
// "merge_sort(int a[], int n)" or "void merge_sort(...)"), or the last word of a header that ends
// with ";" ("RunMenu" in "procedure RunMenu;"); empty for a caption of other words.
QString functionName(const QString& caption);
// The first FUNCTION below `root` whose caption, trimmed, is `caption`, else the first whose name
// is; an empty node when none is.
pugi::xml_node functionNamed(pugi::xml_node root, const QString& caption);
// The captions of the functions, trimmed, in document order.
QStringList functionCaptions(pugi::xml_node root);
// A file name made from a caption: characters that file systems refuse or treat specially become
// "_", blanks and dots at the ends go, and an empty result is "function".
QString fileNameFromCaption(const QString& caption);

} // namespace ostrel
