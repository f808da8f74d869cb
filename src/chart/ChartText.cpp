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
        const std::size_t lineBreak = lineBreakAt(units, i);
        if (lineBreak == 0)
            continue;
        lines << text.mid(qsizetype(start), qsizetype(i - start));
        i += lineBreak - 1;
        start = i + 1;
    }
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

} // namespace ostrel
