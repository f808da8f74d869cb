#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>

namespace ostrel {

// Writes the bytes to the file at `path`, whatever kind of file that is:
// - a symbolic link is followed to the file it names (which is created when it does not exist);
// - a device, a FIFO or a socket is written directly, as a stream, and stays what it is;
// - a regular file, or a new one, is replaced only by a completely written file: the bytes go to a
//   temporary file beside it, which then takes its name.
// On failure the result names the file and gives the system's reason, such as "No space left on
// device".
Result writeOutputFile(const QString& path, const QByteArray& bytes);

// The file a path stands for once symbolic links are followed; the path itself when it is no
// link, and the last link reached when the links go round in a circle.
QString followSymbolicLinks(const QString& path);

} // namespace ostrel
