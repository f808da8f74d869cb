// Where -o may point: links, FIFOs and devices keep what they are, the project file itself is
// never written over by code or a picture, and a failing write says what the system said.
#include "../common/CliTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace ostrel::test {
namespace {

#if defined(Q_OS_UNIX)

bool isCharacterDevice(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

// A device like the system's own (1, 3 is the null device, 1, 7 the full one). Only root may make
// one; anyone else gets the system's device, which they cannot replace either.
QString deviceLike(const QTemporaryDir& dir, const char* name, unsigned minor, const char* system)
{
    if (::geteuid() != 0)
        return QString::fromLatin1(system);
    const QString path = dir.filePath(QLatin1String(name));
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, minor)) != 0)
        return QString();
    return path;
}

TEST(CliOutput, FifosAndDevicesAreWrittenAsTheyAreAndLinksAreFollowed)
{
    QTemporaryDir dir;
    const QString project = examplePath("factorial.xml");
    const CliResult code = runOstrel({QStringLiteral("generate"), project});
    ASSERT_EQ(code.status, 0);

    // A FIFO: its reader gets the code, and it stays a FIFO.
    const QString fifo = dir.filePath(QStringLiteral("code.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    CliResult r = runOstrel({QStringLiteral("generate"), project, QStringLiteral("-o"), fifo});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    QByteArray received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        received.append(buffer, qsizetype(n));
    ::close(reader);
    EXPECT_EQ(received, code.out);
    EXPECT_FALSE(QFileInfo(fifo).isFile()) << "the FIFO was replaced by a regular file";

    // Standard output by its name, here a pipe reached through links to a name that is no file;
    // also a picture streamed at full size.
    r = runOstrel({QStringLiteral("generate"), project, QStringLiteral("-o"), QStringLiteral("/dev/stdout")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, code.out);
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    ASSERT_EQ(runOstrel({QStringLiteral("export"), project, QStringLiteral("-o"), png}).status, 0);
    r = runOstrel({QStringLiteral("export"), project, QStringLiteral("-o"), QStringLiteral("/dev/stdout"),
                   QStringLiteral("--format"), QStringLiteral("png"), QStringLiteral("--full-size")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(QImage::fromData(r.out, "PNG"), QImage(png));

    // A link, also one whose file does not exist yet: the file it names gets the output.
    const QString target = dir.filePath(QStringLiteral("chart.svg"));
    const QString link = dir.filePath(QStringLiteral("link.svg"));
    ASSERT_TRUE(QFile::link(target, link));
    for (int round = 0; round < 2; ++round) {
        r = runOstrel({QStringLiteral("export"), project, QStringLiteral("-o"), link});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymbolicLink());
        EXPECT_TRUE(readFile(target).contains("<svg"));
    }

    // Links that go round in a circle lead nowhere.
    const QString loop = dir.filePath(QStringLiteral("loop.svg"));
    ASSERT_TRUE(QFile::link(loop + QStringLiteral(".other"), loop));
    ASSERT_TRUE(QFile::link(loop, loop + QStringLiteral(".other")));
    for (const QString& fullSize : {QString(), QStringLiteral("--full-size")}) {
        QStringList args{QStringLiteral("export"), project, QStringLiteral("-o"), loop};
        if (!fullSize.isEmpty())
            args << fullSize;
        r = runOstrel(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, QStringLiteral("Cannot write %1: Too many levels of symbolic links\n").arg(loop));
        EXPECT_TRUE(QFileInfo(loop).isSymbolicLink());
    }

    // The null device, also behind a link, stays a device after every kind of output.
    const QString null = deviceLike(dir, "null", 3, "/dev/null");
    if (null.isEmpty()) {
        std::puts("Skipped the device checks: devices cannot be made here.");
        return;
    }
    const QString nullLink = dir.filePath(QStringLiteral("null.png"));
    ASSERT_TRUE(QFile::link(null, nullLink));
    const QStringList runs[] = {
        {QStringLiteral("generate"), project, QStringLiteral("-o"), null},
        {QStringLiteral("export"), project, QStringLiteral("-o"), null, QStringLiteral("--format"),
         QStringLiteral("docx")},
        {QStringLiteral("export"), project, QStringLiteral("-o"), nullLink},
        {QStringLiteral("layout"), project, QStringLiteral("-o"), null},
    };
    for (const QStringList& args : runs) {
        r = runOstrel(args);
        EXPECT_EQ(r.status, 0) << args.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(isCharacterDevice(null)) << args.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(CliOutput, AFullDeviceFailsWithTheSystemsReasonAndTheFile)
{
    QTemporaryDir dir;
    const QString full = deviceLike(dir, "full", 7, "/dev/full");
    if (full.isEmpty()) {
        std::puts("Skipped: devices cannot be made here.");
        return;
    }
    const QString project = examplePath("factorial.xml");
    const QStringList runs[] = {
        {QStringLiteral("generate"), project, QStringLiteral("-o"), full},
        {QStringLiteral("export"), project, QStringLiteral("-o"), full, QStringLiteral("--format"),
         QStringLiteral("png")},
        {QStringLiteral("export"), project, QStringLiteral("-o"), full, QStringLiteral("--format"),
         QStringLiteral("pdf")},
        {QStringLiteral("export"), project, QStringLiteral("-o"), full, QStringLiteral("--format"),
         QStringLiteral("png"), QStringLiteral("--full-size")},
        {QStringLiteral("export"), project, QStringLiteral("-o"), full, QStringLiteral("--format"),
         QStringLiteral("bmp"), QStringLiteral("--full-size")},
        {QStringLiteral("layout"), project, QStringLiteral("-o"), full},
    };
    for (const QStringList& args : runs) {
        const CliResult r = runOstrel(args);
        EXPECT_EQ(r.status, 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.err, QStringLiteral("Cannot write %1: No space left on device\n").arg(full));
        EXPECT_TRUE(isCharacterDevice(full));
    }
}

TEST(CliOutput, AFileThatCannotGrowFailsWithTheSystemsReasonAndIsLeftAlone)
{
    // A limit on the size of files stands in for a disk that fills up: the system takes part of
    // a write and says why only when asked to write the rest.
    QTemporaryDir dir;
    QByteArray xml = "<Root Mode=\"0\" Caption=\"flat\">";
    for (int i = 0; i < 1000; ++i)
        xml += "<CODE Mode=\"210\" Caption=\"statement\" Source=\"work();\"/>";
    const QString project = writeFile(dir, QStringLiteral("flat.xml"), xml + "</Root>");
    const QString out = dir.filePath(QStringLiteral("out"));
    const QStringList runs[] = {
        {QStringLiteral("generate"), project, QStringLiteral("-o"), out},
        {QStringLiteral("layout"), project, QStringLiteral("-o"), out},
        {QStringLiteral("export"), project, QStringLiteral("-o"), out, QStringLiteral("--format"),
         QStringLiteral("svg")},
        {QStringLiteral("export"), project, QStringLiteral("-o"), out, QStringLiteral("--format"),
         QStringLiteral("png"), QStringLiteral("--full-size")},
    };
    for (const QStringList& args : runs) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        QFile::remove(out);
        QStringList quoted;
        for (const QString& a : args)
            quoted << QLatin1Char('\'') + a + QLatin1Char('\'');
        QProcess shell;
        shell.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 16 && exec '%1' %2")
                                       .arg(QStringLiteral(OSTREL_CLI), quoted.join(QLatin1Char(' ')))});
        ASSERT_TRUE(shell.waitForFinished(60000));
        EXPECT_EQ(shell.exitCode(), 1);
        // (The chart of a thousand statements is shrunk, which a warning says first.)
        const QString err = QString::fromLocal8Bit(shell.readAllStandardError());
        EXPECT_TRUE(err.endsWith(QStringLiteral("Cannot write %1: File too large\n").arg(out)))
            << err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "no temporary file is left";
    }
}

// Runs the shell script in `dir` with $OSTREL and $PROJECT set; gives the exit status.
int runShell(const QTemporaryDir& dir, const QString& project, const QString& script)
{
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OSTREL"), QStringLiteral(OSTREL_CLI));
    env.insert(QStringLiteral("PROJECT"), project);
    shell.setProcessEnvironment(env);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    if (!shell.waitForFinished(60000))
        return -1;
    return shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
}

TEST(CliOutput, HelpAndVersionThatCannotBeWrittenExitWithFailure)
{
    QTemporaryDir dir;
    for (const char* option : {"--help", "-h", "--version", "-V"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(
            runShell(dir, QString(), QStringLiteral("\"$OSTREL\" %1 > /dev/full").arg(QLatin1String(option))),
            1);
        EXPECT_EQ(
            runShell(dir, QString(), QStringLiteral("\"$OSTREL\" %1 > /dev/null").arg(QLatin1String(option))),
            0);
    }
}

TEST(CliOutput, AWritableFileInAFolderThatTakesNoNewFilesIsWrittenInPlace)
{
    QTemporaryDir dir;
    const auto readAndEnter = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                              QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readAndEnter | QFileDevice::WriteOwner));
    const QString project = writeFile(dir, QStringLiteral("p.xml"), readFile(examplePath("factorial.xml")));
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = writeFile(dir, QStringLiteral("locked/out.xml"), "old content");
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                  QFileDevice::ReadOther | QFileDevice::WriteOther));
    ASSERT_TRUE(QFile::setPermissions(folder, readAndEnter));
    // Root is not held back by the folder's permissions, so root runs the program as nobody.
    QString run = QStringLiteral("\"$OSTREL\"");
    if (::geteuid() == 0) {
        if (!QFile::exists(QStringLiteral("/usr/bin/setpriv"))) {
            std::puts("Skipped: root needs setpriv to run the program as another user.");
            return;
        }
        run = QStringLiteral(
            "HOME=/nonexistent setpriv --reuid=65534 --regid=65534 --clear-groups \"$OSTREL\"");
    }
    const int status = runShell(dir, project, run + QStringLiteral(" layout \"$PROJECT\" -o locked/out.xml"));
    QFile::setPermissions(folder, readAndEnter | QFileDevice::WriteOwner);
    EXPECT_EQ(status, 0);
    const QByteArray written = readFile(target);
    EXPECT_TRUE(written.startsWith("<?xml") && written.contains(" W=\"")) << written.toStdString();
}

