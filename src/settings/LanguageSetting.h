#pragma once

#include "model/Result.h"

#include <QString>

#include <optional>

namespace ostrel {

// The output language the user chose last, kept in "Options.ini" as "LanguageID" (the index of
// the item in the language list) beside the chart settings.

// The remembered index when the file holds a valid one (0 to 4); nothing otherwise, and the
// caller keeps its default.
std::optional<int> readLanguageId(const QString& iniPath);
// Writes the index at once, keeping the rest of the file.
Result writeLanguageId(const QString& iniPath, int index);

} // namespace ostrel
