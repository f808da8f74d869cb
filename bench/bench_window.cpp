// Cost of what a user does in the window on big projects: opening a file (load, repair, tree,
// first chart), selecting a node with a chart click, typing a caption (inspector change to
// redrawn chart), and the edits (insert, paste, delete, undo, each with its redrawn chart), each
// against a plain chart refresh of the same document in the same run. With big charts drawn at
// their zoom (View > Shrink big charts to fit off): opening against opening with the chart shrunk,
// scrolling a screen at the top, middle and end, clicks and edits against one 16 ms frame, and
// the peak memory of a window process against the same process with the chart shrunk. With the
// Code page in view: a caption keystroke (which generates the code anew) against the same
// keystroke with the chart in view, in the same window and run, and a click on a line of code,
// which selects its node, against the 16 ms frame.

#include "BenchDocuments.h"
#include "BenchSupport.h"
#include "chart/ChartNumbers.h"
#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "editing/TreeEditing.h"
#include "model/NodeTree.h"
#include "model/ProjectXmlWriter.h"
#include "ui/ChartView.h"
#include "ui/CodePage.h"
#include "ui/DocumentActions.h"
#include "ui/LiveCode.h"
#include "ui/NodeInspector.h"
#include "ui/NodeTreeView.h"
#include "ui/RunActions.h"
#include "ui/TMainForm.h"
#include "ui/VariablesDock.h"
#include "ui/WindowPrompts.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>
#include <Qsci/qsciscintilla.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace ostrel;
using namespace ostrel::bench;

// No dialog may stop a benchmark.
class SilentPrompts : public WindowPrompts
{
public:
    Answer askYesNoCancel(QWidget*, const QString&) override { return Answer::No; }
    bool askYesNo(QWidget*, const QString&) override { return true; }
    QString openFileName(QWidget*, const QString&) override { return QString(); }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    void information(QWidget*, const QString&) override {}
    void error(QWidget*, const QString& text) override { qFatal("%s", qPrintable(text)); }
    QString chooseItem(QWidget*, const QString&, const QString&, const QStringList&) override
    {
        return QString();
    }
};

