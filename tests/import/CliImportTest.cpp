// `ostrel import`: a project that generate and export take at once, the errors with their place,
// and no output file (nor a changed one) when the import fails.
#include "../common/CliTestSupport.h"

#include "model/ProjectDocument.h"
#include "model/XmlAttributes.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The fixture folder comes from the OSTREL_FIXTURES macro and is joined to the subfolder by
// literal concatenation at compile time.
QString importFixture(const char* name)
{
    return QStringLiteral(OSTREL_FIXTURES "/import/") + QLatin1String(name);
}

TEST(CliImport, WritesAProjectThatGenerateAndExportTakeAtOnce)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("menu.xml"));
    const CliResult r =
        runOstrel({QStringLiteral("import"), importFixture("MenuLoop.cs"), QStringLiteral("-o"), out});
    // Status 0 and empty standard output: with -o the project goes only to the named file.
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());

    ProjectDocument project;
    ASSERT_TRUE(project.load(out).ok());
    EXPECT_EQ(attrQString(project.root(), "Caption"), QStringLiteral("MenuLoop"));
    EXPECT_EQ(attrQString(project.root(), "Language"), QStringLiteral("CSharp"));

    // The written project is fed straight to generate and export, so a file that loads but that
    // those commands reject still fails here.
    const CliResult code = runOstrel({QStringLiteral("generate"), out});
    ASSERT_EQ(code.status, 0) << code.err.toStdString();
    EXPECT_TRUE(code.out.contains("switch (line)\r\n")) << code.out.toStdString();
    const CliResult svg = runOstrel(
        {QStringLiteral("export"), out, QStringLiteral("-o"), dir.filePath(QStringLiteral("menu.svg"))});
    EXPECT_EQ(svg.status, 0) << svg.err.toStdString();

    // Without -o the project goes to standard output.
    const CliResult stdoutRun = runOstrel({QStringLiteral("import"), importFixture("Shapes.pas")});
    ASSERT_EQ(stdoutRun.status, 0) << stdoutRun.err.toStdString();
    EXPECT_TRUE(stdoutRun.out.contains("Language=\"Delphi\"")) << stdoutRun.out.toStdString();
}

TEST(CliImport, AFailedImportNamesThePlaceAndWritesNothing)
{
    QTemporaryDir dir;
    const QString bad = writeFile(dir, QStringLiteral("bad.c"), "int main(void)\n{\n    return 0;\n");
    const QString fresh = dir.filePath(QStringLiteral("fresh.xml"));
    CliResult r = runOstrel({QStringLiteral("import"), bad, QStringLiteral("-o"), fresh});
    EXPECT_EQ(r.status, 1);
    // The place 2:1 is the line and column of the '{' that opens main, which the file never closes
    // before it ends.
    EXPECT_EQ(r.err.trimmed(), bad + QStringLiteral(":2:1: unbalanced braces: this '{' is never closed"));
    EXPECT_FALSE(QFile::exists(fresh));

    // The same failing import is aimed at a file that already exists, and its old bytes must stay
    // unchanged.
    const QString existing = writeFile(dir, QStringLiteral("old.xml"), "keep me");
    r = runOstrel({QStringLiteral("import"), bad, QStringLiteral("-o"), existing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile(existing), QByteArray("keep me"));
}

TEST(CliImport, LanguageFromExtensionOrOption)
{
    QTemporaryDir dir;
    const QString odd = writeFile(dir, QStringLiteral("code.txt"), "x := 1;\n");
    CliResult r = runOstrel({QStringLiteral("import"), odd});
    // A .txt extension names no language, so the run stops with status 2, not the failed-import
    // status 1, and the message mentions --language.
    EXPECT_EQ(r.status, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("--language"))) << r.err.toStdString();

    r = runOstrel({QStringLiteral("import"), odd, QStringLiteral("--language"), QStringLiteral("pascal")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The language name is given in lower case here, and the one assignment comes back whole as a
    // Source attribute.
    EXPECT_TRUE(r.out.contains("Source=\"x := 1;\"")) << r.out.toStdString();

    r = runOstrel({QStringLiteral("import"), odd, QStringLiteral("--language"), QStringLiteral("cobol")});
    EXPECT_EQ(r.status, 2);

    // Standard input needs the language named.
    r = runOstrel({QStringLiteral("import"), QStringLiteral("-")});
    EXPECT_EQ(r.status, 2);
    // This run needs text written to its standard input, so the process is started directly;
    // closeWriteChannel ends that input so the import can finish.
    QProcess p;
    p.start(QStringLiteral(OSTREL_CLI), {QStringLiteral("import"), QStringLiteral("-"),
                                         QStringLiteral("--language"), QStringLiteral("js")});
    p.write("while (busy()) { tick(); }\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QByteArray project = p.readAllStandardOutput();
    // The loop condition busy() becomes both Caption and Source of its node, and input from
    // standard input gives the project the caption stdin.
    EXPECT_TRUE(project.contains("Mode=\"601\" Caption=\"busy()\" Source=\"busy()\""))
        << project.toStdString();
    EXPECT_TRUE(project.contains("Caption=\"stdin\"")) << project.toStdString();
}

} // namespace
} // namespace ostrel::test
