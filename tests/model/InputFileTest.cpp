// Reading input files within a bound: files and streams up to it are read whole, anything larger
// (or a stream that does not end before it) is refused with the file's name.
#include "model/InputFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <thread>
#endif

namespace ostrel {
namespace {

TEST(ReadInputFile, ReadsUpToTheLimitAndRefusesMore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.xml"));
    for (const int size : {0, 1, 9, 10, 11, 5000}) {
        SCOPED_TRACE(size);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(size, 'x'));
        f.close();
        QByteArray bytes = "untouched";
        const Result r = readInputFile(path, bytes, 10);
        if (size <= 10) {
            EXPECT_TRUE(r.ok()) << r.error().toStdString();
            EXPECT_EQ(bytes, QByteArray(size, 'x'));
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(),
                      QStringLiteral("Cannot read %1: it holds more than 10 bytes, more than Ostrel "
                                     "reads from one file.")
                          .arg(path));
            EXPECT_EQ(bytes, "untouched");
        }
    }
    QByteArray bytes;
    const Result missing = readInputFile(dir.filePath(QStringLiteral("missing.xml")), bytes);
    EXPECT_TRUE(missing.error().startsWith(QStringLiteral("Cannot open "))) << missing.error().toStdString();
}

#if defined(Q_OS_UNIX)

TEST(ReadInputFile, StreamsAreReadUntilTheyEndOrPassTheLimit)
{
    // The writer of a refused stream finds it closed, which must not end the test program.
    ::signal(SIGPIPE, SIG_IGN);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("input.fifo"));
    for (const int size : {10, 11, 100000}) {
        SCOPED_TRACE(size);
        QFile::remove(fifo);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The writer blocks until the reader is there, and a refused stream is left unread.
        std::thread writer([&] {
            QFile w(fifo);
            if (w.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                w.write(QByteArray(size, 'y'));
        });
        QByteArray bytes;
        const Result r = readInputFile(fifo, bytes, 10);
        EXPECT_EQ(r.ok(), size <= 10) << r.error().toStdString();
        if (r.ok())
            EXPECT_EQ(bytes, QByteArray(size, 'y'));
        else
            EXPECT_TRUE(r.error().contains(QLatin1String("more than 10 bytes"))) << r.error().toStdString();
        writer.join();
    }

    // The kind of stream that never ends.
    QByteArray bytes;
    const Result zero = readInputFile(QStringLiteral("/dev/zero"), bytes, 1 << 20);
    EXPECT_FALSE(zero.ok());
    EXPECT_TRUE(bytes.isEmpty());
}

#endif

} // namespace
} // namespace ostrel
