// Long random runs of the window's editing commands on the example projects: after every step
// the tree shows the document's shape and texts, the code and the chart can be made, and undoing
// everything gives back the document the run started with.
#include "WindowTestSupport.h"

#include "codegen/CodeGenerator.h"
#include "editing/TreeEditing.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"
#include "ui/NodeInspector.h"
#include "ui/NodeTreeView.h"
#include "ui/ProjectTreeModel.h"

#include <QPlainTextEdit>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <random>

namespace ostrel::test {
namespace {

// Rows and elements pair up path by path, with the caption as the row's text.
::testing::AssertionResult treeMatchesDocument(TMainForm& w)
{
    const ProjectTreeModel& model = *w.treeModel();
    // Depth-first walk with an explicit stack, starting from the model's top row paired with the
    // document root; each entry pairs a row with the element that row should show.
    std::vector<std::pair<QModelIndex, pugi::xml_node>> stack{{model.index(0, 0), w.document().root()}};
    while (!stack.empty()) {
        const auto [row, element] = stack.back();
        stack.pop_back();
        // Child counts are compared before any children are paired, so the sibling walk below
        // never runs past the element's last child.
        if (model.rowCount(row) != childCount(element))
            return ::testing::AssertionFailure()
                   << "child counts differ at " << row.data().toString().toStdString();
        // The caption is compared in EditRole, while the display text from row.data() appears only
        // in the failure messages.
        if (row.data(Qt::EditRole).toString() != attrQString(element, "Caption"))
            return ::testing::AssertionFailure()
                   << "text " << row.data().toString().toStdString() << " for caption "
                   << attrQString(element, "Caption").toStdString();
        // Children pair up by position: row i of this row goes with the i-th child element.
        pugi::xml_node c = element.first_child();
        for (int i = 0; i < model.rowCount(row); ++i, c = c.next_sibling())
            stack.push_back({model.index(i, 0, row), c});
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult codeCanBeGenerated(TMainForm& w)
{
    // The generators are given a copy of the root, not the window's document itself.
    pugi::xml_document copy;
    copy.append_copy(w.document().root());
    // All four units must succeed, and the first failure's error text becomes the assertion
    // message.
    for (const GeneratorUnit unit : {GeneratorUnit::XMLCpp, GeneratorUnit::XMLJava, GeneratorUnit::XMLPascal,
                                     GeneratorUnit::XMLJavaScript}) {
        std::string code;
        if (Result r = GenerateCode(copy.document_element(), unit, TCodeGenOptions{}, code); !r)
            return ::testing::AssertionFailure() << r.error().toStdString();
    }
    return ::testing::AssertionSuccess();
}

// Each parameter holds an example file name and a seed for the random engine; menu-loop.xml runs
// twice, with seeds 1 and 6.
class RandomEditing : public ::testing::TestWithParam<std::pair<const char*, unsigned>>
{
};

TEST_P(RandomEditing, KeepsTreeAndDocumentInStepAndUndoesToTheStart)
{
    WindowFixture f;
    TMainForm& w = *f.window;
    f.open(examplePath(GetParam().first));
    TreeEditing& ed = w.editing();
    QUndoStack& stack = w.session().undoStack();
    // A snapshot of the starting content, compared at the end once every step has been undone.
    const std::string start = contentText(w.document().root());
    // A fixed seed makes each run repeatable, and the op log printed with a failure names the
    // sequence to replay.
    std::mt19937 random(GetParam().second);
    // pick(n) returns a uniform integer from 0 to n-1, so pick(2) serves as a coin toss; n must be
    // at least 1.
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    // The node list is rebuilt on every call because earlier steps change the tree; it holds the
    // root and every node below it in walk order.
    const auto anyPath = [&] {
        std::vector<pugi::xml_node> nodes;
        for (pugi::xml_node n = w.document().root(); n; n = nextInSubtree(n, w.document().root()))
            nodes.push_back(n);
        return pathFromRoot(nodes[size_t(pick(int(nodes.size())))]);
    };
    // This queues one Yes or No for the next question, so delete and drop are tried both ways.
    const auto answer = [&] {
        f.prompts->answers = {pick(2) ? WindowPrompts::Answer::Yes : WindowPrompts::Answer::No};
    };

    std::string log;
    int deepest = 0;
    // Each op has a 1 in 14 chance, but selecting (0, 1) and undo (10, 11) take two slots each, so
    // undo is twice as likely as redo.
    for (int step = 0; step < 250; ++step) {
        const int op = pick(14);
        log += std::to_string(op) + " ";
        switch (op) {
        case 0:
        case 1: {
            // The selection is made through the view, and then TreeViewClick runs as it does for a
            // real click.
            w.treeView()->setCurrentIndex(w.indexOf(nodeAtPath(w.document().root(), anyPath())));
            w.TreeViewClick();
            break;
        }
        case 2:
            // pick(13) turns 0 to 12 into the first thirteen NewStatement values.
            ed.insert(NewStatement(pick(13)), w.selectedPath());
            break;
        case 3:
            ed.newCase(w.selectedPath());
            break;
        case 4:
            ed.copy();
            break;
        case 5:
            ed.cut();
            break;
        case 6:
            ed.paste(pick(2), pick(2));
            break;
        case 7:
            answer();
            ed.deleteCurrent();
            break;
        case 8:
            pick(2) ? ed.moveUp() : ed.moveDown();
            break;
        case 9:
            answer();
            // Source and target are drawn independently, so they can be the same node or one can
            // contain the other.
            ed.drop(anyPath(), anyPath(), pick(2), pick(2));
            break;
        case 10:
        case 11:
            stack.undo();
            break;
        case 12:
            stack.redo();
            break;
        case 13:
            if (w.inspector()->isEnabled())
                w.inspector()->captionEditor()->setPlainText(QStringLiteral("typed %1").arg(step));
            break;
        }
        // The checks run after every step, including steps that changed nothing, and the log gives
        // the ops taken so far.
        ASSERT_TRUE(treeMatchesDocument(w)) << "after " << log;
        ASSERT_TRUE(codeCanBeGenerated(w)) << "after " << log;
        ASSERT_TRUE(f.prompts->errors.isEmpty())
            << f.prompts->errors.join(QLatin1Char('\n')).toStdString() << " after " << log;
        // stack.index() is the number of commands currently applied, and deepest keeps its highest
        // value.
        deepest = std::max(deepest, stack.index());
    }
    // The run must have built up a real history, or it proved nothing.
    EXPECT_GT(deepest, 20) << log;
    // Undo until the stack is exhausted; the content must then equal start, and the modified flag
    // must be clear again.
    while (stack.canUndo())
        stack.undo();
    EXPECT_EQ(contentText(w.document().root()), start) << log;
    EXPECT_FALSE(w.document().isModified());
    EXPECT_TRUE(treeMatchesDocument(w));
}

// Six runs over five example files, each with its own seed.
INSTANTIATE_TEST_SUITE_P(
    Examples, RandomEditing,
    ::testing::Values(std::make_pair("menu-loop.xml", 1u), std::make_pair("primes.xml", 2u),
                      std::make_pair("file-reader.xml", 3u), std::make_pair("bubble-sort.xml", 4u),
                      std::make_pair("factorial.xml", 5u), std::make_pair("menu-loop.xml", 6u)));

} // namespace
} // namespace ostrel::test
