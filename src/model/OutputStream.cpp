#include "model/OutputStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#endif

namespace ostrel {

namespace {

// A system allows about forty links in a row; a chain longer than that goes round in a circle.
constexpr int kMaxLinks = 40;

Result failure(const QString& path, const QString& reason)
{
    return Result::failure(QStringLiteral("Cannot write %1: %2").arg(path, reason));
}

// The descriptor a name of one of the process's own streams stands for, read off the name alone;
// -1 for any other name.
int streamNameDescriptor(const QString& path)
{
    if (path == QLatin1String("/dev/stdin"))
        return 0;
    if (path == QLatin1String("/dev/stdout"))
        return 1;
    if (path == QLatin1String("/dev/stderr"))
        return 2;
    static const QRegularExpression fdName(
        QStringLiteral("^(?:/dev/fd|/proc/(self|thread-self|[0-9]+)(?:/task/[0-9]+)?/fd)/([0-9]{1,9})$"));
    const QRegularExpressionMatch m = fdName.match(path);
    if (!m.hasMatch())
        return -1;
    const QString process = m.captured(1);
    if (!process.isEmpty() && process != QLatin1String("self") && process != QLatin1String("thread-self") &&
        process.toLongLong() != QCoreApplication::applicationPid())
        return -1;
    return m.captured(2).toInt();
}

} // namespace

int ownStreamDescriptor(const QString& path)
{
#if defined(Q_OS_UNIX)
    QString name = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (int i = 0; i < kMaxLinks; ++i) {
        if (const int fd = streamNameDescriptor(name); fd >= 0)
            return fd;
        const QFileInfo info(name);
        if (!info.isSymbolicLink())
            return -1;
        name = QDir::cleanPath(info.symLinkTarget());
    }
#else
    Q_UNUSED(path);
#endif
    return -1;
}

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

OutputStream::OutputStream(QString path) : m_path(std::move(path)) {}

OutputStream::WholeWrites::WholeWrites(QFileDevice& file) : m_file(file)
{
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 OutputStream::WholeWrites::writeData(const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 written = m_file.write(data + done, size - done);
        if (written <= 0)
            return -1;
        done += written;
    }
    return done;
}

Result OutputStream::open()
{
    // The process's own streams are written where they stand. The system would lead their names
    // on to the file behind the stream (a shell's "> log" or ">> log"), and replacing that file
    // would lose what the stream held before and everything written to it afterwards.
    if (const int fd = ownStreamDescriptor(m_path); fd >= 0) {
#if defined(Q_OS_UNIX)
        if (::fcntl(fd, F_GETFD) == -1)
            return failure(m_path, QStringLiteral("Bad file descriptor"));
#endif
        // What the C library still holds for the stream goes first.
        if (fd == 1)
            std::fflush(stdout);
        else if (fd == 2)
            std::fflush(stderr);
        m_direct = std::make_unique<QFile>();
        if (!m_direct->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
            return failure(m_path, m_direct->errorString());
        m_writes = std::make_unique<WholeWrites>(*m_direct);
        return Result::success();
    }
    // What the path leads to, links followed by the system itself: links such as /dev/stdout lead
    // to a pipe or a terminal through names that are no files. Devices, FIFOs and sockets are
    // written directly: a temporary file renamed over one would replace it by a regular file (and
    // a reader waiting on a FIFO would get nothing).
    const QFileInfo info(m_path);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        m_direct = std::make_unique<QFile>(m_path);
        // Unbuffered, as below.
        if (!m_direct->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return failure(m_path, m_direct->errorString());
        m_writes = std::make_unique<WholeWrites>(*m_direct);
        return Result::success();
    }
    const QString target = followSymbolicLinks(m_path);
    // Links that go round in a circle name no file to write.
    if (QFileInfo(target).isSymbolicLink())
        return failure(m_path, QStringLiteral("Too many levels of symbolic links"));
    m_save = std::make_unique<QSaveFile>(target);
    m_save->setDirectWriteFallback(m_inPlaceFallback);
    // Unbuffered, so that a write that fails says why at once (a buffered one may fail only when it
    // is flushed, with the reason lost); the writers hand over rows and chunks, not single bytes.
    if (!m_save->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(m_path, m_save->errorString());
    m_writes = std::make_unique<WholeWrites>(*m_save);
    return Result::success();
}

QFileDevice& OutputStream::file() const
{
    return m_direct ? static_cast<QFileDevice&>(*m_direct) : static_cast<QFileDevice&>(*m_save);
}

QIODevice& OutputStream::device()
{
    return *m_writes;
}

Result OutputStream::writeFailure() const
{
    return failure(m_path, file().errorString());
}

Result OutputStream::commit()
{
    // The reason of a failing flush is taken before committing discards the temporary file and
    // with it what the system said.
    if (!file().flush()) {
        const Result failed = writeFailure();
        cancel();
        return failed;
    }
    if (m_save && !m_save->commit())
        return writeFailure();
    return Result::success();
}

void OutputStream::cancel()
{
    if (m_save)
        m_save->cancelWriting();
}

Result writeOutputFile(const QString& path, const QByteArray& bytes)
{
    OutputStream out(path);
    out.setWriteInPlaceFallback(true);
    if (Result r = out.open(); !r)
        return r;
    if (out.device().write(bytes) != bytes.size()) {
        const Result failed = out.writeFailure();
        out.cancel();
        return failed;
    }
    return out.commit();
}

} // namespace ostrel
