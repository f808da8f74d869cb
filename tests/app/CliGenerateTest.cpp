// The command line as a user runs it: `ostrel generate` on real files, its options, exit codes
// and messages.
#include "../common/CliTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using ostrel::test::CliResult;
using ostrel::test::fixturePath;
using ostrel::test::readFile;
using ostrel::test::runOstrel;
using ostrel::test::writeFile;

// Ends every line, the last included, with CR LF, so a trailing "" yields a final empty line:
// crlf({"a", ""}) is "a\r\n\r\n".
QByteArray crlf(std::initializer_list<const char*> lines)
{
    QByteArray out;
    for (const char* l : lines)
        out += QByteArray(l) + "\r\n";
    return out;
}

// The expected C/C++ output of function-with-if.xml with an empty settings file: each caption as a
// // line, five spaces of indent a level, and "};" after both the IF and the function.
const QByteArray kCpp =
    crlf({"//New file", "Newfile.c", "", "//NewFunction", "void NewFunction();", "{", "     //TRUE",
          "     if (TRUE)", "     {", "          //YES", "     }", "     else", "     {", "          //NO",
          "     };  //end of IF [TRUE]", "};", ""});
// Java closes its blocks with a brace alone, CSharp its functions.
const QByteArray kJava =
    crlf({"//New file", "Newfile.c", "", "//NewFunction", "void NewFunction();", "{", "     //TRUE",
          "     if (TRUE)", "     {", "          //YES", "     }", "     else", "     {", "          //NO",
          "     }  //end of IF [TRUE]", "};", ""});
// CSharp differs from C/C++ only in the function's closing brace.
const QByteArray kCSharp =
    crlf({"//New file", "Newfile.c", "", "//NewFunction", "void NewFunction();", "{", "     //TRUE",
          "     if (TRUE)", "     {", "          //YES", "     }", "     else", "     {", "          //NO",
          "     };  //end of IF [TRUE]", "}", ""});
// Delphi puts begin and end where the others put braces, with "end else begin" on one line.
const QByteArray kDelphi =
    crlf({"//New file", "Newfile.c", "", "//NewFunction", "void NewFunction();", "begin", "     //TRUE",
          "     if TRUE then begin", "          //YES", "     end else begin", "          //NO",
          "     end;  //end of IF [TRUE]", "end;", ""});

class CliGenerate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before its body runs.
        ASSERT_TRUE(dir.isValid());
        // Every run names its settings, so an Options.ini beside the program cannot interfere.
        settings = writeFile(dir, QStringLiteral("defaults.ini"), "");
    }
    // Appends --settings after the given arguments, so every run through here uses the empty
    // defaults file.
    CliResult generate(QStringList args)
    {
        return runOstrel(QStringList{QStringLiteral("generate")} + args +
                         QStringList{QStringLiteral("--settings"), settings});
    }

    QTemporaryDir dir;
    QString settings;
};

TEST_F(CliGenerate, PrintsTheCodeOfAProjectInTheChosenLanguage)
{
    const QString file = fixturePath("function-with-if.xml");
    // Language names match without regard to case and through short aliases such as cpp, cs,
    // pascal and js; JavaScript is the C/C++ text inside a script element, joined by lone carriage
    // returns rather than CR LF.
    const std::pair<const char*, QByteArray> cases[] = {
        {"C/Cpp", kCpp},
        {"cpp", kCpp},
        {"CSharp", kCSharp},
        {"cs", kCSharp},
        {"Java", kJava},
        {"java", kJava},
        {"Delphi", kDelphi},
        {"pascal", kDelphi},
        {"DELPHI", kDelphi},
        {"JavaScript", "<script type=\"text/javascript\">\r" + kCpp + "\r</script>"},
        {"js", "<script type=\"text/javascript\">\r" + kCpp + "\r</script>"},
    };
    for (const auto& [language, expected] : cases) {
        SCOPED_TRACE(language);
        const CliResult r = generate({file, QStringLiteral("--language"), QString::fromLatin1(language)});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, expected);
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
    // The --language=NAME form works as well as a separate value.
    EXPECT_EQ(generate({file, QStringLiteral("--language=Delphi")}).out, kDelphi);
}

