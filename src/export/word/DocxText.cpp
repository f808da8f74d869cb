/*
 * Splits text into paragraphs, dropping the last empty line unless it is the only one.
 */
#include "export/word/DocxText.h"

#include "chart/ChartText.h"

namespace ostrel {

QStringList splitDocxParagraphs(const QString& text)
{
    QStringList lines = splitTextLines(text);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace ostrel
