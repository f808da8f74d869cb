// The settings record and "Options.ini": defaults, the sixteen keys, the low-8-bit and Boolean
// rules, values that are no numbers, chart sizes kept within reason, and the remembered language
// left alone.
#include "settings/TVornConfig.h"
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace ostrel {
namespace {

// The file is truncated on each call, so the loops in the tests that reuse one folder replace the
// content each time. The QFile closes when it goes out of scope, before the path is read, and
// EXPECT is used because ASSERT cannot return from a function with a value.
QString writeIni(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("Options.ini"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// An empty path and a file that does not exist both give every default without complaint.
TEST(ReadSettings, MissingFileOrEmptyPathGivesEveryDefault)
{
    QTemporaryDir dir;
    for (const QString& path : {QString(), dir.filePath(QStringLiteral("absent.ini"))}) {
        const TVornConfig c = ReadSettings(path);
        EXPECT_EQ(c.LanguageByte, 0);
        EXPECT_EQ(c.Indent, 5);
        EXPECT_EQ(c.BaseWidth, 50);
        EXPECT_EQ(c.BaseHeight, 24);
        EXPECT_EQ(c.SpaceVert, 20);
        EXPECT_EQ(c.SpaceHorz, 15);
        EXPECT_EQ(c.FontName, QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(c.FontSize, 10);
        EXPECT_EQ(c.FontColor, 0);
        EXPECT_EQ(c.LineColor, 0);
        EXPECT_EQ(c.IFColor, 0x00FF00);
        EXPECT_EQ(c.SelectedColor, 0xFFFF00);
        EXPECT_EQ(c.Zoom, 1.0f);
        EXPECT_TRUE(c.DefaultShowDetail);
        EXPECT_TRUE(c.AddCaption);
        EXPECT_TRUE(c.AddComment);
        EXPECT_FALSE(c.GrowDecisions);
        EXPECT_EQ(c.WrapCaptions, 0);
        EXPECT_FALSE(c.SvgScreenStyle);
    }
}

#if defined(Q_OS_UNIX)
// Unix only, because a FIFO and /dev/zero are needed. The good file is the large one cut to 20
// bytes, which keeps exactly "[Main]\nBaseWidth=77\n" (7 + 13 bytes), so it reads as BaseWidth 77.
TEST(ReadSettings, OnlyARegularFileOfSaneSizeIsReadAndOneThatIsNotSaysWhy)
{
    QTemporaryDir dir;
    // A FIFO without a writer would keep the program waiting at start-up; /dev/zero never ends.
    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.ini"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString large = writeIni(dir, "[Main]\nBaseWidth=77\n" + QByteArray(MaxSettingsFileSize, ';'));
    const QString good = dir.filePath(QStringLiteral("good.ini"));
    ASSERT_TRUE(QFile::copy(large, good));
    ASSERT_TRUE(QFile::resize(good, 20));
    struct Case
    {
        QString path;
        const char* reason; // nullptr: the file is used
    };
    const Case cases[] = {
        {fifo, "it is not a regular file"},
        {zero, "it is not a regular file"},
        {dir.path(), "it is a folder"},
        {large, "it holds more than 1 MB"},
        {dir.filePath(QStringLiteral("absent.ini")), nullptr},
        {good, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Result status = Result::success();
        const TVornConfig config = ReadSettings(c.path, status);
        if (!c.reason) {
            EXPECT_TRUE(status.ok()) << status.error().toStdString();
            continue;
        }
        EXPECT_FALSE(status.ok());
        // A rejected file yields the message "Cannot read settings file <path>: <reason>", with
        // the extra clause only for the oversized file, and the config stays at its defaults, for
        // example BaseWidth 50.
        EXPECT_EQ(status.error(),
                  QStringLiteral("Cannot read settings file %1: ").arg(c.path) + QLatin1String(c.reason) +
                      QLatin1String(c.path == large ? ", more than a settings file does" : ""));
        EXPECT_EQ(config.BaseWidth, 50);
    }
    EXPECT_EQ(ReadSettings(good).BaseWidth, 77);
}
#endif

// Only [Main] counts, so Indent=9 under [Other] is ignored. CRLF line ends are read, and
// SelectedColor keeps its sign.
TEST(ReadSettings, ReadsEveryKeyOfSectionMain)
{
    QTemporaryDir dir;
    const QString path =
        writeIni(dir, "[Other]\r\nIndent=9\r\n[Main]\r\nLanguageID=3\r\nIndent=3\r\nBaseWidth=60\r\n"
                      "BaseHeight=30\r\nSpaceVert=7\r\nSpaceHorz=8\r\nFontName=DejaVu Sans\r\n"
                      "FontSize=12\r\nFontColor=255\r\nLineColor=16711680\r\nIFColor=65535\r\n"
                      "SelectedColor=-1\r\nAddCaption=0\r\nAddComment=0\r\nGrowDecisions=1\r\n"
                      "WrapCaptions=24\r\nSvgScreenStyle=1\r\n");
    const TVornConfig c = ReadSettings(path);
    EXPECT_EQ(c.Indent, 3);
    EXPECT_EQ(c.BaseWidth, 60);
    EXPECT_EQ(c.BaseHeight, 30);
    EXPECT_EQ(c.SpaceVert, 7);
    EXPECT_EQ(c.SpaceHorz, 8);
    EXPECT_EQ(c.FontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(c.FontSize, 12);
    EXPECT_EQ(c.FontColor, 255);
    EXPECT_EQ(c.LineColor, 16711680);
    EXPECT_EQ(c.IFColor, 65535);
    EXPECT_EQ(c.SelectedColor, -1);
    EXPECT_FALSE(c.AddCaption);
    EXPECT_FALSE(c.AddComment);
    EXPECT_TRUE(c.GrowDecisions);
    EXPECT_EQ(c.WrapCaptions, 24);
    EXPECT_TRUE(c.SvgScreenStyle);
}

// Negative widths mean no wrapping (0), and anything above MaxWrapColumns is capped there.
TEST(ReadSettings, WrapCaptionsBelowZeroNeverWrapsAndHugeValuesAreCapped)
{
    QTemporaryDir dir;
    const std::pair<const char*, int> cases[] = {
        {"-5", 0}, {"0", 0}, {"7", 7}, {"2000000000", MaxWrapColumns}};
    for (const auto& [text, expected] : cases) {
        const TVornConfig c = ReadSettings(writeIni(dir, QByteArray("[Main]\nWrapCaptions=") + text + "\n"));
        EXPECT_EQ(c.WrapCaptions, expected) << text;
    }
}

// Only the low byte is kept: 300 - 256 gives 44, 261 gives 5, 256 gives 0 and -1 gives 255. Any
// nonzero number, 2 and -1 included, reads as true.
TEST(ReadSettings, SmallFieldsKeepTheLowEightBitsAndBooleansAreNonZero)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* fontSize;
        const char* indent;
        const char* addCaption;
        int expectedFontSize;
        int expectedIndent;
        bool expectedCaption;
    };
    const Case cases[] = {
        {"300", "261", "2", 44, 5, true},
        {"256", "-1", "-1", 0, 255, true},
        {"72", "12", "0", 72, 12, false},
    };
    for (const Case& k : cases) {
        const QString path =
            writeIni(dir, QByteArray("[Main]\nFontSize=") + k.fontSize + "\nIndent=" + k.indent +
                              "\nAddCaption=" + k.addCaption + "\n");
        const TVornConfig c = ReadSettings(path);
        EXPECT_EQ(c.FontSize, k.expectedFontSize) << k.fontSize;
        EXPECT_EQ(c.Indent, k.expectedIndent) << k.indent;
        EXPECT_EQ(c.AddCaption, k.expectedCaption) << k.addCaption;
    }
}

// Empty values, trailing letters, decimals, a bare "0x", a number too big for 32 bits, a double
// minus and a word all leave every field at its default.
TEST(ReadSettings, ValuesThatAreNoNumbersKeepTheirDefaults)
{
    QTemporaryDir dir;
    for (const char* junk : {"", "abc", "12abc", "1.5", "0x", "99999999999", "--3", "True"}) {
        SCOPED_TRACE(junk);
        QByteArray ini = "[Main]\n";
        for (const char* key : {"BaseWidth", "BaseHeight", "SpaceVert", "SpaceHorz", "FontSize", "FontColor",
                                "LineColor", "IFColor", "SelectedColor", "Indent", "AddCaption", "AddComment",
                                "GrowDecisions", "WrapCaptions", "SvgScreenStyle"})
            ini += QByteArray(key) + "=" + junk + "\n";
        const TVornConfig c = ReadSettings(writeIni(dir, ini));
        EXPECT_EQ(c, TVornConfig());
    }
    // Binary rubbish and a file without the section are no better.
    EXPECT_EQ(ReadSettings(writeIni(dir, QByteArray("\x00\xff\xfe=[]\n\n=", 9))), TVornConfig());
    // Keys before any section header and under [Mainly] are ignored, so the section name has to
    // match exactly.
    EXPECT_EQ(ReadSettings(writeIni(dir, "BaseWidth=70\n[Mainly]\nBaseWidth=80\n")), TVornConfig());
}

// "$" marks hex here, so $80000000 reads as -2147483648 and clamps to 0, while $7FFFFFFF is
// 2147483647 and clamps to 10,000.
TEST(ReadSettings, ChartSizesBelowZeroReadAsZeroAndAboveTenThousandAsTenThousand)
{
    // A hand-edited file may hold any size; the chart only ever sees sizes from 0 to 10,000, and
    // those in between exactly as written.
    QTemporaryDir dir;
    const std::pair<const char*, std::int32_t> cases[] = {
        {"-100", 0},      {"-2147483648", 0}, {"$80000000", 0},      {"-1", 0},
        {"0", 0},         {"1", 1},           {"300", 300},          {"9999", 9999},
        {"10000", 10000}, {"10001", 10000},   {"2147483647", 10000}, {"$7FFFFFFF", 10000},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        QByteArray ini = "[Main]\n";
        for (const char* key : {"BaseWidth", "BaseHeight", "SpaceHorz", "SpaceVert"})
            ini += QByteArray(key) + "=" + text + "\n";
        const TVornConfig c = ReadSettings(writeIni(dir, ini));
        EXPECT_EQ(c.BaseWidth, expected);
        EXPECT_EQ(c.BaseHeight, expected);
        EXPECT_EQ(c.SpaceHorz, expected);
        EXPECT_EQ(c.SpaceVert, expected);
    }
}

// The comment line, LanguageID=3 and the [Window] section stay as they were. BaseWidth keeps its
// place but takes the config's 50. The keys the file lacked follow in the order a fresh file uses,
// colors are written in decimal (0x00FF00 is 65280), and the file reads back equal to c.
TEST(WriteSettings, WritesAllSeventeenKeysInOrderAndLeavesTheRestOfTheFileAlone)
{
    QTemporaryDir dir;
    const QString path =
        writeIni(dir, "; kept\r\n[Main]\r\nLanguageID=3\r\nBaseWidth=1\r\n[Window]\r\nTop=5\r\n");
    TVornConfig c;
    c.AddComment = false;
    c.FontName = QStringLiteral("Liberation Sans");
    c.SelectedColor = -1;
    c.GrowDecisions = true;
    c.WrapCaptions = 18;
    c.SvgScreenStyle = true;
    ASSERT_TRUE(WriteSettings(path, c));
    EXPECT_EQ(readAll(path),
              QByteArray("; kept\r\n[Main]\r\nLanguageID=3\r\nBaseWidth=50\r\nIndent=5\r\nBaseHeight=24\r\n"
                         "SpaceVert=20\r\nSpaceHorz=15\r\nLineColor=0\r\nIFColor=65280\r\n"
                         "SelectedColor=-1\r\nFontName=Liberation Sans\r\nFontSize=10\r\nFontColor=0\r\n"
                         "AddCaption=1\r\nAddComment=0\r\nGrowDecisions=1\r\nWrapCaptions=18\r\n"
                         "SvgScreenStyle=1\r\nChartStyle=0\r\n[Window]\r\nTop=5\r\n"));
    EXPECT_EQ(ReadSettings(path), c);
}

// ChartStyle=1 (Readable) turns on growing and a wrap of 30, unless explicit keys say otherwise.
// Any value other than 0 or 1, including junk, reads as Classic with Classic's settings.
TEST(ReadSettings, ReadableStyleGrowsAndWrapsUnlessTheKeysSayOtherwise)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* ini;
        ChartStyles style;
        bool grow;
        std::int32_t wrap;
    };
    const Case cases[] = {
        {"", ChartStyles::Classic, false, 0},
        {"ChartStyle=0\n", ChartStyles::Classic, false, 0},
        {"ChartStyle=1\n", ChartStyles::Readable, true, 30},
        {"ChartStyle=1\nGrowDecisions=0\n", ChartStyles::Readable, false, 30},
        {"ChartStyle=1\nWrapCaptions=0\n", ChartStyles::Readable, true, 0},
        {"ChartStyle=0\nGrowDecisions=1\nWrapCaptions=12\n", ChartStyles::Classic, true, 12},
        // Styles the program does not know, and junk, read as Classic.
        {"ChartStyle=2\n", ChartStyles::Classic, false, 0},
        {"ChartStyle=-1\n", ChartStyles::Classic, false, 0},
        {"ChartStyle=yes\n", ChartStyles::Classic, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ini);
        const TVornConfig c = ReadSettings(writeIni(dir, QByteArray("[Main]\n") + k.ini));
        EXPECT_EQ(c.ChartStyle, k.style);
        EXPECT_EQ(c.GrowDecisions, k.grow);
        EXPECT_EQ(c.WrapCaptions, k.wrap);
    }
}

// Readable sets grow and a wrap of 30, and going back to Classic restores a default config. A wrap
// of the user's own, 12, is neither 0 nor 30 and is left alone.
TEST(SetChartStyle, CaptionSettingsFollowTheStyleUnlessChosenApart)
{
    TVornConfig c;
    setChartStyle(c, ChartStyles::Readable);
    EXPECT_TRUE(c.GrowDecisions);
    EXPECT_EQ(c.WrapCaptions, 30);
    setChartStyle(c, ChartStyles::Classic);
    EXPECT_EQ(c, TVornConfig());

    // A wrap width of the user's own survives both switches; the style's grow setting follows.
    c.WrapCaptions = 12;
    setChartStyle(c, ChartStyles::Readable);
    EXPECT_TRUE(c.GrowDecisions);
    EXPECT_EQ(c.WrapCaptions, 12);
    setChartStyle(c, ChartStyles::Classic);
    EXPECT_FALSE(c.GrowDecisions);
    EXPECT_EQ(c.WrapCaptions, 12);

    // Written and read back, the style and its settings come back as they were.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("style.ini"));
    setChartStyle(c, ChartStyles::Readable);
    ASSERT_TRUE(WriteSettings(path, c));
    EXPECT_EQ(ReadSettings(path), c);
}

// A fresh file is written with CRLF line ends and no LanguageID line; SelectedColor 16776960 is
// the default 0xFFFF00.
TEST(WriteSettings, AFreshFileGetsSectionMainWithoutALanguage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.ini"));
    ASSERT_TRUE(WriteSettings(path, TVornConfig()));
    const QByteArray text = readAll(path);
    EXPECT_EQ(
        text,
        QByteArray("[Main]\r\nIndent=5\r\nBaseWidth=50\r\nBaseHeight=24\r\nSpaceVert=20\r\nSpaceHorz=15\r\n"
                   "LineColor=0\r\nIFColor=65280\r\nSelectedColor=16776960\r\nFontName=MS Sans Serif\r\n"
                   "FontSize=10\r\nFontColor=0\r\nAddCaption=1\r\nAddComment=1\r\nGrowDecisions=0\r\n"
                   "WrapCaptions=0\r\nSvgScreenStyle=0\r\nChartStyle=0\r\n"));
}

// A path inside a folder that does not exist makes WriteSettings return false.
TEST(WriteSettings, AFileThatCannotBeWrittenIsReportedNotThrown)
{
    QTemporaryDir dir;
    EXPECT_FALSE(WriteSettings(dir.filePath(QStringLiteral("no/such/folder/Options.ini")), TVornConfig()));
}

// The ASSERT fails the test, rather than skipping it, when the program's folder is not writable.
TEST(SettingsFilePath, LivesBesideTheProgramWhenThatFolderIsWritable)
{
    const QString dir = QCoreApplication::applicationDirPath();
    ASSERT_TRUE(QFileInfo(dir).isWritable());
    EXPECT_EQ(settingsFilePath(), QDir(dir).filePath(QStringLiteral("Options.ini")));
}

} // namespace
} // namespace ostrel