// AddressSanitizer reserves far more address space than the limit below leaves it.
#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_ADDRESS_SANITIZER 1
#endif
#endif

#if !defined(OSTREL_ADDRESS_SANITIZER)
TEST(CliOutput, RunningOutOfMemoryIsAFailureThatNamesTheFileAndLeavesNothingBehind)
{
    // A SWITCH of 200,000 CASE items: a small project whose Word document needs far more memory
    // than the 300 MB of address space the program gets here (about 450 MB at its peak).
    QTemporaryDir dir;
    QByteArray xml =
        "<Root Mode=\"0\"><FUNCTION Mode=\"1201\" Caption=\"f\"><SWITCH Mode=\"801\" Caption=\"k\">";
    for (int i = 0; i < 200000; ++i)
        xml += "<CASE Mode=\"804\" Caption=\"case " + QByteArray::number(i) +
               ":\"><CODE Mode=\"210\" Caption=\"x\"/></CASE>";
    const QString project = writeFile(dir, QStringLiteral("switch.xml"), xml + "</SWITCH></FUNCTION></Root>");
    // 100,000 statements in a row, whose PDF page the PDF engine gathers and compresses in memory
    // when the painting ends (about 300 MB at its peak).
    QByteArray row = "<Root Mode=\"0\"><FUNCTION Mode=\"1201\" Caption=\"f\">";
    for (int i = 0; i < 100000; ++i)
        row += "<CODE Mode=\"210\" Caption=\"statement " + QByteArray::number(i) + "\"/>";
    const QString statements = writeFile(dir, QStringLiteral("row.xml"), row + "</FUNCTION></Root>");
    const struct
    {
        QString project;
        int kilobytes;
        const char* out;
    } cases[] = {{project, 300000, "chart.docx"}, {statements, 250000, "chart.pdf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        QProcess shell;
        shell.setWorkingDirectory(dir.path());
        shell.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("ulimit -v %1 && exec '%2' export '%3' -o %4")
                                       .arg(c.kilobytes)
                                       .arg(QStringLiteral(OSTREL_CLI), c.project, QLatin1String(c.out))});
        ASSERT_TRUE(shell.waitForFinished(120000));
        EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit) << "the program was killed by a signal";
        EXPECT_EQ(shell.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(shell.readAllStandardError());
        EXPECT_TRUE(
            err.endsWith(QStringLiteral("Cannot write %1: not enough memory\n").arg(QLatin1String(c.out))))
            << err.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{QStringLiteral("row.xml"), QStringLiteral("switch.xml")}))
            << "no file and no temporary file is left";
    }
}
#endif

