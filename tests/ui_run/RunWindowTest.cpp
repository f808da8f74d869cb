// Running and stepping through a project in the window: the framed figure and its code lines,
// breakpoints, looking back, stopping, the console, and the counts of a finished run.

#include "../common/CliTestSupport.h"
#include "editing/ProjectSession.h"
#include "editing/TreeEditing.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"
#include "ui/CallStackDock.h"
#include "ui/ChartView.h"
#include "ui/CodePage.h"
#include "ui/ConsoleDock.h"
#include "ui/DocumentActions.h"
#include "ui/RunActions.h"
#include "ui/TMainForm.h"
#include "ui/VariablesDock.h"
#include "ui/WindowPrompts.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::test {
namespace {

using State = RunController::State;

// Stands in for the window's dialogs so no test ever waits on a person: every yes/no question is
// answered yes, every three-way question No, every file or item choice comes back empty, and error
// texts are kept rather than shown.
class QuietPrompts : public WindowPrompts
{
public:
    // Each text passed to error() is appended here in the order it arrived.
    QStringList errors;
    Answer askYesNoCancel(QWidget*, const QString&) override { return Answer::No; }
    bool askYesNo(QWidget*, const QString&) override { return true; }
    QString openFileName(QWidget*, const QString&) override { return QString(); }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    void information(QWidget*, const QString&) override {}
    void error(QWidget*, const QString& text) override { errors << text; }
    QString chooseItem(QWidget*, const QString&, const QString&, const QStringList&) override
    {
        return QString();
    }
};

// Pumps the event loop in slices of about 5 ms until the condition holds or ms milliseconds (20 s
// by default) have passed. Each slice runs a nested QEventLoop that a single-shot timer quits, so
// the window's queued signals and timers are delivered between checks. Without that, a condition
// that depends on the run would never change.
bool waitFor(const std::function<bool()>& condition, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Checked once more after the deadline, so a condition that became true during the last slice
    // still counts as met.
    return condition();
}

// Walks the tree depth first from root with nextInSubtree and returns the first node whose Caption
// attribute equals caption. When two nodes share a caption, the earlier one in walk order wins.
// Returns a null node when none matches.
pugi::xml_node byCaption(pugi::xml_node root, const char* caption)
{
    for (pugi::xml_node n = root; n; n = nextInSubtree(n, root)) {
        if (attrQString(n, "Caption") == QLatin1String(caption))
            return n;
    }
    return pugi::xml_node();
}

// The paths of a trace file's steps, in order.
std::vector<QString> tracedPaths(const QString& project, QTemporaryDir& dir)
{
    const QString trace = dir.filePath(QStringLiteral("trace.jsonl"));
    // Runs the project through the command-line tool with a trace file of one JSON object per
    // line. A nonzero status marks the test failed, but the file is still read for whatever it
    // holds.
    const CliResult r = runOstrel({QStringLiteral("run"), project, QStringLiteral("--trace"), trace});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    std::vector<QString> paths;
    // Blank lines, such as the one after the last newline, are skipped. Each other line gives its
    // "path" string, or an empty string when the key is missing.
    for (const QByteArray& line : readFile(trace).split('\n')) {
        if (!line.trimmed().isEmpty())
            paths.push_back(QJsonDocument::fromJson(line).object().value(QStringLiteral("path")).toString());
    }
    return paths;
}

// Each test gets a fresh temporary directory, a shown window whose options file lives in that
// directory, and quiet prompts the test can inspect.
class RunWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Keeps the window's options file inside this test's temporary directory.
        window = std::make_unique<TMainForm>(dir.filePath(QStringLiteral("Options.ini")));
        // The window takes ownership of the prompts; the raw pointer kept here is valid only while
        // window lives.
        auto owned = std::make_unique<QuietPrompts>();
        prompts = owned.get();
        window->setPrompts(std::move(owned));
        // A fixed size gives the chart a real viewport of known extent, which the scrolling checks
        // and grabbed images rely on.
        window->resize(1200, 760);
        window->show();
    }
    // The window, and with it the prompts it owns, is destroyed here. dir goes only later, with
    // the fixture.
    void TearDown() override { window.reset(); }

    void open(const QString& path)
    {
        // A failed ASSERT in this void helper marks the test failed but returns only from the
        // helper, not from the test.
        const Result r = window->documentActions().openFile(path);
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
    }
    // Wraps body in a Root element carrying the given Language and opens it. Each call rewrites
    // the same project.xml. For example, openText("Python", "<CODE .../>") opens <Root ...
    // Language="Python"><CODE .../></Root>.
    void openText(const char* language, const std::string& body)
    {
        const QByteArray xml = QByteArray::fromStdString(
            R"x(<?xml version="1.0" encoding="UTF-8"?><Root Mode="0" Caption="p" Source="" )x"
            R"x(FileType="Ostrel" Expanded="True" Language=")x" +
            std::string(language) + R"x(">)x" + body + "</Root>");
        open(writeFile(dir, QStringLiteral("project.xml"), xml));
    }

    RunActions& run() { return window->runActions(); }
    RunController& controller() { return run().controller(); }
    // Triggers a command and waits until the window shows a step other than the one before, or
    // the run is over.
    bool command(QAction* action)
    {
        // The step count and the shown step are taken before triggering, so the wait below can
        // tell that something new is shown.
        const int before = int(controller().steps().size());
        const RunStep* was = controller().shownStep();
        action->trigger();
        // The command is done when the run has finished, or when it is paused with either a new
        // recorded step or a different shown step. The second case covers replaying the record,
        // which adds no step. Returns false if neither happens within the 20 s default.
        return waitFor([&] {
            const RunStep* now = controller().shownStep();
            return controller().state() == State::Finished ||
                   (controller().state() == State::Paused &&
                    (int(controller().steps().size()) != before || now != was));
        });
    }
    // Steps into until the shown step's node meets `wanted`; false after 200 steps.
    bool stepUntil(const std::function<bool(pugi::xml_node)>& wanted)
    {
        // Every step must leave the program paused; a finished run or a timed-out command ends the
        // search with false.
        for (int i = 0; i < 200; ++i) {
            if (!command(run().stepInto) || controller().state() != State::Paused)
                return false;
            if (wanted(controller().shownNode()))
                return true;
        }
        return false;
    }
    // The shown node's path from the root as text, in std::string so gtest can print it on
    // failure.
    std::string shownPath() { return nodePathText(pathFromRoot(controller().shownNode())).toStdString(); }
    // The rows of the Variables dock's innermost frame, "name = value (type)".
    QStringList innermostVariables()
    {
        // The innermost frame is the tree's first top-level item. Its children hold name, value
        // and type in columns 0 to 2, so a child with texts n, 2 and int gives "n = 2 (int)".
        // There are no rows when there is no frame.
        QStringList rows;
        const QTreeWidgetItem* frame = run().variablesDock()->tree()->topLevelItem(0);
        for (int i = 0; frame && i < frame->childCount(); ++i)
            rows << QStringLiteral("%1 = %2 (%3)")
                        .arg(frame->child(i)->text(0), frame->child(i)->text(1), frame->child(i)->text(2));
        return rows;
    }
    QString variable(const char* name)
    {
        const QTreeWidgetItem* frame = run().variablesDock()->tree()->topLevelItem(0);
        for (int i = 0; frame && i < frame->childCount(); ++i) {
            if (frame->child(i)->text(0) == QLatin1String(name))
                return frame->child(i)->text(1);
        }
        return QStringLiteral("<none>");
    }

    QTemporaryDir dir;
    std::unique_ptr<TMainForm> window;
    QuietPrompts* prompts = nullptr;
};

