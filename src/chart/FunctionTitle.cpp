#include "chart/FunctionTitle.h"

namespace ostrel {

QString functionTitle(const QString& caption, const QString& fallback)
{
    const QString trimmed = caption.trimmed();
    if (trimmed.isEmpty())
        return fallback;
    const qsizetype open = trimmed.indexOf(QLatin1Char('('));
    QString head = (open < 0 ? trimmed : trimmed.left(open)).trimmed();
    while (!head.isEmpty() && (head.endsWith(QLatin1Char(';')) || head.endsWith(QLatin1Char(':'))))
        head.chop(1);
    // Without a parameter list only a routine's head is cut to its name; a caption the user wrote
    // ("Main program") stays as it is.
    if (open < 0) {
        static const char* const routineWords[] = {"procedure ", "function ", "def ", "async def "};
        bool routine = false;
        for (const char* word : routineWords)
            routine = routine || head.startsWith(QLatin1String(word), Qt::CaseInsensitive);
        if (!routine)
            return trimmed;
    }
    // The last word of the head, without the pointer and reference marks before it.
    qsizetype start = head.size();
    while (start > 0 && (head[start - 1].isLetterOrNumber() || head[start - 1] == QLatin1Char('_') ||
                         head[start - 1] == QLatin1Char('.') || head[start - 1] == QLatin1Char('$') ||
                         head[start - 1] == QLatin1Char(':')))
        --start;
    QString name = head.mid(start);
    while (name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? trimmed : name;
}

} // namespace ostrel
