#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>

namespace ostrel {

// The most Ostrel reads from one input file (a project or a settings file): far more than any
// real project, and a bound for devices and pipes that never end, such as /dev/zero.
inline constexpr qint64 MaxInputFileSize = qint64(1) << 30;

// Reads the whole file into `bytes`. A file that cannot be opened or read, or that holds more than
// `limit` bytes (a stream that has not ended by then), is refused with a message that names it.
Result readInputFile(const QString& path, QByteArray& bytes, qint64 limit = MaxInputFileSize);

} // namespace ostrel
