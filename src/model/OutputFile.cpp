#include "model/OutputFile.h"

#include <QFileInfo>

namespace ostrel {

namespace {

// A system allows about forty links in a row; a chain longer than that goes round in a circle.
constexpr int kMaxLinks = 40;

Result failure(const QString& path, const QString& reason)
{
    return Result::failure(QStringLiteral("Cannot write %1: %2").arg(path, reason));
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