TEST_F(CliGenerate, WithoutLanguageTheProjectsOwnLanguageDecidesElseCpp)
{
    const QByteArray project = readFile(fixturePath("function-with-if.xml"));
    // Only the exact project value "Delphi" selects Delphi; "Pascal" and "delphi", which
    // --language would accept, fall back to C/C++, while "Java" is taken as it stands.
    const std::pair<const char*, QByteArray> cases[] = {
        {"Delphi", kDelphi}, {"Pascal", kCpp}, {"delphi", kCpp}, {"Java", kJava}};
    for (const auto& [language, expected] : cases) {
        SCOPED_TRACE(language);
        QByteArray text = project;
        // The fixture must hold Language="C/Cpp" exactly for the replacement to take effect.
        text.replace("Language=\"C/Cpp\"", QByteArray("Language=\"") + language + "\"");
        const CliResult r = generate({writeFile(dir, QStringLiteral("p.xml"), text)});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, expected);
    }
    QByteArray noLanguage = project;
    // With the Language attribute removed, the output is C/C++.
    noLanguage.replace(" Language=\"C/Cpp\"", "");
    EXPECT_EQ(generate({writeFile(dir, QStringLiteral("p.xml"), noLanguage)}).out, kCpp);
}

TEST_F(CliGenerate, SettingsFileGivesIndentAndCommentOptions)
{
    const QString ini = writeFile(dir, QStringLiteral("o.ini"), "[Main]\r\nIndent=2\r\nAddCaption=0\r\n");
    // runOstrel is called directly because generate() would add a second --settings.
    const CliResult r = runOstrel(
        {QStringLiteral("generate"), fixturePath("function-with-if.xml"), QStringLiteral("--settings"), ini});
    EXPECT_EQ(r.status, 0);
    // Indent=2 gives two spaces a level, and AddCaption=0 drops the caption comment lines, though
    // the "//end of IF [TRUE]" after the closing brace stays.
    EXPECT_EQ(r.out, crlf({"Newfile.c", "", "void NewFunction();", "{", "  if (TRUE)", "  {", "  }", "  else",
                           "  {", "  };  //end of IF [TRUE]", "};", ""}));
}

