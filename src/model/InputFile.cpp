/*
 * Reads a whole input file into memory under a size bound and reports failure as a Result with a
 * message that names the file, rather than throwing.
 */
#include "model/InputFile.h"

#include <QFile>

#include <algorithm>

namespace ostrel {

namespace {

Result tooLarge(const QString& path, qint64 limit)
{
    // The bound is shown in GiB when it is a whole number of them and in bytes otherwise, so the
    // default 1 << 30 reads "1 GiB".
    const QString size = limit % (qint64(1) << 30) == 0 ? QStringLiteral("%1 GiB").arg(limit >> 30)
                                                        : QStringLiteral("%1 bytes").arg(limit);
    return Result::failure(
        QStringLiteral("Cannot read %1: it holds more than %2, more than Ostrel reads from one file.")
            .arg(path, size));
}

} // namespace

Result readInputFile(const QString& path, QByteArray& bytes, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::failure(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    // A regular file says how large it is; a device or a pipe only shows it by not ending.
    if (!file.isSequential() && file.size() > limit)
        return tooLarge(path, limit);
    constexpr qint64 kChunk = qint64(1) << 20;
    QByteArray read;
    if (!file.isSequential())
        read.reserve(qsizetype(file.size()));
    for (;;) {
        // Each read asks for at most one byte past the limit, so a longer stream is caught after
        // limit + 1 bytes and no more: with limit 10 and 10 bytes read, wanted is 1.
        const qint64 wanted = std::min(kChunk, limit + 1 - qint64(read.size()));
        const qsizetype at = read.size();
        read.resize(at + qsizetype(wanted));
        const qint64 got = file.read(read.data() + at, wanted);
        if (got < 0)
            return Result::failure(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        read.resize(at + qsizetype(got));
        if (qint64(read.size()) > limit)
            return tooLarge(path, limit);
        // A read of 0 bytes means end of file; a file of exactly limit bytes gets here and is
        // accepted.
        if (got == 0)
            break;
    }
    // bytes is written only on success, so on any failure the caller's array is left as it was.
    bytes = std::move(read);
    return Result::success();
}

} // namespace ostrel
