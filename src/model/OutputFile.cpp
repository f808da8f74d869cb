#include "model/OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ostrel {

namespace {

// A system allows about forty links in a row; a chain longer than that goes round in a circle.
constexpr int kMaxLinks = 40;

Result failure(const QString& path, const QString& reason)
{
    return Result::failure(QStringLiteral("Cannot write %1: %2").arg(path, reason));
}

// Devices, FIFOs and sockets: writing them is all they are for, and a temporary file renamed over
// one would replace it by a regular file (and a reader waiting on a FIFO would get nothing).
Result writeStream(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Unbuffered, so that a failing write reports the system's reason itself.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(path, file.errorString());
    if (file.write(bytes) != bytes.size())
        return failure(path, file.errorString());
    return Result::success();
}

// `shown` is the name the caller gave, which the messages use.
Result writeReplacing(const QString& path, const QString& shown, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(shown, file.errorString());
    // The reason is taken as soon as a write fails: committing afterwards discards the temporary
    // file and with it what the system said.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(shown, reason);
    }
    if (!file.commit())
        return failure(shown, file.errorString());
    return Result::success();
}

} // namespace

QString followSymbolicLinks(const QString& path)
{
    QString target = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        const QFileInfo info(target);
        if (!info.isSymbolicLink())
            return target;
        target = info.symLinkTarget();
    }
    return target;
}

Result writeOutputFile(const QString& path, const QByteArray& bytes)
{
    // What the path leads to, links followed by the system itself: links such as /dev/stdout lead
    // to a pipe or a terminal through names that are no files.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir())
        return writeStream(path, bytes);
    const QString target = followSymbolicLinks(path);
    // Links that lead round in a circle name no file to write.
    if (QFileInfo(target).isSymbolicLink())
        return failure(path, QStringLiteral("Too many levels of symbolic links"));
    return writeReplacing(target, path, bytes);
}

} // namespace ostrel