TEST_F(RunWindow, SteppingFramesEachFigureInProgramOrderWithItsCodeLines)
{
    // The command-line trace of the same example is the reference order. It must have more than 40
    // steps, since the loop below indexes its first 40.
    const QString project = examplePath("python-primes.xml");
    QTemporaryDir traceDir;
    const std::vector<QString> traced = tracedPaths(project, traceDir);
    ASSERT_GT(traced.size(), 40u);
    open(project);
    ASSERT_EQ(window->languageText(), QStringLiteral("Python"));

    // Step i in the window must have the same path as line i of the trace, so stepping follows the
    // same order as the command-line run.
    for (size_t i = 0; i < 40; ++i) {
        ASSERT_TRUE(command(run().stepInto)) << "step " << i;
        ASSERT_EQ(controller().state(), State::Paused);
        const RunStep* step = controller().shownStep();
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(nodePathText(step->path), traced[i]) << "step " << i;

        // The program's own first lines belong to the chart's top, which has no figure to frame.
        if (step->path.empty())
            continue;
        // The figure is framed on the screen in the run colour, not the selection's.
        const QRect figure = run().overlay().figureRect(controller().shownNode());
        // The figure's rectangle is in picture pixels. Dividing by the pane's pixel ratio gives
        // widget coordinates for sampling the grabbed image.
        ASSERT_FALSE(figure.isEmpty()) << "step " << i;
        const QImage shown = window->chartView()->imageWidget()->grab().toImage();
        const double k = window->chartPane().pixelRatio();
        // Samples one pixel just inside the frame's left edge, at its vertical middle, where the
        // frame is drawn.
        const QPoint edge = (QPointF(figure.left() + 1, figure.center().y()) / k).toPoint();
        EXPECT_EQ(shown.pixelColor(edge).rgb(), RunOverlay::frameColor().rgb()) << "step " << i;
        // The figure's centre, mapped from the picture widget into the viewport, must lie inside
        // the viewport's rectangle.
        const QRect view = window->chartView()->viewport()->rect();
        const QPoint centre = (QPointF(figure.center()) / k).toPoint();
        EXPECT_TRUE(
            view.contains(window->chartView()->imageWidget()->mapTo(window->chartView()->viewport(), centre)))
            << "the framed figure is scrolled into view, step " << i << ": figure " << figure.x() << ","
            << figure.y() << " " << figure.width() << "x" << figure.height() << ", view " << view.width()
            << "x" << view.height() << ", picture at " << window->chartView()->imageWidget()->x() << ","
            << window->chartView()->imageWidget()->y() << ", scrolled "
            << window->chartView()->scrollOffset().x() << "," << window->chartView()->scrollOffset().y();

        // Its lines are shaded on the Code page: the line the program is at among them.
        const std::vector<int>& lines = window->codePage()->runLines();
        // The line the program stopped at must be among the lines shaded for the framed figure.
        EXPECT_NE(std::find(lines.begin(), lines.end(), step->line), lines.end()) << "step " << i;
        // The call-stack list has one row per frame of the step.
        EXPECT_EQ(run().callStackDock()->list()->count(), step->stack.size());
    }
    // Inside is_prime the Variables dock shows the frame's n, with its callers' frames below.
    ASSERT_TRUE(stepUntil([&](pugi::xml_node) {
        // stack.first() is the innermost frame, so this stops at the first step taken inside
        // is_prime.
        return controller().shownStep()->stack.first().function == QLatin1String("is_prime");
    }));
    EXPECT_NE(variable("n"), QStringLiteral("<none>"));
    // The Variables dock has one top-level item per frame, with the innermost first.
    EXPECT_EQ(run().variablesDock()->tree()->topLevelItemCount(), controller().shownStep()->stack.size());
    EXPECT_EQ(run().variablesDock()->tree()->topLevelItem(0)->text(0), QStringLiteral("is_prime"));
    run().stop->trigger();
    // Stop must end the run within a second.
    EXPECT_TRUE(waitFor([&] { return controller().state() == State::Finished; }, 1000));
}

