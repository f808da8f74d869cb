// Runs that step: Python under its tracer and JavaScript in the engine visit the same nodes in
// the same order, pause at breakpoints and on request, read the variables, take input, point at
// the node of an error and end on Stop within a second in every state.
#include "RunTestSupport.h"

#include "../common/MissingTool.h"
#include "../common/ToolRun.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

namespace ostrel::test {
namespace {

// One row of source fragments per language, so each parameterized test builds the same project
// shape in Python and in JavaScript and expects the same node paths and values from both.
struct Language
{
    // Passed to project() as the project's language and used by INSTANTIATE_TEST_SUITE_P to name
    // each instance; CallingFramesShowTheirOwnVariables also compares it with "Python" to choose
    // the call text.
    const char* name;
    // The sources of the shared fixtures in this language.
    const char* function; // a function f(a) of two statements: b = a * 2, return b
    const char* double_;  // b = a * 2
    const char* returnB;  // return b
    const char* callF;    // y = f(3)
    const char* printY;   // print y
    const char* readName; // read a line into name
    const char* greet;    // print "hello " + name
    const char* endless;  // a condition that always holds
    const char* tick;     // x = 1
    const char* fail;     // a statement that raises an error
    const char* printX;   // print x
    const char* recurse;  // a function r(n) that recurses n deep
    // The body of r: it returns 0 once n reaches 0 and otherwise 1 + r(n - 1), so r(n) returns n
    // and nests n + 1 frames of r.
    const char* recurseReturn;
    // Used only by the recursion program in the Stop test, where a loop repeats this call forever.
    const char* callR; // r(900)
};

// The function header carries no body; the body statements are nested as child nodes. After tick
// sets x = 1, fail divides by x - x, which is 0, so the run raises the ZeroDivisionError that
// AnErrorPointsAtItsNode looks for.
const Language kPython = {"Python",
                          "def f(a):",
                          "b = a * 2",
                          "return b",
                          "y = f(3)",
                          "print(y)",
                          "name = input()",
                          "print(\"hello \" + name)",
                          "True",
                          "x = 1",
                          "z = 1 // (x - x)",
                          "print(x)",
                          "def r(n):",
                          "return 0 if n <= 0 else 1 + r(n - 1)",
                          "r(900)"};
// Statements end in ';', but headers and the loop condition do not. Here fail calls a method on
// null, which raises the TypeError that AnErrorPointsAtItsNode looks for.
const Language kJavaScript = {"JavaScript",
                              "function f(a)",
                              "var b = a * 2;",
                              "return b;",
                              "var y = f(3);",
                              "console.log(y);",
                              "var name = prompt();",
                              "console.log(\"hello \" + name);",
                              "true",
                              "var x = 1;",
                              "null.boom();",
                              "console.log(x);",
                              "function r(n)",
                              "return n <= 0 ? 0 : 1 + r(n - 1);",
                              "r(900);"};

// Escapes the three characters that matter inside a double-quoted XML attribute and copies the
// rest unchanged. Each input character is visited once, so the '&' of an entity it adds is never
// escaped again. For example, print("hello " + name) becomes print(&quot;hello &quot; + name).
std::string attr(const char* text)
{
    std::string s;
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '"':
            s += "&quot;";
            break;
        case '<':
            s += "&lt;";
            break;
        case '&':
            s += "&amp;";
            break;
        default:
            s += *c;
        }
    }
    return s;
}

// Builds one self-closing CODE node of Mode 210 whose escaped source is a single statement; the
// caption defaults to "c".
std::string code(const char* source, const char* caption = "c")
{
    return std::string(R"(<CODE Mode="210" Caption=")") + caption + R"(" Source=")" + attr(source) + R"("/>)";
}

// f at 0 (0/0 doubles, 0/1 returns), the call at 1, the print at 2.
QByteArray functionProject(const Language& l)
{
    // Only the header goes into the FUNCTION element's Source. Its two statements follow as child
    // elements, which gives them paths under 0, and the call and the print follow as siblings of
    // f.
    return project(l.name, std::string(R"x(<FUNCTION Mode="1201" Caption="f" Source=")x") + attr(l.function) +
                               R"x(">)x" + code(l.double_, "double") +
                               R"x(<RETURN Mode="1005" Caption="ret" Source=")x" + attr(l.returnB) +
                               R"x("/></FUNCTION>)x" + code(l.callF, "call") + code(l.printY, "print"));
}

// tick at path 0, then a WHILE at 1 whose circle child is 1/0 and holds tick at 1/0/0. The
// condition always holds, so every test using this project has to pause or stop it.
QByteArray endlessProject(const Language& l)
{
    return project(l.name, code(l.tick) + R"x(<WHILE Mode="601" Caption="forever" Source=")x" +
                               attr(l.endless) + R"x("><circle Mode="217">)x" + code(l.tick, "tick") +
                               "</circle></WHILE>");
}

