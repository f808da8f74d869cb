// `ostrel run`: the examples print what they should, the program's exit status and errors come
// back as ours, and the trace file has one JSON object a step.
#include "RunTestSupport.h"

#include "../common/CliTestSupport.h"
#include "../common/MissingTool.h"
#include "../common/ToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

namespace ostrel::test {
namespace {

// tool must be a string literal, because it is pasted into QStringLiteral and joined to the
// message by literal concatenation.
#define SKIP_WITHOUT(tool)                                                                                   \
    do {                                                                                                     \
        if (!haveTool(QStringLiteral(tool)))                                                                 \
            OSTREL_SKIP_WITHOUT_TOOL(tool " is not installed");                                              \
    } while (false)

TEST(CliRun, TheExamplesPrintTheirResults)
{
    SKIP_WITHOUT("python3");
    SKIP_WITHOUT("g++");
    const struct
    {
        const char* example;
        const char* output;
    } cases[] = {
        {"python-primes.xml", "2 3 5 7 11 13 17 19 23 29 31 37 41 43 47\n"},
        {"javascript-sums.xml", "big: 55\n10\n9\n8\n"},
        {"c-triangle.xml", "*\n**\n***\n****\n"},
    };
    // Each example runs with no input; the output is compared byte for byte, final newline
    // included.
    for (const auto& c : cases) {
        const CliResult r = runOstrel({QStringLiteral("run"), examplePath(c.example)});
        EXPECT_EQ(r.status, 0) << c.example << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, c.output) << c.example;
    }
}

TEST(CliRun, ExitStatusAndErrorsNameTheFileAndTheNode)
{
    SKIP_WITHOUT("python3");
    SKIP_WITHOUT("g++");
    QTemporaryDir dir;
    // Paths in the patterns count children from the root, so "0/1" is the second node inside the
    // FUNCTION at index 0. The sys.exit case only checks that the program's status 3 comes back as
    // ours; the others expect 1.
    const struct
    {
        const char* language;
        const char* body;
        int status;
        const char* inMessage; // a pattern, besides the file name
    } cases[] = {
        {"Python", R"x(<CODE Mode="210" Caption="leave" Source="import sys; sys.exit(3)"/>)x", 3, nullptr},
        {"Python",
         R"x(<CODE Mode="210" Caption="one" Source="x = 0"/><CODE Mode="210" Caption="divide" Source="y = 1 / x"/>)x",
         1, "node 1 \"divide\", line \\d+: ZeroDivisionError: division by zero"},
        {"JavaScript", R"x(<CODE Mode="210" Caption="throw" Source="throw new Error(&quot;boom&quot;);"/>)x",
         1, "node 0 \"throw\""},
        {"C/Cpp",
         R"x(<FUNCTION Mode="1201" Caption="main" Source="int main()"><CODE Mode="210" Caption="ok" Source="int y = 1;"/>)x"
         R"x(<CODE Mode="210" Caption="bad" Source="int x = ;"/></FUNCTION>)x",
         1, "node 0/1 \"bad\""},
    };
    for (const auto& c : cases) {
        // Every case overwrites the same p.xml, so file is the same path each time.
        const QString file = writeFile(dir, QStringLiteral("p.xml"), project(c.language, c.body));
        const CliResult r = runOstrel({QStringLiteral("run"), file});
        EXPECT_EQ(r.status, c.status) << c.body << r.err.toStdString();
        if (c.inMessage) {
            // Standard error must begin with the project file's path, ahead of the node and line.
            EXPECT_TRUE(r.err.startsWith(file)) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QRegularExpression(QString::fromUtf8(c.inMessage))))
                << r.err.toStdString();
        }
    }
    // Usage errors.
    const QString file =
        writeFile(dir, QStringLiteral("p.xml"), project("Python", R"x(<CODE Mode="210" Source="x = 1"/>)x"));
    // "a/b" is not a node path and gives usage status 2; "7" is well formed, but the project has
    // only node 0, and it fails with 1, as does a missing input file.
    EXPECT_EQ(
        runOstrel({QStringLiteral("run"), file, QStringLiteral("--break"), QStringLiteral("a/b")}).status, 2);
    EXPECT_EQ(runOstrel({QStringLiteral("run"), file, QStringLiteral("--break"), QStringLiteral("7")}).status,
              1);
    EXPECT_EQ(runOstrel({QStringLiteral("run"), file, QStringLiteral("--input"),
                         dir.filePath(QStringLiteral("none"))})
                  .status,
              1);
}

