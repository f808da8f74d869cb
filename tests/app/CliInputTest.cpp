// Inputs that never end or are larger than any project: refused with a message instead of being
// read until memory runs out.
#include "CliTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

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
        QString named;
    };
    const QString zero = QStringLiteral("/dev/zero");
    const Case cases[] = {
        {{QStringLiteral("generate"), zero}, zero},
        {{QStringLiteral("export"), zero, QStringLiteral("-o"), out}, zero},
        {{QStringLiteral("layout"), huge}, huge},
        {{QStringLiteral("generate"), project, QStringLiteral("--settings"), zero}, zero},
        {{QStringLiteral("layout"), project, QStringLiteral("--settings"), huge}, huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliResult r = runOstrel(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err,
                  QStringLiteral("Cannot read %1: it holds more than 1 GiB, more than Ostrel reads from one "
                                 "file.\n")
                      .arg(c.named));
        EXPECT_FALSE(QFile::exists(out));
    }
}

} // namespace
} // namespace ostrel::test