TEST_F(RunWindow, TheChartTurnsToTheStepsFunctionAndOpensWhatHidesItsFigure)
{
    open(examplePath("python-primes.xml"));
    ProjectSession& session = window->session();
    // All three nodes are looked up by caption; a changed caption in the example would make them
    // null.
    const pugi::xml_node isPrime = byCaption(session.root(), "is_prime");
    const pugi::xml_node printPrimes = byCaption(session.root(), "print_primes");
    const pugi::xml_node loop = byCaption(session.root(), "Every number below the limit");
    // The chart starts rooted at is_prime with the loop folded. To show a step inside the loop,
    // the chart must therefore turn to print_primes and unfold the loop.
    session.setChartRoot(isPrime);
    session.setExpanded(loop, false);
    window->UpdateChart();
    // The loop node itself is excluded, so the shown figure lies within its folded contents.
    ASSERT_TRUE(stepUntil([&](pugi::xml_node shown) { return isInSubtree(shown, loop) && shown != loop; }));
    EXPECT_EQ(session.chartRoot(), printPrimes);
    EXPECT_TRUE(isExpanded(loop));
    // A non-empty rectangle means the figure is actually drawn in the turned and unfolded chart.
    EXPECT_FALSE(run().overlay().figureRect(controller().shownNode()).isEmpty());
    // Back in is_prime, the chart follows.
    ASSERT_TRUE(stepUntil([&](pugi::xml_node shown) { return isInSubtree(shown, isPrime); }));
    EXPECT_EQ(session.chartRoot(), isPrime);
    EXPECT_FALSE(run().overlay().figureRect(controller().shownNode()).isEmpty());
    // The run is stopped without waiting; TearDown then destroys the window.
    run().stop->trigger();
}