struct Project
{
    QTemporaryDir dir;
    QString path;
    explicit Project(int count)
    {
        pugi::xml_document doc;
        buildTypical(doc, count);
        path = dir.filePath(QStringLiteral("project.xml"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(writeProjectXml(doc));
    }
};

std::unique_ptr<TMainForm> makeWindow(const QTemporaryDir& dir, bool shrinkToFit = true)
{
    auto window = std::make_unique<TMainForm>(dir.filePath(QStringLiteral("Options.ini")));
    window->setPrompts(std::make_unique<SilentPrompts>());
    window->setShrinkToFit(shrinkToFit);
    window->resize(1366, 768);
    window->show();
    QApplication::processEvents();
    return window;
}

// The floor: one chart refresh of the whole document, as the command line does it (CPU time of
// this thread, like the operations it is compared with).
Timing refreshTime(const QString& path)
{
    ProjectDocument doc;
    if (!doc.load(path))
        return {};
    SyncSubtreeExpandedAll(doc.root());
    ChartDrawing drawing;
    const TVornConfig settings;
    RefreshChart(doc.root(), {}, settings, {}, drawing);
    constexpr int reps = 5;
    Timing total;
    for (int i = 0; i < reps; ++i) {
        const Timing t = ostrel::bench::timed([&] {
            SyncSubtreeExpandedAll(doc.root());
            RefreshChart(doc.root(), {}, settings, {}, drawing);
        });
        total.wall += t.wall / reps;
        total.cpu += t.cpu / reps;
    }
    return total;
}

void report(benchmark::State& state, const Timing& total, const QString& path)
{
    const double n = double(state.iterations());
    const Timing floor = refreshTime(path);
    state.counters["cpu_ms"] = total.cpu / n * 1e3;
    state.counters["wall_ms"] = total.wall / n * 1e3;
    state.counters["ratio_to_frame"] = total.wall / n / 0.016;
    state.counters["refresh_cpu_ms"] = floor.cpu * 1e3;
    state.counters["ratio_to_refresh"] = floor.cpu > 0 ? total.cpu / n / floor.cpu : 0;
}

// One step with the repaint it causes, added to the totals.
template <typename Step> void addTimed(Timing& total, Step step)
{
    const Timing t = ostrel::bench::timed([&] {
        step();
        QApplication::processEvents();
    });
    total.wall += t.wall;
    total.cpu += t.cpu;
}

void BM_OpenProject(benchmark::State& state)
{
    Project project(int(state.range(0)));
    auto window = makeWindow(project.dir);
    Timing total;
    for (auto _ : state) {
        addTimed(total, [&] {
            if (!window->documentActions().openFile(project.path))
                state.SkipWithError("open failed");
        });
    }
    report(state, total, project.path);
}

// Two statements in the middle of the program; the benchmarks switch between them.
std::pair<pugi::xml_node, pugi::xml_node> targets(TMainForm& window)
{
    const pugi::xml_node root = window.document().root();
    const int functions = childCount(root);
    return {childAt(childAt(root, functions / 2), 1), childAt(childAt(root, functions / 2 + 1), 2)};
}

// Just below the top of the statement's figure on its axis: inside its box and above its parts.
QPoint pointIn(pugi::xml_node element)
{
    const ChartBox b = readChartBox(element);
    return QPoint(int(roundHalfEven(b.X)), int(roundHalfEven(b.Y)) + 2);
}

// Opening with the chart at its zoom, against opening with the chart shrunk to fit, alternately
// in the same run.
void BM_OpenProjectFitOff(benchmark::State& state)
{
    Project project(int(state.range(0)));
    auto shrunk = makeWindow(project.dir, true);
    auto atZoom = makeWindow(project.dir, false);
    Timing on, off;
    for (auto _ : state) {
        addTimed(on, [&] { shrunk->documentActions().openFile(project.path); });
        addTimed(off, [&] {
            if (!atZoom->documentActions().openFile(project.path))
                state.SkipWithError("open failed");
        });
    }
    const double n = double(state.iterations());
    state.counters["fit_on_ms"] = on.cpu / n * 1e3;
    state.counters["fit_off_ms"] = off.cpu / n * 1e3;
    state.counters["fit_off_wall_ms"] = off.wall / n * 1e3;
    state.counters["ratio_to_fit_on"] = on.cpu > 0 ? off.cpu / on.cpu : 0;
}

// Scrolling one screen down, painted, with the chart at its zoom; range(1) is where, in percent of
// the chart's height.
void BM_ScrollFitOff(benchmark::State& state)
{
    Project project(int(state.range(0)));
    auto window = makeWindow(project.dir, false);
    window->documentActions().openFile(project.path);
    ChartView* chart = window->chartView();
    QScrollBar* bar = chart->verticalScrollBar();
    const int page = chart->viewport()->height();
    const int start =
        std::min(int(double(bar->maximum()) * double(state.range(1)) / 100.0), bar->maximum() - 2 * page);
    bar->setValue(start);
    chart->viewport()->repaint();
    Timing total;
    double worst = 0;
    bool down = true;
    for (auto _ : state) {
        // Down a screen and back up, so that every step scrolls a whole screen at that position.
        const Timing t = ostrel::bench::timed([&] {
            bar->setValue(bar->value() + (down ? page : -page));
            chart->viewport()->repaint();
        });
        down = !down;
        total.wall += t.wall;
        total.cpu += t.cpu;
        worst = std::max(worst, t.wall);
    }
    const double n = double(state.iterations());
    state.counters["height_px"] = double(window->drawing().size.height());
    // The steps must have painted: the picture kept covers what is in view.
    const QRect inView = QRect(chart->scrollOffset() - chart->imagePosition(), chart->viewport()->size()) &
                         QRect(QPoint(0, 0), window->drawing().size);
    if (!window->drawing().viewport || inView.isEmpty() ||
        !window->drawing().viewport->kept().contains(inView))
        state.SkipWithError("the scrolled chart was not painted");
    state.counters["scroll_ms"] = total.wall / n * 1e3;
    state.counters["scroll_cpu_ms"] = total.cpu / n * 1e3;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["ratio_to_frame"] = total.wall / n / 0.016;
}

void BM_ChartClick(benchmark::State& state)
{
    Project project(int(state.range(0)));
    auto window = makeWindow(project.dir, state.range(1) != 0);
    window->documentActions().openFile(project.path);
    const auto [a, b] = targets(*window);
    const QPoint pa = pointIn(a), pb = pointIn(b);
    Timing total;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        addTimed(total, [&] {
            window->ChartMousePress(flip ? pa : pb);
            window->ChartClick();
        });
        // At 10,000 statements the chart is shrunk to a fraction of a pixel per line, so the
        // point may fall on a neighbour; what counts here is that a node was hit and shown.
        if (!window->currentNode())
            state.SkipWithError("the click hit no node");
    }
    report(state, total, project.path);
}

void BM_CaptionEdit(benchmark::State& state)
{
    Project project(int(state.range(0)));
    auto window = makeWindow(project.dir, state.range(1) != 0);
    window->documentActions().openFile(project.path);
    window->ShowNodeInInspector(window->indexOf(targets(*window).first));
    QPlainTextEdit* caption = window->inspector()->captionEditor();
    Timing total;
    int n = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("total := total + %1;").arg(++n);
        addTimed(total, [&] { caption->setPlainText(text); });
    }
    report(state, total, project.path);
}