// The parameter is a pointer to kPython or kJavaScript, and tests identify the language by
// comparing GetParam() with &kPython, so only those two addresses may be instantiated.
class StepRun : public ::testing::TestWithParam<const Language*>
{
protected:
    // Skips only the Python instances when python3 is missing; the JavaScript instances run
    // regardless.
    void SetUp() override
    {
        if (GetParam() == &kPython && !haveTool(QStringLiteral("python3")))
            OSTREL_SKIP_WITHOUT_TOOL("python3 is not installed");
    }
    const Language& l() const { return *GetParam(); }
};

// stopOnEntry pauses before the first node, and stepInto at every pause visits def f (0), the call
// (1), f's two statements (0/0, 0/1) and then the print (2).
TEST_P(StepRun, StepIntoVisitsTheNodesInProgramOrderWithTheVariables)
{
    RunOptions options;
    options.stopOnEntry = true;
    ProjectRun run(functionProject(l()), options);
    const RunRecord r = run.run([](Runner& runner, const RunStep&) { runner.stepInto(); });
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "6\n");
    EXPECT_EQ(pathsOf(r.stops), (std::vector<std::string>{"0", "1", "0/0", "0/1", "2"}));
    // Guards the indexing of stops[3] and stops[4] below, which would be out of range if fewer
    // pauses came.
    ASSERT_EQ(r.stops.size(), 5);
    const RunStep& atReturn = r.stops[3];
    // The innermost frame comes first: f paused at its return with a = 3 and b = 3 * 2 = 6, then
    // the caller paused at the call node 1.
    ASSERT_EQ(atReturn.stack.size(), 2);
    EXPECT_EQ(atReturn.stack[0].function, QStringLiteral("f"));
    EXPECT_EQ(valueOf(atReturn.stack[0], "a"), QStringLiteral("3"));
    EXPECT_EQ(valueOf(atReturn.stack[0], "b"), QStringLiteral("6"));
    EXPECT_EQ(atReturn.stack[0].path, (NodePath{0, 1}));
    EXPECT_EQ(atReturn.stack[1].path, (NodePath{1}));
    EXPECT_GT(atReturn.line, 0);
    EXPECT_EQ(valueOf(r.stops[4].stack[0], "y"), QStringLiteral("6"));
}

// A breakpoint on the return, r's only statement, pauses once in each of r(3), r(2), r(1) and
// r(0), which makes four stops.
TEST_P(StepRun, CallingFramesShowTheirOwnVariables)
{
    // r(3) recurses down to r(0); at the deepest pause every frame of r shows its own n.
    const std::string call = l().name == std::string("Python") ? "r(3)" : "r(3);";
    RunOptions options;
    options.breakpoints = {NodePath{0, 0}};
    ProjectRun run(
        project(l().name, std::string(R"x(<FUNCTION Mode="1201" Caption="r" Source=")x") + attr(l().recurse) +
                              R"x("><RETURN Mode="1005" Caption="ret" Source=")x" + attr(l().recurseReturn) +
                              R"x("/></FUNCTION>)x" + code(call.c_str(), "call")),
        options);
    const RunRecord r = run.run([](Runner& runner, const RunStep&) { runner.resume(); });
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    ASSERT_EQ(r.stops.size(), 4);
    const RunStep& deepest = r.stops[3];
    // At least four because the stack may also hold the top-level frame that made the first call;
    // frame i, counted from the innermost, holds n = i.
    ASSERT_GE(deepest.stack.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(deepest.stack[i].function, QStringLiteral("r"));
        EXPECT_EQ(valueOf(deepest.stack[i], "n"), QString::number(i)) << "frame " << i;
    }
}

// Stepping over the call at 1 still pauses at the breakpoint at 0/0 inside f. stepOut from there
// finishes f and pauses at 2 with reason "step", and resume then runs the print to the end.
TEST_P(StepRun, StepOverAndStepOutStayInTheirFrame)
{
    RunOptions options;
    options.breakpoints = {NodePath{1}, NodePath{0, 0}};
    // Over the call at 1, the breakpoint inside f still pauses; out of f, the run goes on at 2.
    ProjectRun run(functionProject(l()), options);
    const RunRecord r = run.run([](Runner& runner, const RunStep& s) {
        if (s.path == NodePath{1})
            runner.stepOver();
        else if (s.path == NodePath{0, 0})
            runner.stepOut();
        else
            runner.resume();
    });
    EXPECT_EQ(pathsOf(r.stops), (std::vector<std::string>{"1", "0/0", "2"}));
    EXPECT_EQ(r.stops[0].reason, QStringLiteral("breakpoint"));
    EXPECT_EQ(r.stops[2].reason, QStringLiteral("step"));
    EXPECT_EQ(r.out, "6\n");

    // Over a call with no breakpoint inside: straight to the next node of the same frame.
    RunOptions entry;
    // With only the call's breakpoint, stepOver at 1 goes straight to 2, and resume at 2 ends the
    // run.
    entry.breakpoints = {NodePath{1}};
    ProjectRun over(functionProject(l()), entry);
    const RunRecord o = over.run([](Runner& runner, const RunStep& s) {
        if (s.path == NodePath{2})
            runner.resume();
        else
            runner.stepOver();
    });
    EXPECT_EQ(pathsOf(o.stops), (std::vector<std::string>{"1", "2"}));
}

