#pragma once

#include <QString>
#include <QStringList>

namespace ostrel {

// The lines of a text; CR LF, a lone CR and a lone LF each end a line. An empty text is one
// empty line, and a text ending in a line break has an empty last line.
QStringList splitTextLines(const QString& text);

// The text with every line longer than `columns` characters broken into lines of at most that
// many: at the spaces between words where it can (the spaces at a break are dropped), inside a
// word longer than a line where it must. Shorter lines, and the line breaks already in the text,
// stay as they are; the lines are joined by CR LF. `columns` below 1 leaves the text unchanged.
QString wrapTextLines(const QString& text, int columns);

// The text without leading and trailing blanks and control characters.
QString trimBlanksAndControls(const QString& text);

} // namespace ostrel