// Typing a caption with the Code page in view: the keystroke, its undo step, the chart and the
// code generated anew. The same keystrokes with the Chart page in view follow in the same window
// (the code waits until its page is shown again), as the cost of a keystroke without live code.
void BM_CaptionEditCodeVisible(benchmark::State& state)
{
    Project project(int(state.range(0)));
    auto window = makeWindow(project.dir);
    window->documentActions().openFile(project.path);
    window->ShowNodeInInspector(window->indexOf(targets(*window).first));
    QPlainTextEdit* caption = window->inspector()->captionEditor();
    window->pages()->setCurrentIndex(1);
    QApplication::processEvents();
    Timing code, chart;
    int n = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("total := total + %1;").arg(++n);
        addTimed(code, [&] { caption->setPlainText(text); });
    }
    // A big program's code follows once the typing pauses: that generation, timed on its own.
    const Timing catchUp = ostrel::bench::timed([&] {
        while (!window->liveCode().isCurrent())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    if (!window->codePage()->text().contains(QStringLiteral("total := total + %1;").arg(n)))
        state.SkipWithError("the code page did not follow the caption");
    window->pages()->setCurrentIndex(0);
    QApplication::processEvents();
    const int rounds = int(state.iterations());
    for (int i = 0; i < rounds; ++i) {
        const QString text = QStringLiteral("total := total + %1;").arg(++n);
        addTimed(chart, [&] { caption->setPlainText(text); });
    }
    const double count = double(rounds);
    state.counters["cpu_ms"] = code.cpu / count * 1e3;
    state.counters["wall_ms"] = code.wall / count * 1e3;
    state.counters["ratio_to_frame"] = code.cpu / count / 0.016;
    state.counters["chart_page_cpu_ms"] = chart.cpu / count * 1e3;
    state.counters["ratio_to_chart_page"] = chart.cpu > 0 ? code.cpu / chart.cpu : 0;
    state.counters["catch_up_cpu_ms"] = catchUp.cpu * 1e3;
}

// A click on a line of the Code page: the line's node becomes current, and the tree, the inspector
// and the chart's frame follow, painted.
void BM_CodeLineClick(benchmark::State& state)
{
    Project project(int(state.range(0)));
    auto window = makeWindow(project.dir);
    window->documentActions().openFile(project.path);
    window->pages()->setCurrentIndex(1);
    QApplication::processEvents();
    QsciScintilla* editor = window->codePage()->editor();
    // Two lines in the middle of the code, in view together.
    editor->setFirstVisibleLine(editor->lines() / 2);
    QApplication::processEvents();
    const int first = editor->firstVisibleLine();
    auto pointOf = [&](int line) {
        const long pos = long(
            editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
        return QPoint(int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)) + 2,
                      int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)) + 4);
    };
    // Lines of two different nodes (the map counts lines from 1).
    const LineMap& map = window->codePage()->lineMap();
    int la = first + 3;
    while (la < first + 20 && !map.nodeAt(la + 1))
        ++la;
    int lb = la + 6;
    while (lb < first + 30 && (!map.nodeAt(lb + 1) || *map.nodeAt(lb + 1) == *map.nodeAt(la + 1)))
        ++lb;
    const QPoint pa = pointOf(la), pb = pointOf(lb);
    Timing total;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        const pugi::xml_node before = window->currentNode();
        addTimed(total, [&] {
            const QPointF at = flip ? pa : pb;
            QWidget* viewport = editor->viewport();
            QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &release);
        });
        if (!window->currentNode() || window->currentNode() == before)
            state.SkipWithError("the click selected no other node");
    }
    const double n = double(state.iterations());
    state.counters["cpu_ms"] = total.cpu / n * 1e3;
    state.counters["wall_ms"] = total.wall / n * 1e3;
    state.counters["ratio_to_frame"] = total.cpu / n / 0.016;
}

