/*
 * Splits text into Word paragraphs at any line break: CRLF, CR or LF.
 */
#include "export/DocxText.h"

namespace ostrel {

QStringList splitDocxParagraphs(const QString& text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // A final break adds no empty paragraph: "a\nb\n" gives "a" and "b"; empty text still gives
    // one empty paragraph.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace ostrel
