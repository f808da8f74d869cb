// The modified mark must never lie about unsaved work: random runs of every command that changes
// or replaces the document check after each step that a document whose content differs from what
// was last opened or saved is marked modified, that a save clears the mark, and that a command
// that replaces the document asks first exactly when the document is modified.
#include "WindowTestSupport.h"

#include "editing/TreeEditing.h"
#include "model/NodeTree.h"
#include "ui/DocumentActions.h"
#include "ui/NodeInspector.h"
#include "ui/NodeTreeView.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace ostrel::test {
namespace {

class ModifiedMark : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(ModifiedMark, IsSetWheneverTheDocumentDiffersFromItsFileAndNothingIsDiscardedUnasked)
{
    WindowFixture f;
    TMainForm& w = *f.window;
    f.open(examplePath("menu-loop.xml"));
    TreeEditing& ed = w.editing();
    DocumentActions& documents = w.documentActions();
    QUndoStack& stack = w.session().undoStack();
    std::mt19937 random(GetParam());
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    const QString savedPath = f.dir.filePath(QStringLiteral("saved.xml"));
    const QString source = writeFile(f.dir, QStringLiteral("code.py"), "x = 1\nif x:\n    print(x)\n");

    // What was last opened or saved; none after an import, which has never been saved.
    std::optional<std::string> saved = contentText(w.document().root());
    std::string log;
    int asks = 0;
    for (int step = 0; step < 300; ++step) {
        const int op = pick(16);
        log += std::to_string(op) + " ";
        const bool wasModified = w.session().isModified();
        const std::string before = contentText(w.document().root());
        const int questionsBefore = int(f.prompts->questions.size());
        // A question about discarding is answered "No" (discard) or "Cancel" (keep).
        const bool discard = pick(2);
        f.prompts->answers = {discard ? WindowPrompts::Answer::No : WindowPrompts::Answer::Cancel};
        bool replaces = false;
        switch (op) {
        case 0:
        case 1: {
            std::vector<pugi::xml_node> nodes;
            for (pugi::xml_node n = w.document().root(); n; n = nextInSubtree(n, w.document().root()))
                nodes.push_back(n);
            w.treeView()->setCurrentIndex(w.indexOf(nodes[size_t(pick(int(nodes.size())))]));
            w.TreeViewClick();
            break;
        }
        case 2:
            ed.insert(NewStatement(pick(13)), w.selectedPath());
            break;
        case 3:
            pick(2) ? ed.copy() : ed.cut();
            break;
        case 4:
            ed.paste(pick(2), pick(2));
            break;
        case 5:
            f.prompts->answers = {WindowPrompts::Answer::Yes};
            ed.deleteCurrent();
            break;
        case 6:
        case 7:
            stack.undo();
            break;
        case 8:
            stack.redo();
            break;
        case 9:
            if (w.inspector()->isEnabled())
                w.inspector()->captionEditor()->setPlainText(QStringLiteral("typed %1").arg(step));
            break;
        case 10:
            QGuiApplication::clipboard()->setText(QStringLiteral("total = %1;\n").arg(step));
            w.PasteCode();
            break;
        case 11:
            replaces = true;
            f.prompts->openNames = {source};
            w.ImportSource();
            break;
        case 12:
            replaces = true;
            documents.NewDocument();
            break;
        case 13:
            replaces = true;
            f.prompts->openNames = {QFileInfo::exists(savedPath) ? savedPath : examplePath("primes.xml")};
            documents.OpenDocument();
            break;
        case 14:
            f.prompts->saveNames = {savedPath};
            documents.SaveDocument();
            break;
        case 15:
            f.prompts->saveNames = {savedPath};
            documents.SaveDocumentAs();
            break;
        }
        const std::string after = contentText(w.document().root());
        if (replaces) {
            const bool asked = int(f.prompts->questions.size()) > questionsBefore;
            ASSERT_EQ(asked, wasModified)
                << "a replacing command asks exactly when there is work to lose; " << log;
            asks += asked;
            if (asked && !discard) {
                ASSERT_EQ(after, before) << "Cancel keeps the document; " << log;
                ASSERT_TRUE(w.session().isModified()) << log;
                continue;
            }
            if (op == 11)
                saved.reset();
            else
                saved = after;
        } else if ((op == 14 || op == 15) && f.prompts->errors.isEmpty()) {
            saved = after;
            ASSERT_FALSE(w.session().isModified()) << "saved; " << log;
        }
        ASSERT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join(QLatin1Char('\n')).toStdString();
        if (!saved || after != *saved) {
            ASSERT_TRUE(w.session().isModified()) << "unsaved work without the mark after " << log;
        }
    }
    // The run must have reached the questions, or it proved nothing about them.
    EXPECT_GT(asks, 3) << log;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ModifiedMark, ::testing::Values(1u, 2u, 3u));

} // namespace
} // namespace ostrel::test