TEST_F(CliGenerate, WritesToOutputFileInsteadOfStandardOutput)
{
    const QString out = dir.filePath(QStringLiteral("code.pas"));
    // With -o, standard output stays empty and the file gets the code.
    const CliResult r = generate({fixturePath("function-with-if.xml"), QStringLiteral("-o"), out,
                                  QStringLiteral("--language"), QStringLiteral("Delphi")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(readFile(out), kDelphi);
    // The long --output form replaces the file's contents; with no --language the project's C/C++
    // is used.
    EXPECT_EQ(generate({fixturePath("function-with-if.xml"), QStringLiteral("--output"), out}).status, 0);
    EXPECT_EQ(readFile(out), kCpp);
}

TEST_F(CliGenerate, FilesMissingKindsAndTextsAreRepairedBeforeGeneration)
{
    const CliResult r = generate({fixturePath("needs-repair.xml")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // The repaired IF and FOR show their captions as comments; the FOR has no header text, so its
    // parentheses are empty.
    EXPECT_EQ(r.out, crlf({"repair.c", "", "void f()", "{", "     //bigger", "     if (a > b)", "     {",
                           "          a = b;", "     }", "     else", "     {",
                           "     };  //end of IF [bigger]", "     //count", "     for ()", "     {",
                           "          n++;", "     };  //end of FOR [count]", "};", ""}));
}

TEST_F(CliGenerate, RunsWithoutAReachableDisplay)
{
    // The CLI program is started directly, not through runOstrel, so its environment can be
    // changed.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With QT_QPA_PLATFORM and WAYLAND_DISPLAY removed and DISPLAY pointed at a display the test
    // expects to be unreachable, generate must still finish normally with the usual output.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(OSTREL_CLI), {QStringLiteral("generate"), fixturePath("function-with-if.xml"),
                                         QStringLiteral("--settings"), settings});
    // Waits up to 60 seconds; a run that hangs fails here.
    ASSERT_TRUE(p.waitForFinished(60000));
    // NormalExit rules out a crash; the exit code is checked separately.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput(), kCpp);
}

TEST_F(CliGenerate, DeeplyNestedProjectsGenerate)
{
    // Loops inside loops, 600 deep (1,200 levels of elements), each body holding one statement.
    QByteArray xml = "<Root Mode=\"0\" Caption=\"\" Source=\"deep.c\">";
    // Each level opens a WHILE with a circle body element; the same number of closing tags follows
    // the one CODE statement.
    for (int i = 0; i < 600; ++i)
        xml += "<WHILE Mode=\"601\" Caption=\"\" Source=\"go\"><circle Mode=\"217\">";
    xml += "<CODE Mode=\"210\" Caption=\"\" Source=\"work();\"/>";
    for (int i = 0; i < 600; ++i)
        xml += "</circle></WHILE>";
    xml += "</Root>";
    const CliResult r = generate({writeFile(dir, QStringLiteral("deep.xml"), xml),
                                  QStringLiteral("--language"), QStringLiteral("Delphi")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Delphi indents five spaces a level, so the statement inside 600 loops starts after 600 × 5 =
    // 3000 spaces.
    EXPECT_TRUE(r.out.contains("\r\n" + QByteArray(600 * 5, ' ') + "work();\r\n"));
    // The outermost WHILE, whose caption is empty, closes last, followed by the trailing empty
    // line.
    EXPECT_TRUE(r.out.endsWith("end;  //end of WHILE []\r\n\r\n"));
}

TEST_F(CliGenerate, BadInputFailsWithOneLineNamingTheFileAndWritesNothing)
{
    struct Case
    {
        QString file;
        const char* reason;
    };
    // Each reason is a piece of the one-line message; the cases cover broken XML, a missing or
    // non-integer Mode, an IF missing child 1, a missing file and a folder given as the project.
    const Case cases[] = {
        {fixturePath("bad-not-well-formed.xml"), "not well-formed XML at line 4, column"},
        {fixturePath("bad-root-without-mode.xml"), "no Mode attribute"},
        {fixturePath("bad-mode-not-integer.xml"), "Mode \"IF\", which is not an integer"},
        {fixturePath("bad-if-missing-branch.xml"), "<IF> \"lonely\" at path 0/0 has no child 1"},
        {fixturePath("no-such-file.xml"), "No such file"},
        {dir.path(), "is a directory"},
    };
    const QString out = dir.filePath(QStringLiteral("never.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const CliResult r = generate({c.file, QStringLiteral("-o"), out});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.isEmpty());
        // Exactly one newline in standard error: the whole failure is one line.
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.file)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason))) << r.err.toStdString();
        // The -o file is never created, not even empty, for any of the bad inputs.
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(CliGenerate, OutputAndSettingsThatCannotBeUsedFailWithStatusOne)
{
    // The folders in this path do not exist, so the output cannot be written; the message names
    // the path and the status is 1.
    const QString unwritable = dir.filePath(QStringLiteral("missing/folder/code.c"));
    CliResult r = generate({fixturePath("function-with-if.xml"), QStringLiteral("-o"), unwritable});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(unwritable)) << r.err.toStdString();

    const QString missingIni = dir.filePath(QStringLiteral("nope.ini"));
    // Called directly so that this missing file is the only --settings given; it fails with status
    // 1 and nothing on standard output.
    r = runOstrel({QStringLiteral("generate"), fixturePath("function-with-if.xml"),
                   QStringLiteral("--settings"), missingIni});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(missingIni)) << r.err.toStdString();
}

TEST(CliUsage, MistakesInTheCommandLineExitWithStatusTwo)
{
    const QString file = fixturePath("function-with-if.xml");
    // Each mistake gives status 2 with nothing on standard output: a missing or extra project
    // file, an option without its value, an unknown language, option or command; outside a known
    // command the message begins with "ostrel:".
    const std::pair<QStringList, const char*> cases[] = {
        {{QStringLiteral("generate")}, "missing project FILE"},
        {{QStringLiteral("generate"), file, file}, "too many arguments"},
        {{QStringLiteral("generate"), file, QStringLiteral("--language")}, "needs a value"},
        {{QStringLiteral("generate"), file, QStringLiteral("--language"), QStringLiteral("Cobol")},
         "unknown language 'Cobol'"},
        {{QStringLiteral("generate"), file, QStringLiteral("--colour"), QStringLiteral("red")},
         "unknown option '--colour'"},
        {{QStringLiteral("frobnicate"), file}, "ostrel: unknown command 'frobnicate'"},
        {{QStringLiteral("--frobnicate")}, "ostrel: unknown option '--frobnicate'"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliResult r = runOstrel(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(message))) << r.err.toStdString();
    }
}

TEST(CliUsage, HelpAndVersionGoToStandardOutputAndSucceed)
{
    for (const char* flag : {"--help", "-h"}) {
        const CliResult r = runOstrel({QString::fromLatin1(flag)});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.startsWith("Usage: ostrel"));
        EXPECT_TRUE(r.out.contains("ostrel generate FILE [--language NAME] [--settings INI] [-o OUT]"));
        EXPECT_TRUE(r.err.isEmpty());
    }
    // Help given after a command succeeds too.
    EXPECT_EQ(runOstrel({QStringLiteral("generate"), QStringLiteral("--help")}).status, 0);
    for (const char* flag : {"--version", "-V"}) {
        const CliResult r = runOstrel({QString::fromLatin1(flag)});
        EXPECT_EQ(r.status, 0);
        // The version is the whole output: "ostrel", three dot-separated numbers and one newline.
        EXPECT_TRUE(QString::fromUtf8(r.out).contains(
            QRegularExpression(QStringLiteral("^ostrel \\d+\\.\\d+\\.\\d+\\n$"))))
            << r.out.toStdString();
    }
}

} // namespace

