/*
 * Turns the tracer's JSON step objects into RunStep records. stepFromJson reads the top-level
 * fields, then builds one RunFrame for each stack entry, and parsePathValue reads both the step's
 * path and each frame's path. A field that is missing or has the wrong type gives the Qt JSON
 * default: 0, an empty string or an empty array.
 */
#include "run/StepJson.h"

#include <QJsonArray>

namespace ostrel {

bool parsePathValue(const QJsonValue& value, NodePath& path)
{
    // Cleared first, so a null or non-string value leaves an empty path rather than a stale one.
    path.clear();
    return value.isString() && parseNodePath(value.toString(), path);
}

RunStep stepFromJson(const QJsonObject& object)
{
    RunStep step;
    step.line = object.value(QStringLiteral("line")).toInt();
    parsePathValue(object.value(QStringLiteral("path")), step.path);
    step.reason = object.value(QStringLiteral("reason")).toString();
    const QJsonArray stack = object.value(QStringLiteral("stack")).toArray();
    for (const QJsonValue& f : stack) {
        const QJsonObject o = f.toObject();
        RunFrame frame;
        frame.function = o.value(QStringLiteral("name")).toString();
        frame.line = o.value(QStringLiteral("line")).toInt();
        frame.hasNode = parsePathValue(o.value(QStringLiteral("path")), frame.path);
        frame.id = qint64(o.value(QStringLiteral("id")).toDouble());
        for (const QJsonValue& v : o.value(QStringLiteral("variables")).toArray()) {
            const QJsonArray a = v.toArray();
            // Each variable is expected as a three-element array; at() past the end gives an
            // undefined value, so a shorter array yields empty strings.
            frame.variables.append({a.at(0).toString(), a.at(1).toString(), a.at(2).toString()});
        }
        step.stack.append(frame);
    }
    return step;
}

} // namespace ostrel
