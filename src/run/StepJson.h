#pragma once

#include "run/RunTypes.h"

#include <QJsonObject>
#include <QJsonValue>

namespace ostrel {

// A node path from a JSON string such as "0/2/1"; false for null or anything else.
bool parsePathValue(const QJsonValue& value, NodePath& path);
// A step from the tracer's JSON: "line", "path", "reason" and "stack" (see PythonTracer.h).
RunStep stepFromJson(const QJsonObject& object);

} // namespace ostrel
