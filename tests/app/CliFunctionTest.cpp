// One function at a time on the command line: --root takes a function's caption or name, and
// export --each-function writes one file a function, named after it.
#include "../common/CliTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Two functions captioned "merge(int a[])" (the second must not win), one whose caption holds a
// slash, and top-level code outside every function.
const char kProject[] = R"xml(<Root Mode="0" Caption="sorts" Expanded="True">
  <F Mode="1201" Caption="merge_sort(int a[], int n)" Source="void merge_sort(int a[], int n)" Expanded="True">
    <C Mode="210" Caption="split in halves" Source="m = n / 2;"/>
  </F>
  <F Mode="1201" Caption="merge(int a[])" Source="void merge(int a[])" Expanded="True">
    <C Mode="210" Caption="first merge body" Source="x = 1;"/>
  </F>
  <F Mode="1201" Caption="merge(int a[])" Source="void merge(int a[], int n)" Expanded="True">
    <C Mode="210" Caption="second merge body" Source="y = 2;"/>
  </F>
  <F Mode="1201" Caption="either/or" Source="void either_or()" Expanded="True">
    <C Mode="210" Caption="choose" Source="z = 3;"/>
  </F>
  <C Mode="210" Caption="main program" Source="merge_sort(a, 9);"/>
</Root>)xml";

// Each test gets its own temporary folder holding sorts.xml, written from kProject in SetUp.
class CliFunction : public ::testing::Test
{
protected:
    void SetUp() override { project = writeFile(dir, QStringLiteral("sorts.xml"), kProject); }
    // A path inside that folder, used for outputs.
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString project;
};

TEST_F(CliFunction, RootTakesTheFirstFunctionWithThatCaptionOrName)
{
    // Exports the chart of the chosen root as Mermaid into f.mmd, overwriting it each call, and
    // returns the file's bytes.
    const auto mermaid = [&](const QString& root) {
        const CliResult r = runOstrel({QStringLiteral("export"), project, QStringLiteral("-o"),
                                       path(QStringLiteral("f.mmd")), QStringLiteral("--root"), root});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return readFile(path(QStringLiteral("f.mmd")));
    };
    // "merge" is no caption, so it must match a name; the first match is the second function, and
    // merge_sort, whose name only begins with "merge", is passed over.
    const QByteArray first = mermaid(QStringLiteral("merge"));
    EXPECT_TRUE(first.contains("first merge body")) << first.toStdString();
    EXPECT_FALSE(first.contains("second merge body") || first.contains("split in halves") ||
                 first.contains("main program"));
    // A number counts functions from 0 in document order: 0 is merge_sort, 1 the first merge, 3
    // either/or.
    EXPECT_EQ(mermaid(QStringLiteral("1")), first);
    // The caption two functions share also gives the first of them.
    EXPECT_EQ(mermaid(QStringLiteral("merge(int a[])")), first);
    EXPECT_EQ(mermaid(QStringLiteral("merge_sort")), mermaid(QStringLiteral("0")));
    // A slash in a caption is matched as it stands.
    EXPECT_EQ(mermaid(QStringLiteral("either/or")), mermaid(QStringLiteral("3")));
}

TEST_F(CliFunction, ARootThatNamesNoFunctionListsThemAsAUsageError)
{
    // Status 2 marks a mistake in the command line; the message quotes the root and lists every
    // function's caption in document order, duplicates included.
    const CliResult r = runOstrel(
        {QStringLiteral("layout"), project, QStringLiteral("--root"), QStringLiteral("quick_sort")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--root 'quick_sort'"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral(
        "the functions are: merge_sort(int a[], int n), merge(int a[]), merge(int a[]), either/or")))
        << r.err.toStdString();

    const QString bare =
        writeFile(dir, QStringLiteral("bare.xml"), R"(<Root Mode="0"><C Mode="210" Caption="x"/></Root>)");
    // A project with no function elements gets its own message instead of an empty list.
    const CliResult none =
        runOstrel({QStringLiteral("layout"), bare, QStringLiteral("--root"), QStringLiteral("main")});
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.err.contains(QStringLiteral("the project has no functions"))) << none.err.toStdString();
}

