#pragma once

#include <QString>
#include <QStringList>

namespace ostrel {

// The lines of a text; CR LF, a lone CR and a lone LF each end a line. An empty text is one
// empty line, and a text ending in a line break has an empty last line.
QStringList splitTextLines(const QString& text);

// The text without leading and trailing blanks and control characters.
QString trimBlanksAndControls(const QString& text);

} // namespace ostrel
