// The program started as a user starts it: with no command it opens the window and stays up,
// also when the file it is given cannot be opened.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts `ostrel ARGS` on the offscreen platform, lets it run for a while and reports whether it
// was still running; then ends it.
bool staysUp(const QStringList& args)
{
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(OSTREL_CLI), args);
    if (!process.waitForStarted(10000))
        return false;
    const bool finishedEarly = process.waitForFinished(2500);
    if (finishedEarly)
        return false;
    process.kill();
    process.waitForFinished(5000);
    return true;
}

TEST(WindowProcess, TheWindowComesUpAndStaysUp)
{
    const struct
    {
        QStringList args;
        const char* what;
    } cases[] = {
        {{}, "no file"},
        {{QStringLiteral(OSTREL_EXAMPLES "/menu-loop.xml")}, "an example"},
        {{QStringLiteral(OSTREL_FIXTURES "/bad-not-well-formed.xml")}, "a broken file"},
        {{QStringLiteral("/no/such/project.xml")}, "a missing file"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(staysUp(c.args)) << c.what;
}

} // namespace