// The breakpoint on the tick inside the loop pauses on each pass; the third pause calls stop, so
// exactly three stops are recorded.
TEST_P(StepRun, BreakpointsPauseOnTheirNodeEveryTimeAndCanChange)
{
    RunOptions options;
    options.breakpoints = {NodePath{1, 0, 0}};
    ProjectRun run(endlessProject(l()), options);
    int pauses = 0;
    const RunRecord r = run.run([&](Runner& runner, const RunStep&) {
        if (++pauses == 3)
            runner.stop();
        else
            runner.resume();
    });
    EXPECT_EQ(pathsOf(r.stops), (std::vector<std::string>{"1/0/0", "1/0/0", "1/0/0"}));
    EXPECT_EQ(r.stops[0].reason, QStringLiteral("breakpoint"));

    // Cleared while paused: the run goes on to its end.
    ProjectRun once(functionProject(l()), RunOptions{{}, false, false, false, {NodePath{0, 0}}});
    // The only pause is at 0/0. Clearing the breakpoints while paused means the run ends normally
    // with status 0 after that single stop.
    const RunRecord o = once.run([](Runner& runner, const RunStep&) {
        runner.setBreakpoints({});
        runner.resume();
    });
    EXPECT_EQ(pathsOf(o.stops), (std::vector<std::string>{"0/0"}));
    EXPECT_EQ(o.status, 0);
}

// No breakpoints are set here, so the only way this loop pauses is the pause() that the start hook
// schedules 300 ms into the run.
TEST_P(StepRun, PauseReachesABusyLoopAndStopEndsEveryState)
{
    // Running an endless loop: a pause lands on a node of the loop; Stop from there.
    {
        ProjectRun run(endlessProject(l()));
        QElapsedTimer t;
        const RunRecord r = run.run(
            [&](Runner& runner, const RunStep&) {
                t.start();
                runner.stop();
            },
            20000, [](Runner& runner) { QTimer::singleShot(300, &runner, [&runner] { runner.pause(); }); });
        ASSERT_EQ(r.stops.size(), 1);
        EXPECT_EQ(r.stops[0].reason, QStringLiteral("pause"));
        // Where the program was: before the loop on a slow start, else in it.
        const NodePath at = r.stops[0].path;
        EXPECT_TRUE(at == (NodePath{0}) || at == (NodePath{1}) || at == (NodePath{1, 0, 0}))
            << nodePathText(at).toStdString();
        // The timer starts when the pause arrives, so this bounds only how long stop takes from
        // the paused state.
        EXPECT_LT(t.elapsed(), 1000);
        // A run ended by stop does not report the success status 0.
        EXPECT_NE(r.status, 0);
    }
    // Running freely, in a deep recursion again and again, and waiting for input that never comes.
    const QByteArray recursion = project(
        l().name, std::string(R"x(<FUNCTION Mode="1201" Caption="r" Source=")x") + attr(l().recurse) +
                      R"x("><RETURN Mode="1005" Caption="ret" Source=")x" + attr(l().recurseReturn) +
                      R"x("/></FUNCTION><WHILE Mode="601" Caption="w" Source=")x" + attr(l().endless) +
                      R"x("><circle Mode="217">)x" + code(l().callR) + "</circle></WHILE>");
    // Three running states: an endless loop, r(900) called again and again from an endless loop,
    // and a read that waits for input. The timer starts just before stop, so the 1000 ms bound
    // covers stopping alone, and a stopped run must report no program error and nothing on stderr.
    for (const QByteArray& xml : {endlessProject(l()), recursion, project(l().name, code(l().readName))}) {
        ProjectRun run(xml);
        QElapsedTimer t;
        const RunRecord r = run.run({}, 20000, [&t](Runner& runner) {
            QTimer::singleShot(500, &runner, [&runner, &t] {
                t.start();
                runner.stop();
            });
        });
        EXPECT_TRUE(r.finished);
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_EQ(run.runner->state(), RunState::Finished);
        EXPECT_TRUE(r.errors.isEmpty()) << r.errors.value(0).message.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

// The text is written to the program's input and the input is then closed; the program reads the
// line into name and prints the greeting.
TEST_P(StepRun, InputReachesTheProgram)
{
    const QByteArray xml = project(l().name, code(l().readName) + code(l().greet));
    ProjectRun written(xml);
    const RunRecord r = written.run({}, 60000, [](Runner& runner) {
        runner.writeInput("Ann\n");
        runner.closeInput();
    });
    EXPECT_EQ(r.out, "hello Ann\n") << r.err.toStdString();

    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.txt"));
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The program reads only the first line, so "rest" is never used and only "hello Bo" is
    // printed.
    f.write("Bo\nrest\n");
    f.close();
    RunOptions options;
    options.inputFile = input;
    ProjectRun fromFile(xml, options);
    EXPECT_EQ(fromFile.run().out, "hello Bo\n");
}

// tick sets x = 1, so the IF condition x > 0 holds and the failing statement in YES runs. IF is at
// 1, YES at 1/0 and the failing statement at 1/0/0. The condition is written already escaped and
// is valid in both languages.
TEST_P(StepRun, AnErrorPointsAtItsNode)
{
    ProjectRun run(project(
        l().name, code(l().tick) + R"x(<IF Mode="301" Caption="i" Source="x &gt; 0"><YES Mode="303">)x" +
                      code(l().fail, "fails") + R"x(</YES><NO Mode="304"/></IF>)x"));
    const RunRecord r = run.run();
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].hasNode);
    EXPECT_EQ(r.errors[0].path, (NodePath{1, 0, 0}));
    EXPECT_GT(r.errors[0].line, 0);
    EXPECT_TRUE(r.errors[0].message.contains(GetParam() == &kPython ? QStringLiteral("ZeroDivisionError")
                                                                    : QStringLiteral("TypeError")))
        << r.errors[0].message.toStdString();
}