TEST_F(RunWindow, BreakpointsPauseOnTheirNodeAndFollowItThroughEdits)
{
    open(examplePath("python-primes.xml"));
    // The breakpoint is set through the action on the current node, the same path a user takes.
    pugi::xml_node add = byCaption(window->session().root(), "Add the number");
    ASSERT_TRUE(add);
    window->session().setCurrentNode(add);
    run().toggleBreakpoint->trigger();
    ASSERT_TRUE(controller().hasBreakpoint(add));

    // Moving the function up changes the node's path; the breakpoint stays on the node.
    window->session().setCurrentNode(byCaption(window->session().root(), "print_primes"));
    window->editing().moveUp();
    ASSERT_EQ(pathFromRoot(add).front(), 0);

    // Run goes on until a breakpoint, so the first pause must be at the node whose path changed,
    // with the reason "breakpoint".
    ASSERT_TRUE(command(run().run));
    EXPECT_EQ(controller().state(), State::Paused);
    EXPECT_EQ(controller().shownNode(), add);
    EXPECT_EQ(controller().shownStep()->reason, QStringLiteral("breakpoint"));
    // n is 2 on the first visit and 3 on the next, so each Run stops once per pass.
    EXPECT_EQ(variable("n"), QStringLiteral("2"));
    ASSERT_TRUE(command(run().run));
    EXPECT_EQ(controller().shownNode(), add);
    EXPECT_EQ(variable("n"), QStringLiteral("3"));
    // The value the last step changed is marked.
    const QTreeWidgetItem* frame = run().variablesDock()->tree()->topLevelItem(0);
    for (int i = 0; i < frame->childCount(); ++i) {
        if (frame->child(i)->text(0) == QLatin1String("n")) {
            EXPECT_TRUE(frame->child(i)->font(0).bold());
        }
    }

    // Taken off while paused, the program runs to its end.
    window->session().setCurrentNode(add);
    run().toggleBreakpoint->trigger();
    run().run->trigger();
    ASSERT_TRUE(waitFor([&] { return controller().state() == State::Finished; }));
    EXPECT_TRUE(run().consoleDock()->plainText().contains(QStringLiteral("2 3 5 7 11")));

    // Deleting the node takes its breakpoint with it.
    window->session().setCurrentNode(add);
    run().toggleBreakpoint->trigger();
    ASSERT_EQ(controller().breakpoints().size(), 1u);
    window->editing().deleteCurrent();
    EXPECT_TRUE(controller().breakpoints().empty());
}

TEST_F(RunWindow, StepBackShowsEarlierStepsAndForwardReplaysToTheLivePoint)
{
    open(examplePath("python-primes.xml"));
    std::vector<std::string> paths;
    std::vector<QStringList> variables;
    // The path and innermost variables of each of 12 live steps are recorded to compare with
    // replays.
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(command(run().stepInto));
        paths.push_back(shownPath());
        variables.push_back(innermostVariables());
    }
    // Steps 8 and 11 must differ; otherwise matching them on the way back would prove nothing.
    ASSERT_NE(variables[8], variables[11]) << "the steps looked back at must differ";
    const size_t recorded = controller().steps().size();
    // At the live point inPast is false, so this holds whatever the state of stepOut.
    EXPECT_FALSE(run().stepOut->isEnabled() && controller().inPast());

    // Stepping back is answered at once from the record, with no wait: from live step 11 it shows
    // 10, then 9, then 8.
    for (int back = 10; back >= 8; --back) {
        ASSERT_TRUE(run().stepBack->isEnabled());
        run().stepBack->trigger();
        EXPECT_EQ(shownPath(), paths[size_t(back)]);
        EXPECT_EQ(innermostVariables(), variables[size_t(back)]);
    }
    EXPECT_TRUE(controller().inPast());
    EXPECT_EQ(controller().steps().size(), recorded) << "the program does not move";
    EXPECT_EQ(controller().state(), State::Paused);

    // Forward again replays the record up to the live step, then the program moves on.
    for (int forward = 9; forward <= 11; ++forward) {
        run().stepInto->trigger();
        EXPECT_EQ(shownPath(), paths[size_t(forward)]);
        EXPECT_EQ(innermostVariables(), variables[size_t(forward)]);
    }
    EXPECT_FALSE(controller().inPast());
    EXPECT_EQ(controller().steps().size(), recorded);
    // Only past the live point does the program run again, adding exactly one step.
    ASSERT_TRUE(command(run().stepInto));
    EXPECT_EQ(controller().steps().size(), recorded + 1);
    run().stop->trigger();
}

