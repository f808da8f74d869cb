#pragma once

#include <QByteArray>

namespace ostrel::test {

// A project nested exactly as deep as a project may be: every compound statement in turn, each
// entered through its first part, with a statement in each of the other parts, and a detailed
// CODE element captioned "deepest" at the bottom.
QByteArray deepestProject();

} // namespace ostrel::test