// traceAll reports every visited node in steps, in the same order stepping into them gives,
// without pausing.
TEST_P(StepRun, ATraceReportsEveryStepAndOutputIsCutAtTheLimit)
{
    RunOptions options;
    options.traceAll = true;
    ProjectRun run(functionProject(l()), options);
    const RunRecord r = run.run();
    EXPECT_EQ(pathsOf(r.steps), (std::vector<std::string>{"0", "1", "0/0", "0/1", "2"}));
    EXPECT_TRUE(r.stops.isEmpty());

    // The loop prints without end; the kept output is cut at exactly 2000 bytes, stderr mentions
    // the cut and the run still finishes.
    RunOptions small;
    small.outputLimit = 2000;
    ProjectRun flood(project(l().name, code(l().tick) + R"x(<WHILE Mode="601" Caption="w" Source=")x" +
                                           attr(l().endless) + R"x("><circle Mode="217">)x" +
                                           code(l().printX) + "</circle></WHILE>"),
                     small);
    const RunRecord f = flood.run({}, 20000);
    EXPECT_TRUE(f.finished);
    EXPECT_EQ(f.out.size(), 2000);
    EXPECT_TRUE(f.err.contains("cut")) << f.err.toStdString();
}

// JavaScript only: array destructuring with a rest element, and an object pattern that renames y
// to z. The breakpoint on the print at 2 shows each name as a variable: 1 + 2 + 3 + 4 prints 10,
// and more holds [5].
TEST(StepRunJavaScript, DestructuredNamesAreVariables)
{
    RunOptions options;
    options.breakpoints = {NodePath{2}};
    ProjectRun run(project("JavaScript", code("const [a, b, ...more] = [1, 2, 5];") +
                                             code("let {x, y: z} = {x: 3, y: 4};") +
                                             code("console.log(a + b + x + z);")),
                   options);
    const RunRecord r = run.run([](Runner& runner, const RunStep&) { runner.resume(); });
    EXPECT_EQ(r.out, "10\n");
    ASSERT_EQ(r.stops.size(), 1);
    ASSERT_FALSE(r.stops[0].stack.isEmpty());
    const RunFrame& frame = r.stops[0].stack[0];
    EXPECT_EQ(valueOf(frame, "a"), QStringLiteral("1"));
    EXPECT_EQ(valueOf(frame, "b"), QStringLiteral("2"));
    EXPECT_EQ(valueOf(frame, "x"), QStringLiteral("3"));
    EXPECT_EQ(valueOf(frame, "z"), QStringLiteral("4"));
    EXPECT_EQ(valueOf(frame, "more"), QStringLiteral("[5]"));
}

// Names the instances Python and JavaScript from the name field, which suits gtest's rule that
// parameter names be alphanumeric.
INSTANTIATE_TEST_SUITE_P(Languages, StepRun, ::testing::Values(&kPython, &kJavaScript),
                         [](const auto& info) { return std::string(info.param->name); });

} // namespace
} // namespace ostrel::test