// One edit, timed with its redrawn chart; `prepare` and `restore` run outside the timing.
template <typename Prepare, typename Edit, typename Restore>
void editBenchmark(benchmark::State& state, Prepare prepare, Edit edit, Restore restore)
{
    Project project(int(state.range(0)));
    auto window = makeWindow(project.dir);
    window->documentActions().openFile(project.path);
    const pugi::xml_node target = targets(*window).first;
    window->treeView()->setCurrentIndex(window->indexOf(target));
    window->TreeViewClick();
    Timing total;
    for (auto _ : state) {
        prepare(*window);
        addTimed(total, [&] { edit(*window); });
        restore(*window);
    }
    // The floor is a refresh of the document the edit leaves, the one the window draws: a paste
    // adds a statement, a deletion takes one away.
    prepare(*window);
    edit(*window);
    const QString edited = project.dir.filePath(QStringLiteral("edited.xml"));
    QFile file(edited);
    if (!file.open(QIODevice::WriteOnly) || file.write(window->document().toText()) < 0)
        state.SkipWithError("the edited document could not be written");
    file.close();
    restore(*window);
    report(state, total, edited);
}

void select(TMainForm& w, const std::vector<int>& path)
{
    w.treeView()->setCurrentIndex(w.indexOf(nodeAtPath(w.document().root(), path)));
    w.TreeViewClick();
}

void BM_InsertStatement(benchmark::State& state)
{
    std::vector<int> at;
    editBenchmark(
        state, [&](TMainForm& w) { at = pathFromRoot(w.currentNode()); },
        [](TMainForm& w) { w.editing().insert(NewStatement::If, w.selectedPath()); },
        [&](TMainForm& w) {
            w.session().undoStack().undo();
            select(w, at);
        });
}

void BM_PasteStatement(benchmark::State& state)
{
    std::vector<int> at;
    editBenchmark(
        state,
        [&](TMainForm& w) {
            at = pathFromRoot(w.currentNode());
            w.editing().copy();
        },
        [](TMainForm& w) { w.editing().paste(false, false); },
        [&](TMainForm& w) {
            w.session().undoStack().undo();
            select(w, at);
        });
}

void BM_DeleteStatement(benchmark::State& state)
{
    std::vector<int> at;
    editBenchmark(
        state, [&](TMainForm& w) { at = pathFromRoot(w.currentNode()); },
        [](TMainForm& w) { w.editing().deleteCurrent(); },
        [&](TMainForm& w) {
            w.session().undoStack().undo();
            select(w, at);
        });
}

void BM_UndoInsertion(benchmark::State& state)
{
    std::vector<int> at;
    editBenchmark(
        state,
        [&](TMainForm& w) {
            at = pathFromRoot(w.currentNode());
            w.editing().insert(NewStatement::If, w.selectedPath());
        },
        [](TMainForm& w) { w.session().undoStack().undo(); }, [&](TMainForm& w) { select(w, at); });
}

// A window process that opens the project, scrolls to the middle and the end, and quits; its peak
// memory is the system's high-water mark of its resident set. The process reads it itself
// (VmHWM) and leaves it in a file: the maximum resident set that wait4 reports would start at the
// high-water mark of this benchmark process, which the exec keeps.
constexpr const char* kPeakChild = "--window-peak-child";

int runPeakChild(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QTemporaryDir dir;
    auto window = makeWindow(dir, std::strcmp(argv[3], "1") == 0);
    if (!window->documentActions().openFile(QString::fromLocal8Bit(argv[2])))
        return 1;
    QScrollBar* bar = window->chartView()->verticalScrollBar();
    for (int at : {bar->maximum() / 2, bar->maximum()}) {
        bar->setValue(at);
        window->chartView()->viewport()->repaint();
    }
    QFile status(QStringLiteral("/proc/self/status"));
    QFile out(QString::fromLocal8Bit(argv[4]));
    if (!status.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return 1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            out.write(line.mid(6).trimmed());
    }
    return 0;
}

