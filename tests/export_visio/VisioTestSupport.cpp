/*
 * Gives each test a named folder under the system temp directory, wiped of earlier runs and
 * created again.
 */
#include "VisioTestSupport.h"

#include <QDir>

namespace ostrel::test {

QString scratchFolder(const char* name)
{
    QDir dir(QDir::tempPath() + QStringLiteral("/ostrel-visio-tests/") + QString::fromUtf8(name));
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}

} // namespace ostrel::test