TEST(CliRun, InputComesFromAFileOrOurStandardInput)
{
    SKIP_WITHOUT("python3");
    QTemporaryDir dir;
    // Each language reads two lines and prints their sum, first from a file given with --input,
    // then from this process's pipe.
    for (const char* language : {"Python", "JavaScript"}) {
        const bool py = std::string(language) == "Python";
        const QString file = writeFile(
            dir, QStringLiteral("p.xml"),
            project(
                language,
                py ? R"x(<CODE Mode="210" Source="a = input(); b = input(); print(int(a) + int(b))"/>)x"
                   : R"x(<CODE Mode="210" Source="var a = readline(); var b = readline(); console.log(Number(a) + Number(b));"/>)x"));
        const QString input = writeFile(dir, QStringLiteral("in.txt"), "2\n40\n");
        const CliResult r = runOstrel({QStringLiteral("run"), file, QStringLiteral("--input"), input});
        EXPECT_EQ(r.out, "42\n") << language << r.err.toStdString();

        QProcess p;
        p.start(QStringLiteral(OSTREL_CLI), {QStringLiteral("run"), file});
        p.write("5\n6\n");
        // Closing the write channel sends end of input after the two lines; waitForFinished gives
        // up after 60 seconds and returns false.
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.readAllStandardOutput(), "11\n") << language;
    }
}