double peakMB(const QString& project, bool shrinkToFit)
{
    const QTemporaryDir dir;
    const QString result = dir.filePath(QStringLiteral("peak.txt"));
    std::string self = QCoreApplication::applicationFilePath().toStdString();
    std::string flag = kPeakChild, path = project.toStdString(), fit = shrinkToFit ? "1" : "0",
                into = result.toStdString();
    char* argv[] = {self.data(), flag.data(), path.data(), fit.data(), into.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    QFile file(result);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // "123456 kB"
    const QList<QByteArray> parts = file.readAll().simplified().split(' ');
    bool ok = false;
    const double kb = parts.value(0).toDouble(&ok);
    return ok ? kb / 1024.0 : -1;
}

void BM_WindowPeakFitOff(benchmark::State& state)
{
    Project project(int(state.range(0)));
    double on = 0, off = 0;
    for (auto _ : state) {
        on = peakMB(project.path, true);
        off = peakMB(project.path, false);
        if (on < 0 || off < 0)
            state.SkipWithError("the window process failed");
    }
    state.counters["fit_on_peak_MB"] = on;
    state.counters["peak_MB"] = off;
    state.counters["ratio_to_300MB"] = off / 300.0;
}

// A Python project of `count` statements in one function over ten variables, written to a file.
struct RunProject
{
    QTemporaryDir dir;
    QString path;
    explicit RunProject(const std::string& body)
    {
        path = dir.filePath(QStringLiteral("run.xml"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromStdString(
            R"x(<?xml version="1.0" encoding="UTF-8"?><Root Mode="0" Caption="b" Source="" )x"
            R"x(FileType="Ostrel" Expanded="True" Language="Python">)x" +
            body + "</Root>"));
    }
};

std::string statementsBody(int count)
{
    std::string body = R"x(<FUNCTION Mode="1201" Caption="main" Source="def main():" Expanded="True">)x";
    for (int k = 0; k < count; ++k) {
        const std::string v = "v" + std::to_string(k % 10);
        body += R"x(<CODE Mode="210" Caption="set )x" + v + R"x(" Source=")x" + v + " = " +
                std::to_string(k) + R"x(" Expanded="False"/>)x";
    }
    return body + R"x(</FUNCTION><CODE Mode="210" Caption="run" Source="main()" Expanded="False"/>)x";
}

bool waitUntil(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return condition();
}

// Step into (F11) at 1,000 statements: from the key press to the next step's figure framed and
// painted and the Variables dock filled, against one 16 ms frame. The wall time includes the
// program's own step (python3 under the tracer); the CPU time is the window's share.
void BM_RunStepKeyToFrame(benchmark::State& state)
{
    RunProject project(statementsBody(int(state.range(0))));
    auto window = makeWindow(project.dir);
    window->documentActions().openFile(project.path);
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get());
    RunController& run = window->runActions().controller();
    QTest::keyClick(window.get(), Qt::Key_F11);
    if (!waitUntil([&] { return run.state() == RunController::State::Paused; }, 10000)) {
        state.SkipWithError("the run did not pause at its first step");
        return;
    }
    QTreeWidget* variables = window->runActions().variablesDock()->tree();
    Timing total;
    double worst = 0;
    for (auto _ : state) {
        const size_t before = run.steps().size();
        const Timing t = ostrel::bench::timed([&] {
            QTest::keyClick(window.get(), Qt::Key_F11);
            waitUntil(
                [&] { return run.steps().size() > before && run.state() == RunController::State::Paused; },
                10000);
            QApplication::processEvents();
        });
        if (run.state() != RunController::State::Paused || run.shownStep() != &run.steps().back() ||
            variables->topLevelItemCount() == 0) {
            state.SkipWithError("the step was not shown");
            break;
        }
        total.wall += t.wall;
        total.cpu += t.cpu;
        worst = std::max(worst, t.wall);
    }
    window->runActions().stop->trigger();
    const double n = double(state.iterations());
    state.counters["key_to_frame_ms"] = total.wall / n * 1e3;
    state.counters["window_cpu_ms"] = total.cpu / n * 1e3;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["ratio_to_frame"] = total.wall / n / 0.016;
}