TEST_F(CliFunction, EachFunctionWritesOneFileAFunctionNamedAfterIt)
{
    // Each format writes into its own folder, charts-svg and so on, so the listings do not mix.
    for (const char* format : {"svg", "png", "pdf"}) {
        SCOPED_TRACE(format);
        const QString out = path(QStringLiteral("charts-") + QLatin1String(format));
        const CliResult r =
            runOstrel({QStringLiteral("export"), project, QStringLiteral("--each-function"),
                       QStringLiteral("-o"), out, QStringLiteral("--format"), QLatin1String(format)});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QString ext = QLatin1Char('.') + QLatin1String(format);
        // File names come from captions: the second "merge(int a[])" gets "-2", and the slash in
        // "either/or" becomes "_", while parentheses, brackets and spaces are kept.
        QStringList expected{QStringLiteral("merge_sort(int a[], int n)"), QStringLiteral("merge(int a[])"),
                             QStringLiteral("merge(int a[])-2"), QStringLiteral("either_or")};
        for (QString& name : expected)
            name += ext;
        // Sorted so the comparison matches the listing's name order.
        expected.sort();
        EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), expected);
        // PNG files must decode and PDF files must begin with the PDF header; SVG contents are
        // checked below.
        for (const QString& name : expected) {
            const QByteArray bytes = readFile(QDir(out).filePath(name));
            if (QLatin1String(format) == QLatin1String("png")) {
                EXPECT_FALSE(QImage::fromData(bytes, "PNG").isNull()) << name.toStdString();
            } else if (QLatin1String(format) == QLatin1String("pdf")) {
                EXPECT_TRUE(bytes.startsWith("%PDF-")) << name.toStdString();
            }
        }
        if (QLatin1String(format) == QLatin1String("svg")) {
            // Each file holds its own function's chart and no other's.
            const QByteArray second = readFile(QDir(out).filePath(QStringLiteral("merge(int a[])-2.svg")));
            EXPECT_TRUE(second.contains("second merge body"));
            EXPECT_FALSE(second.contains("first merge body") || second.contains("main program"));
        }
    }
}

TEST_F(CliFunction, EachFunctionRefusesWhatItCannotDo)
{
    const QString file = writeFile(dir, QStringLiteral("a-file"), "x");
    const QString bare =
        writeFile(dir, QStringLiteral("bare.xml"), R"(<Root Mode="0"><C Mode="210" Caption="x"/></Root>)");
    const QString each = QStringLiteral("--each-function");
    // Each case is the export arguments, the expected exit status and a piece of the message: 2
    // for a mistake in the command line, 1 for one found only on running.
    const struct
    {
        QStringList args;
        int status;
        const char* message;
    } cases[] = {
        {{project, each, QStringLiteral("-o"), path(QStringLiteral("d"))},
         2,
         "--each-function needs --format"},
        {{project, each, QStringLiteral("-o"), path(QStringLiteral("d")), QStringLiteral("--format"),
          QStringLiteral("svg"), QStringLiteral("--root"), QStringLiteral("0")},
         2,
         "takes no --root"},
        {{project, each, QStringLiteral("-o"), file, QStringLiteral("--format"), QStringLiteral("svg")},
         1,
         "not a folder"},
        {{bare, each, QStringLiteral("-o"), path(QStringLiteral("d")), QStringLiteral("--format"),
          QStringLiteral("svg")},
         1,
         "has no functions"},
    };
    for (const auto& c : cases) {
        const CliResult r = runOstrel(QStringList{QStringLiteral("export")} + c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
    }
    // Refusals write nothing: the file given as -o keeps its one byte, and d holds no entries.
    EXPECT_EQ(readFile(file), "x");
    EXPECT_TRUE(QDir(path(QStringLiteral("d"))).isEmpty());
}

} // namespace
} // namespace ostrel::test
