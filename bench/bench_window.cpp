// Cost of what a user does in the window on big projects: opening a file (load, repair, tree,
// first chart), selecting a node with a chart click, typing a caption (inspector change to
// redrawn chart), and the edits (insert, paste, delete, undo, each with its redrawn chart), each
// against a plain chart refresh of the same document in the same run.

#include "BenchDocuments.h"
#include "BenchSupport.h"
#include "chart/ChartNumbers.h"
#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "editing/TreeEditing.h"
#include "model/NodeTree.h"
#include "model/ProjectXmlWriter.h"
#include "ui/DocumentActions.h"
#include "ui/NodeInspector.h"
#include "ui/NodeTreeView.h"
#include "ui/TMainForm.h"
#include "ui/WindowPrompts.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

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

std::unique_ptr<TMainForm> makeWindow(const QTemporaryDir& dir)
{
    auto window = std::make_unique<TMainForm>(dir.filePath(QStringLiteral("Options.ini")));
    window->setPrompts(std::make_unique<SilentPrompts>());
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

void BM_ChartClick(benchmark::State& state)
{
    Project project(int(state.range(0)));
    auto window = makeWindow(project.dir);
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
    auto window = makeWindow(project.dir);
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

BENCHMARK(BM_OpenProject)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChartClick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptionEdit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertStatement)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteStatement)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteStatement)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoInsertion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return ostrel::bench::runBenchmarks<QApplication>(argc, argv);
}
