// Every command under a heap too small for its work: it either succeeds with a complete file or
// fails with "not enough memory" that names a file, exit status 1 and no file left behind; never
// a signal, never a project or picture with parts missing. The heap is limited by a preloaded
// allocation budget (tests/tools/AllocationBudget.cc), the same on every machine.
#include "../common/CliTestSupport.h"

#include "model/ProjectDocument.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel::test {
namespace {

// AddressSanitizer has its own allocator, which the budget cannot stand in for.
#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_OWN_ALLOCATOR 1
#endif
#endif

#if !defined(OSTREL_OWN_ALLOCATOR)

struct BudgetRun
{
    bool signalled = false;
    int status = -1;
    QString err;
};

BudgetRun runWithBudget(const QTemporaryDir& dir, const QStringList& args, int megabytes)
{
    QProcess p;
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(OSTREL_ALLOCATION_BUDGET));
    env.insert(QStringLiteral("OSTREL_ALLOCATION_BUDGET_MB"), QString::number(megabytes));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(OSTREL_CLI), args);
    BudgetRun r;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        r.signalled = true;
        return r;
    }
    r.signalled = p.exitStatus() != QProcess::NormalExit;
    r.status = p.exitCode();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// A project of about 2 MB: a SWITCH of 3,000 CASE items, each with a statement whose caption,
// source and comment are a few hundred characters long. Every command needs 10 to 60 MB for it.
QByteArray bigProject()
{
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root Mode=\"0\" Caption=\"big\">"
        "<FUNCTION Mode=\"1201\" Caption=\"f\" Source=\"void f()\"><SWITCH Mode=\"801\" Caption=\"k\">";
    const QByteArray text(150, 'x');
    for (int i = 0; i < 3000; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "<CASE Mode=\"804\" Caption=\"case " + n + ":\"><CODE Mode=\"210\" Caption=\"c" + n + text +
               "\" Source=\"x = " + n + "; // " + text + "\" Comment=\"" + text + "\"/></CASE>";
    }
    return xml + "</SWITCH></FUNCTION></Root>\n";
}

// A C file of about 6 MB: statements, and one comment of 5 MB that must reach the project whole.
constexpr qsizetype kCommentSize = 5 * 1024 * 1024;
QByteArray bigSource()
{
    QByteArray code = "int main()\n{\n";
    for (int i = 0; i < 20000; ++i)
        code += "    x = " + QByteArray::number(i) + "; /* a short comment on the statement */\n";
    code += "    /* " + QByteArray(kCommentSize, 'c') + " */\n    return 0;\n}\n";
    return code;
}

// A failure ends with one line that says the memory ran out and names a file; only warnings
// come before it.
void expectMemoryFailure(const BudgetRun& r, const QStringList& names)
{
    EXPECT_EQ(r.status, 1);
    QStringList lines = r.err.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.size() >= 2 && lines.takeLast().isEmpty()) << r.err.toStdString();
    const QString last = lines.isEmpty() ? QString() : lines.takeLast();
    bool named = false;
    for (const QString& name : names)
        named = named || last.contains(name);
    EXPECT_TRUE(last.endsWith(QStringLiteral(": not enough memory")) && named) << r.err.toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral("warning:"))) << r.err.toStdString();
}

