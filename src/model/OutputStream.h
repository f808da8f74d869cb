#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <memory>

namespace ostrel {

// Writes the bytes to the file at `path`, whatever kind of file that is:
// - a name of one of the process's own open streams (/dev/stdout, /dev/stderr, /dev/fd/N,
//   /proc/self/fd/N, also reached through links) is written on that stream as it stands: at its
//   position, in its append mode, whatever file is behind it;
// - a symbolic link is followed to the file it names (which is created when it does not exist);
// - a device, a FIFO or a socket is written directly, as a stream, and stays what it is;
// - a regular file, or a new one, is replaced only by a completely written file: the bytes go to a
//   temporary file beside it, which then takes its name.
//   When the folder refuses new files but the file itself may be written (a writable file in a
//   read-only folder), the file is written in place instead: the bytes are complete by then.
// On failure the result names the file and gives the system's reason, such as "No space left on
// device".
Result writeOutputFile(const QString& path, const QByteArray& bytes);

// The same for output written piece by piece: open(), write to device(), then commit(), or
// cancel() to leave a regular file as it was.
class OutputStream
{
public:
    explicit OutputStream(QString path);

    // Lets open() write a regular file in place when its folder refuses the temporary file. Only
    // for output that is complete before it is written: a write that fails half-way then leaves a
    // half-written file.
    void setWriteInPlaceFallback(bool enabled) { m_inPlaceFallback = enabled; }
    Result open();
    QIODevice& device();
    // Makes a regular file take its place; flushes a stream.
    Result commit();
    void cancel();
    // The failure of the last write, naming the file and giving the system's reason.
    Result writeFailure() const;

private:
    // Hands every write on to the file until all of it is written: the system may take part of a
    // write (the rest of a disk) and give its reason ("No space left on device") only when asked
    // to write again.
    class WholeWrites : public QIODevice
    {
    public:
        explicit WholeWrites(QFileDevice& file);

    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char* data, qint64 size) override;

    private:
        QFileDevice& m_file;
    };

    QFileDevice& file() const;

    QString m_path;
    std::unique_ptr<QFile> m_direct;
    std::unique_ptr<QSaveFile> m_save;
    std::unique_ptr<WholeWrites> m_writes;
    bool m_inPlaceFallback = false;
};

// The descriptor of the process's own open stream that the path names (/dev/stdin, /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N or /proc/PID/fd/N of this
// process), directly or through links; -1 when it names none.
int ownStreamDescriptor(const QString& path);

// The file a path stands for once symbolic links are followed; the path itself when it is no
// link, and the last link reached when the links go round in a circle.
QString followSymbolicLinks(const QString& path);

} // namespace ostrel