TEST(CliRun, TheTraceHasOneJsonObjectAStepWithTheChangedVariables)
{
    SKIP_WITHOUT("python3");
    QTemporaryDir dir;
    for (const char* example : {"python-primes.xml", "javascript-sums.xml"}) {
        SCOPED_TRACE(example);
        const QString trace = dir.filePath(QStringLiteral("t.jsonl"));
        const CliResult r = runOstrel({QStringLiteral("run"), examplePath(example), QStringLiteral("--trace"),
                                       trace, QStringLiteral("--break"), QStringLiteral("0/1")});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        // The file ends with a newline, so the split leaves one empty last element, which the loop
        // skips through i + 1 < lines.size().
        const QList<QByteArray> lines = readFile(trace).split('\n');
        // More than 20 elements means at least 20 traced steps.
        ASSERT_GT(lines.size(), 20);
        EXPECT_TRUE(lines.last().isEmpty());
        // Step numbers start at 1 and rise by one per line, with no gaps.
        int expected = 1;
        int breakpoints = 0;
        QStringList paths;
        QMap<QString, QString> lastValue;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            QJsonParseError e;
            const QJsonObject o = QJsonDocument::fromJson(lines[i], &e).object();
            ASSERT_EQ(e.error, QJsonParseError::NoError) << lines[i].toStdString();
            EXPECT_EQ(o.value(QStringLiteral("step")).toInt(), expected++);
            ASSERT_TRUE(o.value(QStringLiteral("path")).isString());
            ASSERT_TRUE(o.value(QStringLiteral("caption")).isString());
            EXPECT_GT(o.value(QStringLiteral("line")).toInt(), 0);
            EXPECT_TRUE(o.value(QStringLiteral("function")).isString());
            ASSERT_TRUE(o.value(QStringLiteral("changed")).isArray());
            for (const QJsonValue& v : o.value(QStringLiteral("changed")).toArray()) {
                const QJsonObject var = v.toObject();
                // QJsonObject lists its keys sorted, so exactly these three keys compare equal in
                // this order.
                EXPECT_EQ(var.keys(), (QStringList{QStringLiteral("name"), QStringLiteral("type"),
                                                   QStringLiteral("value")}));
                // Only the last reported value of each name is kept, across all steps and
                // functions.
                lastValue[var.value(QStringLiteral("name")).toString()] =
                    var.value(QStringLiteral("value")).toString();
            }
            if (o.value(QStringLiteral("breakpoint")).toBool()) {
                ++breakpoints;
                EXPECT_EQ(o.value(QStringLiteral("path")).toString(), QStringLiteral("0/1"));
            }
            paths << o.value(QStringLiteral("path")).toString();
        }
        EXPECT_GT(breakpoints, 0);
        if (std::string(example) == "python-primes.xml") {
            // The program's first nodes in order, then the loop of print_primes.
            EXPECT_EQ(paths.mid(0, 6),
                      (QStringList{QString(), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                   QStringLiteral("1/0"), QStringLiteral("1/1")}));
            // found ends holding the 15 primes below 50, so its text has 14 commas.
            EXPECT_EQ(lastValue.value(QStringLiteral("found")).count(QLatin1Char(',')), 14);
        } else {
            EXPECT_EQ(paths.mid(0, 3),
                      (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
            // The final values must be 8 for limit and 55 for total, in line with the example's
            // printed "big: 55" and a countdown that ends at 8.
            EXPECT_EQ(lastValue.value(QStringLiteral("limit")), QStringLiteral("8"));
            EXPECT_EQ(lastValue.value(QStringLiteral("total")), QStringLiteral("55"));
        }
    }
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

TEST(CliRun, CompiledLanguagesRunAndAMissingCompilerNamesItsPackage)
{
    QTemporaryDir dir;
    // Java and Delphi put the printing statement under a FUNCTION, C# puts it in a top-level node,
    // and this layout decides the node path expected in the compile error below.
    const struct
    {
        const char* tool;
        const char* language;
        const char* root; // Source of Root
        const char* body;
        const char* output;
    } cases[] = {
        {"javac", "Java", "public class Hello {",
         R"x(<FUNCTION Mode="1201" Caption="main" Source="public static void main(String[] args)">)x"
         R"x(<CODE Mode="210" Caption="say" Source="System.out.println(&quot;hi &quot; + (2 + 3));"/></FUNCTION>)x"
         R"x(<CODE Mode="210" Caption="end" Source="}"/>)x",
         "hi 5\n"},
        {"mcs", "CSharp", "using System; class Hello {",
         R"x(<CODE Mode="210" Caption="main" Source="static void Main() {&#10;Console.WriteLine(&quot;hi &quot; + (2 + 3));&#10;}"/>)x"
         R"x(<CODE Mode="210" Caption="end" Source="}"/>)x",
         "hi 5\n"},
        {"fpc", "Delphi", "program Hello;",
         R"x(<FUNCTION Mode="1201" Caption="greet" Source="procedure Greet;">)x"
         R"x(<CODE Mode="210" Caption="say" Source="WriteLn(&apos;hi &apos;, (2 + 3));"/></FUNCTION>)x"
         R"x(<CODE Mode="210" Caption="main" Source="begin"/><CODE Mode="210" Caption="call" Source="Greet;"/>)x"
         R"x(<CODE Mode="210" Caption="end" Source="end."/>)x",
         "hi 5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // A missing compiler skips its case, except when CI is "true", where the test records it
        // as a failure.
        if (!haveTool(QLatin1String(c.tool))) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                ADD_FAILURE() << c.tool << " is not installed (CI installs it; see scripts/deps.sh)";
            continue;
        }
        // Built by hand instead of with project() because the Root needs its own Source; c.root
        // goes into the attribute as it stands.
        std::string xml = R"x(<?xml version="1.0" encoding="UTF-8"?><Root Mode="0" Caption="p" Source=")x" +
                          std::string(c.root) + R"x(" Language=")x" + c.language + "\">" + c.body + "</Root>";
        const QString file = writeFile(dir, QStringLiteral("p.xml"), QByteArray::fromStdString(xml));
        CliResult r = runOstrel({QStringLiteral("run"), file});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.output);

        // The same program with a statement the compiler refuses, in the node "say" or "main".
        const size_t at = xml.find("(2 + 3)");
        ASSERT_NE(at, std::string::npos);
        // 7 is the length of "(2 + 3)", so only its first occurrence becomes "(2 + )".
        xml.replace(at, 7, "(2 + )");
        // Overwrites p.xml in place, so file still names it.
        writeFile(dir, QStringLiteral("p.xml"), QByteArray::fromStdString(xml));
        r = runOstrel({QStringLiteral("run"), file});
        EXPECT_EQ(r.status, 1);
        // Path 0 with "main" fits C#, and 0/0 with "say" fits Java and Delphi.
        EXPECT_TRUE(r.err.contains(
            QRegularExpression(QStringLiteral("node 0(/0)? \"(say|main)\", line \\d+: Compiling failed: "))))
            << r.err.toStdString();
    }

    // Without the compiler on the PATH.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // PATH holds only the temporary directory, which contains no compiler, so the C example must
    // fail with 1 and name the package that provides g++.
    env.insert(QStringLiteral("PATH"), dir.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(OSTREL_CLI), {QStringLiteral("run"), examplePath("c-triangle.xml")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError())
                    .contains(QStringLiteral("g++ is not installed (install the Debian package g++)")));
}

} // namespace
} // namespace ostrel::test
