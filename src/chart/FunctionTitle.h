#pragma once

#include <QString>

namespace ostrel {

// What the title terminator of a function says in the Readable style: the function's name, which
// fits the terminator where the whole head ("static int sum_positive(const int *values, int n)",
// "procedure RunMenu;") would run out of it. The name is the word right before the parameter list
// (or the head's last word when it has none); a caption with no such word is shown whole, and an
// empty one as `fallback`.
QString functionTitle(const QString& caption, const QString& fallback);

} // namespace ostrel
