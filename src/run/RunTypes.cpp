/*
 * Converts node paths to and from their slash-separated text.
 */
#include "run/RunTypes.h"

namespace ostrel {

QString nodePathText(const NodePath& path)
{
    QStringList parts;
    for (int i : path)
        parts << QString::number(i);
    return parts.join(QLatin1Char('/'));
}

bool parseNodePath(const QString& text, NodePath& path)
{
    path.clear();
    const QString t = text.trimmed();
    // Blank text names the root, an empty path. A part that is not a non-negative integer makes
    // the parse fail, so "0//1" and "1/-2" are rejected.
    if (t.isEmpty())
        return true;
    for (const QString& part : t.split(QLatin1Char('/'))) {
        bool ok = false;
        const int i = part.toInt(&ok);
        if (!ok || i < 0)
            return false;
        path.push_back(i);
    }
    return true;
}

} // namespace ostrel
