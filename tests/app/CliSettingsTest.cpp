// Settings files as a hand edit may leave them: every export format and the layout still work,
// and sizes outside 0 to 10,000 draw exactly as the nearest of the two.
#include "../common/CliTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Builds a [Main] section that sets all four size keys to the same raw text, so sizes("5") gives
// "[Main]\nBaseWidth=5\nBaseHeight=5\nSpaceHorz=5\nSpaceVert=5\n" and extreme integers reach the
// program unparsed.
QByteArray sizes(const char* value)
{
    QByteArray ini = "[Main]\n";
    for (const char* key : {"BaseWidth", "BaseHeight", "SpaceHorz", "SpaceVert"})
        ini += QByteArray(key) + '=' + value + '\n';
    return ini;
}

TEST(CliSettings, AnySettingsFileExportsEveryFormatAndLaysOut)
{
    QTemporaryDir dir;
    // One settings file per entry: a negative width alone, every size at the lowest and at the
    // highest int, every size at 1 with a large font, and a zero font size with an unusual font
    // name and colour values.
    const QByteArray files[] = {
        "[Main]\nBaseWidth=-100\n",
        sizes("-2147483648"),
        sizes("2147483647"),
        "[Main]\nBaseWidth=1\nBaseHeight=1\nSpaceHorz=1\nSpaceVert=1\nFontSize=255\n",
        "[Main]\nFontSize=0\nFontName=\xff\xfe no such font\nLineColor=-1\nIFColor=$FFFFFFFF\n",
    };
    const QString project = examplePath("file-reader.xml");
    for (const QByteArray& content : files) {
        SCOPED_TRACE(content.toStdString());
        const QString ini = writeFile(dir, QStringLiteral("hostile.ini"), content);
        for (const char* format : {"png", "bmp", "svg", "docx", "vsdx"}) {
            const QString out = dir.filePath(QStringLiteral("chart.") + QLatin1String(format));
            // Removing the output first means the non-empty check below cannot pass on a file left
            // by an earlier format or settings file.
            QFile::remove(out);
            const CliResult r = runOstrel({QStringLiteral("export"), project, QStringLiteral("-o"), out,
                                           QStringLiteral("--settings"), ini});
            EXPECT_EQ(r.status, 0) << format << ": " << r.err.toStdString();
            EXPECT_FALSE(readFile(out).isEmpty()) << format;
        }
        const CliResult layout =
            runOstrel({QStringLiteral("layout"), project, QStringLiteral("--settings"), ini});
        EXPECT_EQ(layout.status, 0) << layout.err.toStdString();
        // With no -o the layout goes to standard output, so the laid-out project must show its
        // root element there.
        EXPECT_TRUE(layout.out.contains("<Root")) << layout.err.toStdString();
    }
}

TEST(CliSettings, SizesBeyondTheRangeDrawAsTheNearestEnd)
{
    QTemporaryDir dir;
    // Exports the example project to chart.png under the given settings, rewriting s.ini on each
    // call, and loads the picture for comparison.
    const auto picture = [&](const QByteArray& ini) {
        const QString out = dir.filePath(QStringLiteral("chart.png"));
        const CliResult r =
            runOstrel({QStringLiteral("export"), examplePath("file-reader.xml"), QStringLiteral("-o"), out,
                       QStringLiteral("--settings"), writeFile(dir, QStringLiteral("s.ini"), ini)});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return QImage(out);
    };
    const QImage zero = picture("[Main]\nBaseWidth=0\n");
    ASSERT_FALSE(zero.isNull());
    // Width 1 must differ from width 0, which shows BaseWidth changes the picture at all, so the
    // equality for -100 is not true by accident.
    EXPECT_EQ(picture("[Main]\nBaseWidth=-100\n"), zero);
    EXPECT_NE(picture("[Main]\nBaseWidth=1\n"), zero);
    const QImage most = picture(sizes("10000"));
    ASSERT_FALSE(most.isNull());
    // At the top end the highest int must draw as 10000, and at the bottom the lowest int as 0.
    EXPECT_EQ(picture(sizes("2147483647")), most);
    EXPECT_EQ(picture(sizes("-2147483648")), picture(sizes("0")));
}

} // namespace
} // namespace ostrel::test