TEST(CliOutput, TheProcesssOwnStreamsAreWrittenWhereTheyStandNotReplaced)
{
    QTemporaryDir dir;
    const QString project = examplePath("factorial.xml");
    const QByteArray code = runOstrel({QStringLiteral("generate"), project}).out;
    const QByteArray layout = runOstrel({QStringLiteral("layout"), project}).out;
    const QString reference = dir.filePath(QStringLiteral("reference.svg"));
    ASSERT_EQ(runOstrel({QStringLiteral("export"), project, QStringLiteral("-o"), reference}).status, 0);
    const QByteArray svg = readFile(reference);
    ASSERT_FALSE(code.isEmpty());
    ASSERT_TRUE(svg.startsWith("<?xml"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/stdout"), dir.filePath(QStringLiteral("to-stdout"))));
    struct Case
    {
        const char* script;
        QByteArray expected; // what "file" holds afterwards
    };
    const Case cases[] = {
        {"echo KEEP > file; \"$OSTREL\" export \"$PROJECT\" --format svg -o /dev/stdout >> file",
         "KEEP\n" + svg},
        {"{ echo HEADER; \"$OSTREL\" generate \"$PROJECT\" -o /dev/stdout; echo FOOTER; } > file",
         "HEADER\n" + code + "FOOTER\n"},
        {"echo KEEP > file; \"$OSTREL\" layout \"$PROJECT\" -o /proc/self/fd/1 >> file", "KEEP\n" + layout},
        {"echo KEEP > file; \"$OSTREL\" generate \"$PROJECT\" -o /dev/stderr 2>> file", "KEEP\n" + code},
        {"echo KEEP > file; \"$OSTREL\" generate \"$PROJECT\" -o /dev/fd/3 3>> file", "KEEP\n" + code},
        // A link of the user's own that leads to standard output leads to the stream too.
        {"echo KEEP > file; \"$OSTREL\" generate \"$PROJECT\" -o to-stdout >> file", "KEEP\n" + code},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        QFile::remove(dir.filePath(QStringLiteral("file")));
        EXPECT_EQ(runShell(dir, project, QString::fromUtf8(c.script)), 0);
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("file"))), c.expected);
    }

    // A stream that is not open is refused, not created.
    EXPECT_EQ(runShell(dir, project, QStringLiteral("\"$OSTREL\" generate \"$PROJECT\" -o /dev/fd/7 7>&-")),
              1);

    // A link to a regular file is still followed and the file replaced whole.
    const QString target = writeFile(dir, QStringLiteral("target.c"), "old text that is longer than none");
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("link.c"))));
    EXPECT_EQ(runShell(dir, project, QStringLiteral("\"$OSTREL\" generate \"$PROJECT\" -o link.c")), 0);
    EXPECT_EQ(readFile(target), code);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("link.c"))).isSymbolicLink());
}

