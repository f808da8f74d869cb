/*
 * Splits text into lines, trims blanks and control characters from both ends, and wraps lines
 * wider than a column count at spaces. wrapTextLines splits with splitTextLines, returns the text
 * untouched when no line is too wide, otherwise wraps each line with wrapLine and joins the result
 * with CRLF. Both measuring and cutting count a surrogate pair as one character.
 */
#include "chart/ChartText.h"

#include "model/TextLines.h"

#include <QStringView>

#include <string_view>

namespace ostrel {

QStringList splitTextLines(const QString& text)
{
    QStringList lines;
    const std::u16string_view units(QStringView(text).utf16(), std::size_t(text.size()));
    std::size_t start = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        // A nonzero result is the number of code units the break takes; stepping past all of them
        // keeps a two-unit break from yielding an extra empty line.
        const std::size_t lineBreak = lineBreakAt(units, i);
        if (lineBreak == 0)
            continue;
        lines << text.mid(qsizetype(start), qsizetype(i - start));
        i += lineBreak - 1;
        start = i + 1;
    }
    // The rest after the last break is always added, so empty text gives one empty line and a
    // trailing break gives a final empty one.
    lines << text.mid(qsizetype(start));
    return lines;
}

namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control;
}

} // namespace

QString trimBlanksAndControls(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlankOrControl(text[first]))
        ++first;
    while (last > first && isBlankOrControl(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

namespace {

// Characters are counted as the user sees them in an editor: a surrogate pair is one.
qsizetype charCount(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++n;
    }
    return n;
}

// The index in `text` after its first `count` characters.
qsizetype indexAfter(QStringView text, qsizetype count)
{
    qsizetype i = 0;
    while (i < text.size() && count > 0) {
        // A complete surrogate pair advances two units, a lone surrogate one.
        i += text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        --count;
    }
    return i;
}

void wrapLine(const QString& line, qsizetype columns, QStringList& out)
{
    if (charCount(line) <= columns) {
        out << line;
        return;
    }
    QString current;
    qsizetype currentCount = 0;
    // Empty parts are dropped, so runs of spaces collapse to single spaces in the wrapped output.
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString word : words) {
        qsizetype wordCount = charCount(word);
        if (currentCount > 0 && currentCount + 1 + wordCount <= columns) {
            current += QLatin1Char(' ') + word;
            currentCount += 1 + wordCount;
            continue;
        }
        if (currentCount > 0) {
            out << current;
            current.clear();
            currentCount = 0;
        }
        // A word longer than a line is cut into pieces of a full line each; its rest starts the
        // next line.
        while (wordCount > columns) {
            const qsizetype cut = indexAfter(word, columns);
            out << word.left(cut);
            word.remove(0, cut);
            // With 10 columns, a 25-character word gives two pieces of 10; its last 5 start the
            // next line.
            wordCount -= columns;
        }
        current = word;
        currentCount = wordCount;
    }
    // A line of only spaces still yields one (empty) line.
    if (currentCount > 0 || out.isEmpty())
        out << current;
}

} // namespace

QString wrapTextLines(const QString& text, int columns)
{
    // Widths below 1 mean no wrapping at all.
    if (columns < 1)
        return text;
    const QStringList lines = splitTextLines(text);
    bool longer = false;
    for (const QString& line : lines)
        longer = longer || charCount(line) > columns;
    if (!longer)
        return text;
    QStringList out;
    for (const QString& line : lines)
        wrapLine(line, columns, out);
    return out.join(QStringLiteral("\r\n"));
}

} // namespace ostrel