double commandLineRun(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    process.start(QStringLiteral(OSTREL_CLI), arguments);
    process.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e9;
}

// Run at full speed of a loop of about 1,000,000 steps in the window, every step recorded and
// counted, against `ostrel run` of the same project (plain, and with --trace, which reports every
// step as the window's run does). Meanwhile a click is simulated every 100 ms: the longest wait
// until the window answers it.
void BM_AnimatedRunVsCommandLine(benchmark::State& state)
{
    const int rounds = int(state.range(0)) / 2;
    RunProject project(
        R"x(<CODE Mode="210" Caption="start" Source="total = 0" Expanded="False"/>)x"
        R"x(<FOR Mode="501" Caption="rounds" Source="i in range()x" +
        std::to_string(rounds) +
        R"x()" Expanded="True"><circle Mode="217" Caption="" Source="" Expanded="True">)x"
        R"x(<CODE Mode="210" Caption="add" Source="total += i" Expanded="False"/></circle></FOR>)x"
        R"x(<CODE Mode="210" Caption="show" Source="print(total)" Expanded="False"/>)x");
    auto window = makeWindow(project.dir);
    window->documentActions().openFile(project.path);
    RunActions& actions = window->runActions();
    RunController& run = actions.controller();
    actions.speedSlider()->setValue(RunActions::FullSpeed);
    double windowTime = 0, plain = 0, traced = 0, worstClick = 0;
    qint64 steps = 0;
    for (auto _ : state) {
        plain += commandLineRun({QStringLiteral("run"), project.path});
        traced += commandLineRun({QStringLiteral("run"), project.path, QStringLiteral("--trace"),
                                  project.dir.filePath(QStringLiteral("t.jsonl"))});
        QElapsedTimer t;
        t.start();
        actions.run->trigger();
        QElapsedTimer sinceClick;
        sinceClick.start();
        while (run.state() != RunController::State::Finished) {
            if (sinceClick.elapsed() >= 100) {
                sinceClick.restart();
                // A click waits behind whatever the event loop has queued.
                QElapsedTimer answered;
                answered.start();
                bool done = false;
                QTimer::singleShot(0, window.get(), [&] {
                    worstClick = std::max(worstClick, double(answered.nsecsElapsed()) / 1e6);
                    done = true;
                });
                while (!done)
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            }
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        windowTime += double(t.nsecsElapsed()) / 1e9;
        steps = run.droppedSteps() + qint64(run.steps().size());
    }
    const double n = double(state.iterations());
    state.counters["steps"] = double(steps);
    state.counters["window_s"] = windowTime / n;
    state.counters["cli_s"] = plain / n;
    state.counters["cli_trace_s"] = traced / n;
    state.counters["ratio_to_cli"] = windowTime / plain;
    state.counters["ratio_to_cli_trace"] = windowTime / traced;
    state.counters["worst_click_ms"] = worstClick;
}

BENCHMARK(BM_OpenProject)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenProjectFitOff)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScrollFitOff)
    ->Args({10000, 0})
    ->Args({10000, 50})
    ->Args({10000, 100})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPeakFitOff)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);
// range(1): 1 with the chart shrunk to fit, 0 at its zoom.
BENCHMARK(BM_ChartClick)->Args({1000, 1})->Args({10000, 1})->Args({1000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptionEdit)->Args({1000, 1})->Args({10000, 1})->Args({1000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptionEditCodeVisible)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodeLineClick)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertStatement)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteStatement)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteStatement)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoInsertion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunStepKeyToFrame)->Arg(1000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimatedRunVsCommandLine)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kPeakChild) == 0)
        return runPeakChild(argc, argv);
    // The benchmark project of N statements written to a file, to look at it in the window.
    if (argc == 4 && std::strcmp(argv[1], "--write-project") == 0) {
        pugi::xml_document doc;
        ostrel::bench::buildTypical(doc, std::atoi(argv[2]));
        QFile file(QString::fromLocal8Bit(argv[3]));
        return file.open(QIODevice::WriteOnly) && file.write(ostrel::writeProjectXml(doc)) > 0 ? 0 : 1;
    }
    return ostrel::bench::runBenchmarks<QApplication>(argc, argv);
}