namespace {

TEST(CliExamples, EveryExampleGeneratesInEveryLanguage)
{
    QTemporaryDir dir;
    const QString settings = writeFile(dir, QStringLiteral("defaults.ini"), "");
    // Every .xml file in the examples folder is run, and at least four must be there, so an empty
    // or misplaced folder fails rather than passing with nothing checked.
    const QStringList files =
        QDir(QStringLiteral(OSTREL_EXAMPLES)).entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_GE(files.size(), 4);
    for (const QString& name : files) {
        // The file's text is searched for Language="Delphi"; the Pascal program check below
        // applies only to those projects.
        const bool pascalProgram =
            readFile(QStringLiteral(OSTREL_EXAMPLES "/") + name).contains("Language=\"Delphi\"");
        // Six languages, Python among them, each with the empty defaults file; every run must
        // succeed with nothing on standard error.
        for (const char* language : {"Java", "C/Cpp", "CSharp", "Delphi", "JavaScript", "Python"}) {
            SCOPED_TRACE(name.toStdString() + " " + language);
            const CliResult r =
                runOstrel({QStringLiteral("generate"), QStringLiteral(OSTREL_EXAMPLES "/") + name,
                           QStringLiteral("--language"), QString::fromLatin1(language),
                           QStringLiteral("--settings"), settings});
            EXPECT_EQ(r.status, 0) << r.err.toStdString();
            EXPECT_TRUE(r.err.isEmpty());
            // Each Delphi example is a whole Pascal program: its main block closes it.
            if (pascalProgram && QByteArray(language) == "Delphi") {
                // The main block's begin stands on a line of its own, and the output's last line
                // is "end.".
                EXPECT_TRUE(r.out.contains("\r\nbegin\r\n") && r.out.endsWith("end.\r\n"))
                    << r.out.toStdString();
            }
        }
    }
    // Without --language the examples' own language, Delphi, is used.
    const CliResult r =
        runOstrel({QStringLiteral("generate"), QStringLiteral(OSTREL_EXAMPLES "/factorial.xml"),
                   QStringLiteral("--settings"), settings});
    // Delphi's "for ... to ... do begin" form shows the project's own language was used.
    EXPECT_TRUE(r.out.contains("for i := 2 to n do begin\r\n")) << r.out.toStdString();
}

} // namespace