TEST(CliMemory, EveryCommandFailsCleanlyOrSucceedsWholeAtEveryHeapSize)
{
    QTemporaryDir dir;
    const QString project = writeFile(dir, QStringLiteral("big.xml"), bigProject());
    const QString source = writeFile(dir, QStringLiteral("big.c"), bigSource());
    const QStringList inputs = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    struct Command
    {
        QStringList args; // the output is "out" with the extension given
        QString out;
    };
    const auto exportTo = [&](const char* extension) {
        const QString out = QStringLiteral("out.") + QLatin1String(extension);
        return Command{{QStringLiteral("export"), project, QStringLiteral("-o"), out}, out};
    };
    const Command commands[] = {
        {{QStringLiteral("generate"), project, QStringLiteral("-o"), QStringLiteral("out.c")},
         QStringLiteral("out.c")},
        {{QStringLiteral("layout"), project, QStringLiteral("-o"), QStringLiteral("out.xml")},
         QStringLiteral("out.xml")},
        {{QStringLiteral("import"), source, QStringLiteral("-o"), QStringLiteral("out.xml")},
         QStringLiteral("out.xml")},
        exportTo("svg"),
        exportTo("png"),
        exportTo("bmp"),
        exportTo("docx"),
        exportTo("vsdx"),
        exportTo("pdf"),
        exportTo("mmd"),
        exportTo("puml"),
        {{QStringLiteral("export"), project, QStringLiteral("-o"), QStringLiteral("out.png"),
          QStringLiteral("--full-size")},
         QStringLiteral("out.png")},
    };
    for (const Command& c : commands) {
        bool failed = false;
        for (const int megabytes : {4, 16, 32, 64, 128}) {
            SCOPED_TRACE(
                (c.args.join(QLatin1Char(' ')) + QStringLiteral(" with %1 MB").arg(megabytes)).toStdString());
            const BudgetRun r = runWithBudget(dir, c.args, megabytes);
            ASSERT_FALSE(r.signalled) << r.err.toStdString();
            QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            if (r.status == 0) {
                EXPECT_TRUE(files.removeOne(c.out)) << "a success writes its file";
                QFile::remove(dir.filePath(c.out));
            } else {
                failed = true;
                expectMemoryFailure(r, {c.out, c.args[1]});
            }
            EXPECT_EQ(files, inputs) << "nothing else is left behind";
        }
        EXPECT_TRUE(failed) << "the smallest heap is too small for every command";
    }
}

TEST(CliMemory, ImportedTextIsNeverLostToAFailedAllocation)
{
    // A large comment whose copy into the project fails must fail the import, not leave the
    // comment out of a project that is written as if nothing happened.
    QTemporaryDir dir;
    const QString source = writeFile(dir, QStringLiteral("big.c"), bigSource());
    for (int megabytes = 12; megabytes <= 64; megabytes += 2) {
        SCOPED_TRACE(megabytes);
        const BudgetRun r = runWithBudget(
            dir, {QStringLiteral("import"), source, QStringLiteral("-o"), QStringLiteral("p.xml")},
            megabytes);
        ASSERT_FALSE(r.signalled) << r.err.toStdString();
        if (r.status != 0) {
            expectMemoryFailure(r, {QStringLiteral("p.xml")});
            EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("p.xml"))));
            continue;
        }
        ProjectDocument imported;
        ASSERT_TRUE(imported.load(dir.filePath(QStringLiteral("p.xml"))).ok());
        // The comment's run of letters, as long as it was written.
        const QByteArray saved = imported.toText();
        qsizetype longest = 0, run = 0;
        for (const char ch : saved) {
            run = ch == 'c' ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_EQ(longest, kCommentSize) << "the whole comment is in the project";
        QFile::remove(dir.filePath(QStringLiteral("p.xml")));
    }
}

TEST(CliMemory, AProjectTooLargeToReadIsReportedAsSuchNotAsBadXml)
{
    QTemporaryDir dir;
    const QString project = writeFile(dir, QStringLiteral("big.xml"), bigProject());
    bool reported = false;
    for (int megabytes = 2; megabytes <= 40; megabytes += 2) {
        const BudgetRun r = runWithBudget(dir, {QStringLiteral("generate"), project}, megabytes);
        ASSERT_FALSE(r.signalled);
        EXPECT_FALSE(r.err.contains(QStringLiteral("well-formed")))
            << megabytes << ": " << r.err.toStdString();
        reported = reported || r.err == project + QStringLiteral(": not enough memory\n");
    }
    EXPECT_TRUE(reported) << "some heap size fails while the project is read";
}

#endif

} // namespace
} // namespace ostrel::test