TEST_F(RunWindow, OldestStepsAreDroppedPastTheLimitWithANote)
{
    open(examplePath("python-primes.xml"));
    // With a limit of 50, the finished run keeps exactly the newest 50 steps, counts the rest as
    // dropped and says so on the console.
    controller().setStepLimit(50);
    run().run->trigger();
    ASSERT_TRUE(waitFor([&] { return controller().state() == State::Finished; }));
    EXPECT_EQ(controller().steps().size(), 50u);
    EXPECT_GT(controller().droppedSteps(), 0);
    EXPECT_TRUE(run().consoleDock()->plainText().contains(QStringLiteral("only the last 50 are kept")));
    // The oldest kept step is as far back as one can go.
    while (run().stepBack->isEnabled())
        run().stepBack->trigger();
    EXPECT_EQ(controller().shownStep(), &controller().steps().front());
}

TEST_F(RunWindow, StopEndsTheRunInEveryStateAndTheProjectIsReadOnlyMeanwhile)
{
    // Sets x to 0, then adds 1 in a loop that never ends, so only Stop can finish the run.
    openText(
        "Python",
        R"x(<CODE Mode="210" Caption="Zero" Source="x = 0" Expanded="False" />)x"
        R"x(<WHILE Mode="601" Caption="Forever" Source="True" Expanded="True"><circle Mode="217" Caption="" Source="" Expanded="True">)x"
        R"x(<CODE Mode="210" Caption="Count" Source="x += 1" Expanded="False" /></circle></WHILE>)x");
    // With no run under way there is nothing to stop.
    EXPECT_FALSE(run().stop->isEnabled());

    // Each case has a name for the failure trace and a function that brings a fresh run into one
    // state.
    struct Case
    {
        const char* name;
        std::function<void()> reach;
    };
    // Each case begins after the previous one's Stop has finished its run.
    const std::vector<Case> cases = {
        {"paused at a step", [&] { ASSERT_TRUE(command(run().stepInto)); }},
        {"running at full speed",
         [&] {
             // At full speed, more than 200 recorded steps show the run is truly racing.
             run().speedSlider()->setValue(RunActions::FullSpeed);
             run().run->trigger();
             ASSERT_TRUE(waitFor([&] { return controller().steps().size() > 200; }));
         }},
        {"animated between two steps",
         [&] {
             // At the slowest speed, two recorded steps put the run between animated steps.
             run().speedSlider()->setValue(0);
             run().run->trigger();
             ASSERT_TRUE(waitFor([&] { return controller().steps().size() >= 2; }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.reach();
        ASSERT_TRUE(controller().isActive());
        // During any active run the session is read only, the bar saying so is visible, and
        // editing actions are disabled.
        EXPECT_TRUE(window->session().isReadOnly());
        EXPECT_TRUE(run().readOnlyBar()->isVisible());
        EXPECT_FALSE(window->actions().editDelete->isEnabled());
        EXPECT_FALSE(window->actions().insertions.front().first->isEnabled());
        // An edit that reaches the commands anyway changes nothing.
        window->session().setCurrentNode(byCaption(window->session().root(), "Count"));
        window->editing().deleteCurrent();
        ASSERT_TRUE(byCaption(window->session().root(), "Count"));

        // In each state, Stop must finish the run within a second and end the console with its
        // note.
        QElapsedTimer t;
        t.start();
        run().stop->trigger();
        EXPECT_TRUE(waitFor([&] { return controller().state() == State::Finished; }, 1000));
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_TRUE(
            run().consoleDock()->plainText().trimmed().endsWith(QStringLiteral("The program was stopped.")));
        // After stopping, editing is possible again and Stop is disabled.
        EXPECT_FALSE(window->session().isReadOnly());
        EXPECT_FALSE(run().readOnlyBar()->isVisible());
        EXPECT_TRUE(window->actions().insertions.front().first->isEnabled());
        EXPECT_FALSE(run().stop->isEnabled());
    }

    // New, while a program runs, ends it and starts afresh.
    run().speedSlider()->setValue(RunActions::FullSpeed);
    run().run->trigger();
    ASSERT_TRUE(waitFor([&] { return controller().steps().size() > 10; }));
    window->actions().ToolButton_NewProject->trigger();
    EXPECT_EQ(controller().state(), State::Idle);
    EXPECT_EQ(controller().runner(), nullptr);
    EXPECT_FALSE(window->session().isReadOnly());
}

TEST_F(RunWindow, PauseAndTheSpeedSliderTakeHoldOfARunAtFullSpeed)
{
    openText("Python",
             R"x(<CODE Mode="210" Caption="Zero" Source="x = 0" Expanded="False" />)x"
             R"x(<WHILE Mode="601" Caption="Forever" Source="True" Expanded="True">)x"
             R"x(<circle Mode="217" Caption="" Source="" Expanded="True">)x"
             R"x(<CODE Mode="210" Caption="Count" Source="x += 1" Expanded="False" /></circle></WHILE>)x");
    // The project is the endless loop again, so only Pause or Stop can halt it.
    run().speedSlider()->setValue(RunActions::FullSpeed);
    run().run->trigger();
    ASSERT_TRUE(waitFor([&] { return controller().steps().size() > 100; }));
    EXPECT_TRUE(run().pause->isEnabled());
    // Pause must take effect within a second and show the newest recorded step, with the reason
    // "pause".
    run().pause->trigger();
    ASSERT_TRUE(waitFor([&] { return controller().state() == State::Paused; }, 1000));
    EXPECT_EQ(controller().shownStep(), &controller().steps().back());
    EXPECT_EQ(controller().shownStep()->reason, QStringLiteral("pause"));
    // Over 200 ms, a paused program records no new step.
    const size_t paused = controller().steps().size();
    QTest::qWait(200);
    EXPECT_EQ(controller().steps().size(), paused) << "a paused program does not move";

    // On again at full speed; the slider at its slowest turns it into one step a second at once.
    run().run->trigger();
    ASSERT_TRUE(waitFor([&] { return controller().steps().size() > paused + 100; }));
    // After 300 ms for the slider to take hold, the run is still running but records at most one
    // step in the next 500 ms.
    run().speedSlider()->setValue(0);
    QTest::qWait(300);
    ASSERT_EQ(controller().state(), State::Running);
    const size_t slowed = controller().steps().size();
    QTest::qWait(500);
    EXPECT_LE(controller().steps().size(), slowed + 1);
    EXPECT_EQ(controller().state(), State::Running);
    run().stop->trigger();
    EXPECT_TRUE(waitFor([&] { return controller().state() == State::Finished; }, 1000));
}

TEST_F(RunWindow, TheConsoleFeedsTheProgramsInputAndSaysHowItEnded)
{
    // Reads a line into name, then prints it after "Hello ". The &quot; entities are the XML form
    // of the quotes in the Python source.
    openText(
        "Python",
        R"x(<CODE Mode="210" Caption="Ask" Source="name = input()" Expanded="False" />)x"
        R"x(<CODE Mode="210" Caption="Greet" Source="print(&quot;Hello &quot; + name)" Expanded="False" />)x");
    // The input field is enabled once the program waits for input. Typing "Ada" and Return sends
    // it to the program.
    run().run->trigger();
    ASSERT_TRUE(waitFor([&] { return controller().steps().size() >= 1; }));
    QLineEdit* input = run().consoleDock()->input();
    ASSERT_TRUE(input->isEnabled());
    QTest::keyClicks(input, QStringLiteral("Ada"));
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return controller().state() == State::Finished; }));
    const QString text = run().consoleDock()->plainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Hello Ada"))) << text.toStdString();
    // A normal end is reported on the console with exit status 0, and input is disabled again.
    EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("The program ended with exit status 0.")))
        << text.toStdString();
    EXPECT_FALSE(input->isEnabled());

    // Stop reaches a program that waits for its input.
    run().run->trigger();
    ASSERT_TRUE(waitFor([&] { return controller().steps().size() >= 1 && input->isEnabled(); }));
    QTest::qWait(200);
    ASSERT_EQ(controller().state(), State::Running);
    QElapsedTimer t;
    t.start();
    run().stop->trigger();
    EXPECT_TRUE(waitFor([&] { return controller().state() == State::Finished; }, 1000));
    EXPECT_LT(t.elapsed(), 1000);

    // A failing program says where and why.
    openText("Python", R"x(<CODE Mode="210" Caption="Divide" Source="x = 1 / 0" Expanded="False" />)x");
    run().run->trigger();
    ASSERT_TRUE(waitFor([&] { return controller().state() == State::Finished; }));
    const QString failed = run().consoleDock()->plainText();
    EXPECT_TRUE(failed.contains(QStringLiteral("The program failed at \"Divide\""))) << failed.toStdString();
    EXPECT_TRUE(failed.contains(QStringLiteral("ZeroDivisionError"))) << failed.toStdString();
}

