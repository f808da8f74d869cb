#pragma once

#include <QString>

namespace ostrel {

// What a user calls a node's kind ("CASE item", "Default", "Loop body"), for the status bar and
// other places that show a kind in words; the node type of the inspector keeps the file's names.
QString kindDisplayName(int mode);

} // namespace ostrel
