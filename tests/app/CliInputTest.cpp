// Inputs at the edge of what Ostrel takes: those that never end or are larger than any project
// are refused with a message instead of being read until memory runs out, and the deepest
// nesting a project may have works on a small stack.
#include "../common/CliTestSupport.h"
#include "../common/DeepProject.h"

#include <QImage>
#include <QProcess>

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace ostrel::test {
namespace {

TEST(CliInput, EndlessAndHugeInputsAreRefusedWithTheirName)
{
    QTemporaryDir dir;
    // A file larger than 1 GiB that takes no room: its size alone refuses it.
    const QString huge = dir.filePath(QStringLiteral("huge.xml"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize((qint64(1) << 30) + 1));
    }
    const QString project = examplePath("factorial.xml");
    const QString out = dir.filePath(QStringLiteral("out.png"));
    struct Case
    {
        QStringList args;
        QString error;
    };
    const QString zero = QStringLiteral("/dev/zero");
    const auto tooLarge = [](const QString& named) {
        return QStringLiteral(
                   "Cannot read %1: it holds more than 1 GiB, more than Ostrel reads from one file.\n")
            .arg(named);
    };
    // A settings file is read only when it is a regular file of sane size: a FIFO would keep the
    // program waiting, and anything larger than a megabyte is no settings file.
    std::vector<Case> cases = {
        {{QStringLiteral("generate"), zero}, tooLarge(zero)},
        {{QStringLiteral("export"), zero, QStringLiteral("-o"), out}, tooLarge(zero)},
        {{QStringLiteral("layout"), huge}, tooLarge(huge)},
        {{QStringLiteral("generate"), project, QStringLiteral("--settings"), zero},
         QStringLiteral("Cannot read settings file %1: it is not a regular file\n").arg(zero)},
        {{QStringLiteral("layout"), project, QStringLiteral("--settings"), huge},
         QStringLiteral(
             "Cannot read settings file %1: it holds more than 1 MB, more than a settings file does\n")
             .arg(huge)},
    };
#if defined(Q_OS_UNIX)
    const QString fifo = dir.filePath(QStringLiteral("settings.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    cases.push_back({{QStringLiteral("generate"), project, QStringLiteral("--settings"), fifo},
                     QStringLiteral("Cannot read settings file %1: it is not a regular file\n").arg(fifo)});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliResult r = runOstrel(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err, c.error);
        EXPECT_FALSE(QFile::exists(out));
    }
}

#if defined(Q_OS_UNIX)

TEST(CliInput, TheDeepestProjectExportsAndLaysOutOnASmallStack)
{
    // The program's main thread gets the stack the shell's limit gives it: a quarter of a
    // megabyte here, less than the main thread of a Windows program has.
    QTemporaryDir dir;
    const QString project = writeFile(dir, QStringLiteral("deep.xml"), deepestProject());
    const QString png = dir.filePath(QStringLiteral("deep.png"));
    const QString layout = dir.filePath(QStringLiteral("layout.xml"));
    for (const QString& command : {QStringLiteral("export '%1' -o '%2'").arg(project, png),
                                   QStringLiteral("layout '%1' -o '%2'").arg(project, layout),
                                   QStringLiteral("generate '%1' -o /dev/null").arg(project)}) {
        QProcess shell;
        shell.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("ulimit -s 256 && exec '%1' %2").arg(QStringLiteral(OSTREL_CLI), command)});
        ASSERT_TRUE(shell.waitForFinished(120000));
        EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit) << command.toStdString();
        EXPECT_EQ(shell.exitCode(), 0)
            << command.toStdString() << ": " << shell.readAllStandardError().toStdString();
    }
    EXPECT_FALSE(QImage(png).isNull());
    EXPECT_TRUE(readFile(layout).contains("Caption=\"deepest\" ShowDetailCode=\"1\""));
}

#endif

} // namespace
} // namespace ostrel::test