TEST_F(RunWindow, CountsAfterARunEqualTheTracesAndShowOnHover)
{
    // Maps each path text to how often it appears in a trace.
    std::map<QString, int> traced;
    // traced is cleared for each example, so after the loop it holds the counts of python-primes,
    // the project left open for the hover check.
    for (const char* example : {"javascript-sums.xml", "python-primes.xml"}) {
        SCOPED_TRACE(example);
        const QString project = examplePath(example);
        QTemporaryDir traceDir;
        traced.clear();
        for (const QString& path : tracedPaths(project, traceDir))
            ++traced[path];
        open(project);
        // Counts cannot be shown before a run of this project has finished.
        EXPECT_FALSE(run().showCounts->isEnabled());
        run().run->trigger();
        ASSERT_TRUE(waitFor([&] { return controller().state() == State::Finished; }));
        std::map<QString, int> counted;
        // The controller's counts are keyed by path; turning them into text makes them comparable
        // with the trace map.
        for (const auto& [path, count] : controller().counts())
            counted[nodePathText(path)] = count;
        EXPECT_EQ(counted, traced);
    }

    ASSERT_TRUE(run().showCounts->isEnabled());
    run().showCounts->setChecked(true);
    const pugi::xml_node add = byCaption(window->session().root(), "Add the number");
    const QRect figure = run().overlay().figureRect(add);
    ASSERT_FALSE(figure.isEmpty());
    QWidget* image = window->chartView()->imageWidget();
    // The hover point is the figure's centre in widget coordinates, after dividing by the pixel
    // ratio.
    const QPoint at = (QPointF(figure.center()) / window->chartPane().pixelRatio()).toPoint();
    // A tooltip help event sent directly is handled synchronously, so the tooltip's text can be
    // read right after.
    QHelpEvent hover(QEvent::ToolTip, at, image->mapToGlobal(at));
    QApplication::sendEvent(image, &hover);
    EXPECT_EQ(QToolTip::text(),
              QStringLiteral("\"Add the number\" ran %1 times").arg(traced[nodePathText(pathFromRoot(add))]));

    // An edit makes the counts stale: they go.
    window->session().setCurrentNode(add);
    window->editing().deleteCurrent();
    EXPECT_TRUE(controller().counts().empty());
    EXPECT_FALSE(run().showCounts->isEnabled());
}

TEST_F(RunWindow, CompiledLanguagesOfferRunAndStopOnly)
{
    // For a C/Cpp project only Run is enabled; every stepping action, Pause and the breakpoint
    // toggle are off.
    openText("C/Cpp", R"x(<CODE Mode="210" Caption="Say" Source="int x = 1;" Expanded="False" />)x");
    EXPECT_TRUE(run().run->isEnabled());
    for (QAction* a :
         {run().stepInto, run().stepOver, run().stepOut, run().stepBack, run().pause, run().toggleBreakpoint})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // Switching the same project to Python enables stepping.
    window->selectLanguage(findLanguageByText(QStringLiteral("Python"))->index);
    EXPECT_TRUE(run().stepInto->isEnabled());
}

} // namespace
} // namespace ostrel::test