#endif

TEST(CliOutput, CodeAndPicturesAreNeverWrittenOverTheProjectItself)
{
    QTemporaryDir dir;
    const QByteArray original = readFile(examplePath("factorial.xml"));
    const QString project = writeFile(dir, QStringLiteral("factorial.xml"), original);
    const QString sameFile = dir.filePath(QStringLiteral("./sub/../factorial.xml"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString link = dir.filePath(QStringLiteral("link.xml"));
    ASSERT_TRUE(QFile::link(project, link));
    const QStringList runs[] = {
        {QStringLiteral("generate"), project, QStringLiteral("-o"), project},
        {QStringLiteral("generate"), project, QStringLiteral("-o"), sameFile},
        {QStringLiteral("generate"), link, QStringLiteral("--output"), project},
        {QStringLiteral("export"), project, QStringLiteral("-o"), project, QStringLiteral("--format"),
         QStringLiteral("png")},
        {QStringLiteral("export"), project, QStringLiteral("-o"), link, QStringLiteral("--format"),
         QStringLiteral("svg")},
    };
    for (const QStringList& args : runs) {
        const CliResult r = runOstrel(args);
        EXPECT_EQ(r.status, 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("project file"))) << r.err.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_EQ(readFile(project), original) << args.join(QLatin1Char(' ')).toStdString();
    }

    // The layout writes the project back with its positions, which is what it is for.
    const CliResult r = runOstrel({QStringLiteral("layout"), project, QStringLiteral("-o"), project});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(readFile(project).contains(" W=\"")) << "the positions are in the project";
}

} // namespace
} // namespace ostrel::test
