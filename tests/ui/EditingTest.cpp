// The editing commands of the window: insertion, the clipboard, delete, moves, drops, and their
// undo and redo, each checked on the document and the tree together.
#include "WindowTestSupport.h"

#include "chart/ChartNumbers.h"
#include "editing/TreeEditing.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"
#include "ui/DocumentActions.h"
#include "ui/NodeInspector.h"
#include "ui/NodeTreeView.h"
#include "ui/ProjectTreeModel.h"

#include <QPlainTextEdit>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The fixture program: main holds a FOR whose body (Mode 217) contains one CODE, an IF with YES
// and NO branches, a SET with one CODE, and a CASE switch with item c1 and a default part; helper
// is empty.
const char kProject[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Root Mode="0" Caption="prog" Source="" Comment="">
  <FUNCTION Mode="1201" Caption="main" Source="void main()" Comment="">
    <FOR Mode="501" Caption="loop" Source="i" Comment=""><circle Mode="217" Caption="" Source="" Comment=""><CODE Mode="210" Caption="body" Source="b();" Comment=""/></circle></FOR>
    <IF Mode="301" Caption="cond" Source="c" Comment=""><YES Mode="303" Caption="YES" Source="" Comment=""><CODE Mode="210" Caption="yes1" Source="y();" Comment=""/></YES><NO Mode="304" Caption="NO" Source="" Comment=""/></IF>
    <SET Mode="216" Caption="group" Source="" Comment=""><CODE Mode="210" Caption="g1" Source="" Comment=""/></SET>
    <CASE Mode="801" Caption="sw" Source="v" Comment=""><CODE Mode="804" Caption="c1" Source="1" Comment=""><code Mode="210" Caption="x" Source="" Comment=""/></CODE><CASE Mode="805" Caption="default" Source="default" Comment=""><code Mode="210" Caption="d" Source="" Comment=""/></CASE></CASE>
  </FUNCTION>
  <FUNCTION Mode="1201" Caption="helper" Source="void helper()" Comment=""/>
</Root>)xml";

// Paths are child indices counted from Root, with {} meaning Root itself; for example, kBodyCode
// {0,0,0,0} is main, then its FOR, then the loop body, then the CODE captioned "body".
const std::vector<int> kMain{0}, kFor{0, 0}, kBody{0, 0, 0}, kBodyCode{0, 0, 0, 0}, kIf{0, 1}, kYes{0, 1, 0},
    kNo{0, 1, 1}, kSet{0, 2}, kSwitch{0, 3}, kCase{0, 3, 0}, kDefault{0, 3, 1}, kHelper{1};

class EditingTest : public ::testing::Test
{
protected:
    // Every test starts from a freshly opened kProject.
    void SetUp() override { openText(f, kProject); }
    TMainForm& w() { return *f.window; }
    TreeEditing& ed() { return w().editing(); }
    pugi::xml_node root() { return w().document().root(); }
    // Every row shows its element's caption and the tree has the document's shape.
    void expectBound()
    {
        // The check works both ways: each row is tested against its element, and the total row
        // count must equal the element count from nextInSubtree, so an extra or missing row also
        // fails.
        const ProjectTreeModel* model = w().treeModel();
        int rows = 0, elements = 0;
        std::vector<QModelIndex> stack{model->index(0, 0)};
        while (!stack.empty()) {
            const QModelIndex i = stack.back();
            stack.pop_back();
            ++rows;
            const pugi::xml_node e = w().elementOf(i);
            // ASSERT_TRUE in a void helper returns only from expectBound, so the test itself keeps
            // running.
            ASSERT_TRUE(e);
            EXPECT_EQ(model->rowCount(i), childCount(e));
            EXPECT_EQ(i.data().toString(), attrQString(e, "Caption"));
            for (int r = 0; r < model->rowCount(i); ++r)
                stack.push_back(model->index(r, 0, i));
        }
        for (pugi::xml_node n = root(); n; n = nextInSubtree(n, root()))
            ++elements;
        EXPECT_EQ(rows, elements);
    }
    WindowFixture f;
};

TEST_F(EditingTest, InsertionGoesToTheEndOfTheContainerOrOfTheStatementsParent)
{
    const struct
    {
        std::vector<int> selected;
        NewStatement kind;
        std::vector<int> expectedAt;
        int mode;
    } cases[] = {
        {{}, NewStatement::Function, {2}, ModeFunction},     // the file node is a container
        {kFor, NewStatement::Code, {0, 4}, ModeCode},        // beside the FOR, at the end
        {kBody, NewStatement::Code, {0, 0, 0, 1}, ModeCode}, // into the loop body
        {kNo, NewStatement::While, {0, 1, 1, 0}, ModeWhile}, // into the NO branch
        {kSet, NewStatement::Break, {0, 4}, ModeBreak},      // beside a SET, not into it
        {kCase, NewStatement::If, {0, 3, 0, 1}, ModeIf},     // into the CASE item
        {kHelper, NewStatement::Try, {1, 0}, ModeTry},
    };
    // Each case is undone before the next, so every expectedAt is a path in the untouched
    // kProject; for example, FOR at {0,0} is not a container, and main already has four children,
    // so the new CODE lands at {0,4}.
    for (const auto& c : cases) {
        const std::string before = contentText(root());
        select(f, c.selected);
        ed().insert(c.kind, w().selectedPath());
        const pugi::xml_node added = f.at(c.expectedAt);
        ASSERT_TRUE(added);
        EXPECT_EQ(modeOf(added), c.mode);
        EXPECT_EQ(w().currentNode(), added);
        EXPECT_EQ(w().treeView()->currentIndex(), f.itemAt(c.expectedAt));
        EXPECT_EQ(w().inspector()->values().caption, attrQString(added, "Caption"));
        EXPECT_TRUE(w().document().isModified());
        // A new node must either be placed, or its parent must be collapsed.
        EXPECT_TRUE(isPlaced(added) || !isExpanded(added.parent()));
        expectBound();
        // Undo must restore the content exactly and clear the modified flag.
        w().session().undoStack().undo();
        EXPECT_EQ(contentText(root()), before);
        EXPECT_FALSE(w().document().isModified());
        expectBound();
    }
}

TEST_F(EditingTest, NewCaseGoesBeforeTheDefaultPartAndOnlyFromASwitch)
{
    // After the first call, kDefault's path {0,3,1} points to the new item rather than the default
    // part, yet every addition still goes just before default, giving three "value" items between
    // c1 and default.
    for (const std::vector<int>& from : {kSwitch, kCase, kDefault}) {
        select(f, from);
        ed().newCase(w().selectedPath());
    }
    EXPECT_EQ(childCaptions(f.at(kSwitch)), "c1,value,value,value,default");
    select(f, kFor);
    const std::string before = contentText(root());
    // From a FOR, newCase leaves the content unchanged.
    ed().newCase(w().selectedPath());
    EXPECT_EQ(contentText(root()), before);
    // The menu offers it only where it applies.
    w().showTreeMenu(QPoint(0, 0));
    EXPECT_FALSE(w().actions().popNewCase->isVisible());
    w().actions().PopupMenu_TreeView->close();
    select(f, kCase);
    w().showTreeMenu(QPoint(0, 0));
    EXPECT_TRUE(w().actions().popNewCase->isVisible());
    w().actions().PopupMenu_TreeView->close();
    expectBound();
}

TEST_F(EditingTest, WithoutACurrentNodeTheContextMenuOffersNoCutOrDeleteButTheEditMenuSaysWhy)
{
    const MainActions& a = w().actions();
    // A click in the chart's corner leaves no current node.
    f.clickChart(QPoint(2, 2));
    ASSERT_FALSE(w().currentNode());
    w().showTreeMenu(QPoint(0, 0));
    EXPECT_FALSE(a.popCut->isEnabled());
    EXPECT_FALSE(a.popDelete->isEnabled());
    // Copy stays enabled in the context menu even without a current node.
    EXPECT_TRUE(a.popCopy->isEnabled());
    a.PopupMenu_TreeView->close();
    // The same commands in the Edit menu stay there and explain themselves.
    ASSERT_TRUE(a.editDelete->isEnabled());
    ASSERT_TRUE(a.editCut->isEnabled());
    // Triggering the Edit menu's delete without a current node gives one information prompt and
    // asks no question.
    a.editDelete->trigger();
    EXPECT_EQ(f.prompts->informations.last(), QStringLiteral("Please selected a node at first!"));
    EXPECT_TRUE(f.prompts->questions.isEmpty());
}

TEST_F(EditingTest, PartsPastedElsewhereBecomeSets)
{
    // A YES branch pasted onto the FOR becomes a Temp element with SET mode and caption "Set",
    // wrapping yes1; it lands after the FOR at {0,1} and becomes current.
    select(f, kYes);
    ed().copy();
    select(f, kFor);
    ed().paste(false, false);
    const pugi::xml_node set = f.at({0, 1});
    EXPECT_STREQ(set.name(), "Temp");
    EXPECT_EQ(modeOf(set), ModeSet);
    EXPECT_EQ(attrQString(set, "Caption"), QStringLiteral("Set"));
    EXPECT_EQ(childCaptions(set), "yes1");
    EXPECT_EQ(w().currentNode(), set);

    // The whole program pasted on a function: a SET at its end.
    select(f, {});
    ed().copy();
    select(f, kHelper);
    ed().paste(false, false);
    EXPECT_EQ(modeOf(f.at({1, 0})), ModeSet);
    EXPECT_EQ(childCaptions(f.at({1, 0})), "main,helper");
    expectBound();
}

TEST_F(EditingTest, KeysSteerAPasteOnASet)
{
    const struct
    {
        bool ctrl, shift;
        std::vector<int> at;
    } cases[] = {{false, false, {0, 2, 1}}, {true, false, {0, 3}}, {false, true, {0, 2}}};
    for (const auto& c : cases) {
        select(f, kBodyCode);
        ed().copy();
        select(f, kSet);
        ed().paste(c.ctrl, c.shift);
        EXPECT_EQ(attrQString(f.at(c.at), "Caption"), QStringLiteral("body")) << c.ctrl << c.shift;
        // Undo between cases keeps the kSet path and the other paths valid for the next case.
        w().session().undoStack().undo();
    }
}

TEST_F(EditingTest, CaseItemsPasteAmongTheirKind)
{
    select(f, kCase);
    ed().copy();
    const struct
    {
        std::vector<int> target;
        std::vector<int> at;
        int mode;
    } cases[] = {
        {kDefault, {0, 3, 1}, ModeCaseItem}, // before the default part
        {kCase, {0, 3, 1}, ModeCaseItem},    // after the other CASE item
        {kSwitch, {0, 3, 1}, ModeCaseItem},  // on the SWITCH: before its default part
        {kHelper, {1, 0}, ModeSet},          // elsewhere: a SET
    };
    for (const auto& c : cases) {
        select(f, c.target);
        ed().paste(false, false);
        EXPECT_EQ(modeOf(f.at(c.at)), c.mode);
        EXPECT_EQ(childCaptions(f.at(kSwitch)).substr(0, 3), "c1,");
        w().session().undoStack().undo();
    }
    // After each paste is undone, the switch is back to its two original children.
    EXPECT_EQ(childCaptions(f.at(kSwitch)), "c1,default");
}

TEST_F(EditingTest, CutMovesOnTheFirstPasteOnly)
{
    // Cut alone changes nothing in the document; the loop leaves main only when it is pasted.
    select(f, kFor);
    ed().cut();
    EXPECT_FALSE(w().document().isModified());
    // Into itself: refused, the loop stays.
    select(f, kBodyCode);
    ed().paste(false, false);
    EXPECT_EQ(f.prompts->informations.value(0),
              QStringLiteral("Cannot paste from source node to dest node!"));
    EXPECT_EQ(attrQString(f.at(kFor), "Caption"), QStringLiteral("loop"));

    select(f, kHelper);
    ed().paste(false, false);
    EXPECT_EQ(childCaptions(f.at(kMain)), "cond,group,sw");
    EXPECT_EQ(childCaptions(f.at(kHelper)), "loop");
    // The paste left the moved loop current, and the cut is used up, so this paste copies it.
    ed().paste(false, false); // on the pasted loop: a copy after it, nothing removed
    EXPECT_EQ(childCaptions(f.at(kHelper)), "loop,loop");
    EXPECT_EQ(childCaptions(f.at(kMain)), "cond,group,sw");
    expectBound();

    // Cut, then Copy: the later paste copies and the cut node stays.
    select(f, kIf);
    ed().cut();
    select(f, kSet);
    ed().copy();
    select(f, kHelper);
    ed().paste(false, false);
    EXPECT_EQ(childCaptions(f.at(kMain)), "cond,group,sw");
}

TEST_F(EditingTest, CuttingAFixedPartCopiesIt)
{
    // A fixed part such as YES is not recorded as a cut source, so the later paste copies it as a
    // SET and the IF keeps both branches.
    select(f, kYes);
    ed().cut();
    EXPECT_FALSE(w().session().cutSource());
    select(f, kHelper);
    ed().paste(false, false);
    EXPECT_EQ(childCaptions(f.at(kIf)), "YES,NO");
    EXPECT_EQ(modeOf(f.at({1, 0})), ModeSet);
    // Cutting Root is refused with an information prompt.
    select(f, {});
    ed().cut();
    EXPECT_EQ(f.prompts->informations.value(0), QStringLiteral("Connot cut the root node!"));
}

TEST_F(EditingTest, DeleteAsksRefusesFixedPartsAndLeavesTheChartRootCurrent)
{
    const struct
    {
        std::vector<int> path;
        const char* message;
    } refused[] = {{{}, "Cannot delete the root node!"},
                   {kYes, "Cannot delete the neccessary node!"},
                   {kBody, "Cannot delete the neccessary node!"},
                   {kDefault, "Cannot delete the neccessary node!"}};
    // Every refusal is an information prompt only, so no question is recorded.
    for (const auto& c : refused) {
        select(f, c.path);
        ed().deleteCurrent();
        EXPECT_EQ(f.prompts->informations.last(), QString::fromLatin1(c.message));
    }
    EXPECT_TRUE(f.prompts->questions.isEmpty());

    select(f, kIf);
    // Answering No keeps the node; the question text quotes the node's caption.
    f.prompts->answers = {WindowPrompts::Answer::No};
    ed().deleteCurrent();
    EXPECT_EQ(f.prompts->questions.last(),
              QStringLiteral("\rAre you really want to delete the node named \"cond\" ?\r"));
    EXPECT_EQ(childCaptions(f.at(kMain)), "loop,cond,group,sw");
    f.prompts->answers = {WindowPrompts::Answer::Yes};
    ed().deleteCurrent();
    EXPECT_EQ(childCaptions(f.at(kMain)), "loop,group,sw");
    // After a confirmed delete, the chart root becomes the current node.
    EXPECT_EQ(w().currentNode(), w().chartRoot());
    expectBound();

    // Deleting the chart root itself: the chart starts at Root again; undo brings both back.
    select(f, kFor);
    // Deleting the node that is the chart root makes Root the chart root; undo restores both the
    // chart root and the current node.
    w().SetAsChartRoot();
    f.prompts->answers = {WindowPrompts::Answer::Yes};
    ed().deleteCurrent();
    EXPECT_EQ(w().chartRoot(), root());
    w().session().undoStack().undo();
    EXPECT_EQ(w().chartRoot(), f.at(kFor));
    EXPECT_EQ(w().currentNode(), f.at(kFor));
}

TEST(EditingFixedParts, EveryFixedPartOfAStatementIsRefusedAndStays)
{
    // The branches of an IF, the bodies of the loops and of a TRY, its EXCEPT and FINALLY parts and
    // a SWITCH's default part.
    WindowFixture f;
    openText(f, R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Root Mode="0" Caption="p" Source="" Comment=""><F Mode="1201" Caption="f" Source="" Comment="">
  <IF Mode="301" Caption="c" Source="" Comment=""><Y Mode="303" Caption="YES" Source="" Comment=""/><N Mode="304" Caption="NO" Source="" Comment=""/></IF>
  <FOR Mode="501" Caption="l" Source="" Comment=""><B Mode="503" Caption="" Source="" Comment=""/></FOR>
  <W Mode="601" Caption="w" Source="" Comment=""><B Mode="217" Caption="" Source="" Comment=""/></W>
  <T Mode="901" Caption="t" Source="" Comment=""><B Mode="902" Caption="" Source="" Comment=""/><C Mode="903" Caption="EXCEPT" Source="" Comment=""/><L Mode="906" Caption="FINALLY" Source="" Comment=""/></T>
  <S Mode="801" Caption="s" Source="" Comment=""><D Mode="805" Caption="default" Source="default" Comment=""/></S>
</F></Root>)xml");
    // In order: YES, NO, the FOR body, the WHILE body, the TRY body, its EXCEPT and FINALLY parts,
    // and the switch's default; SCOPED_TRACE labels each failure with the part's Mode.
    const std::vector<int> parts[] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 2, 0},
                                      {0, 3, 0}, {0, 3, 1}, {0, 3, 2}, {0, 4, 0}};
    for (const std::vector<int>& path : parts) {
        const pugi::xml_node part = f.at(path);
        ASSERT_TRUE(part);
        SCOPED_TRACE(attrQString(part, "Mode").toStdString());
        select(f, path);
        // The count before the attempt shows that exactly one information prompt is added per
        // refusal.
        const qsizetype told = f.prompts->informations.size();
        f.window->editing().deleteCurrent();
        ASSERT_EQ(f.prompts->informations.size(), told + 1);
        EXPECT_EQ(f.prompts->informations.last(), QStringLiteral("Cannot delete the neccessary node!"));
        // The same node handle must still be at the path, not merely a node like it.
        EXPECT_EQ(f.at(path), part);
    }
    EXPECT_TRUE(f.prompts->questions.isEmpty());
}

TEST_F(EditingTest, DropsAskAndMoveOnlyWhereAllowed)
{
    // Refused: a function into a CODE, a fixed branch onto a function, and a loop into its own
    // body.
    EXPECT_FALSE(ed().dropAllowed(kHelper, kBodyCode));
    EXPECT_FALSE(ed().dropAllowed(kYes, kHelper));
    EXPECT_FALSE(ed().dropAllowed(kFor, kBodyCode));

    // Answering No leaves Root with its two functions; the question names both captions.
    f.prompts->answers = {WindowPrompts::Answer::No};
    ed().drop(kHelper, kMain, false, false);
    EXPECT_EQ(childCaptions(root()), "main,helper");
    EXPECT_EQ(f.prompts->questions.last(),
              QStringLiteral("Do you really want to move node \r\r[helper]\r\r inside \r\r[main]?"));

    f.prompts->answers = {WindowPrompts::Answer::Yes};
    // With Yes, helper becomes main's last child, keeps its FUNCTION tag and becomes current.
    ed().drop(kHelper, kMain, false, false);
    EXPECT_EQ(childCaptions(root()), "main");
    EXPECT_EQ(childCaptions(f.at(kMain)), "loop,cond,group,sw,helper");
    EXPECT_STREQ(f.at({0, 4}).name(), "FUNCTION"); // a moved node keeps its tag
    EXPECT_EQ(w().currentNode(), f.at({0, 4}));

    f.prompts->answers = {WindowPrompts::Answer::Yes};
    // A SET dropped on the FOR is placed right after it, ahead of cond.
    ed().drop(kSet, kFor, false, false);
    EXPECT_EQ(f.prompts->questions.last(),
              QStringLiteral("Do you really want to move node  \r\r\"group\"\r\r after \r\r[loop] ?"));
    EXPECT_EQ(childCaptions(f.at(kMain)), "loop,group,cond,sw,helper");
    expectBound();
}

TEST_F(EditingTest, TypingIsOneStepAndTheFlagFollowsTheSavedState)
{
    select(f, kIf);
    QPlainTextEdit* caption = w().inspector()->captionEditor();
    // Three successive texts in the caption editor make a single undo command.
    caption->setPlainText(QStringLiteral("c"));
    caption->setPlainText(QStringLiteral("co"));
    caption->setPlainText(QStringLiteral("cond2"));
    EXPECT_EQ(f.rowText(kIf), QStringLiteral("cond2"));
    EXPECT_EQ(w().session().undoStack().count(), 1);
    EXPECT_TRUE(w().document().isModified());

    // Saved, then undone: the document differs from the file again.
    f.prompts->saveNames = {f.dir.filePath(QStringLiteral("saved.xml"))};
    // With the file name cleared, the save takes its name from the queued saveNames.
    w().document().setFileName(QString());
    ASSERT_TRUE(w().documentActions().SaveDocument());
    EXPECT_FALSE(w().document().isModified());
    // Undoing past the save marks the document modified, and redoing back to the saved state
    // clears the mark.
    w().session().undoStack().undo();
    EXPECT_EQ(attrQString(f.at(kIf), "Caption"), QStringLiteral("cond"));
    EXPECT_EQ(f.rowText(kIf), QStringLiteral("cond"));
    EXPECT_EQ(w().inspector()->values().caption, QStringLiteral("cond"));
    EXPECT_TRUE(w().document().isModified());
    w().session().undoStack().redo();
    EXPECT_FALSE(w().document().isModified());
    EXPECT_EQ(w().inspector()->values().caption, QStringLiteral("cond2"));
}

TEST_F(EditingTest, UndoAndRedoPutDocumentTreeAndSelectionBack)
{
    const std::string start = contentText(root());
    select(f, kFor);
    // The FOR is made the chart root first, so the later undo can show that the chart root returns
    // with it.
    w().SetAsChartRoot();
    ed().moveDown();
    EXPECT_EQ(childCaptions(f.at(kMain)), "cond,loop,group,sw");
    EXPECT_EQ(w().chartRoot(), f.at({0, 1})); // the chart root moved with its node
    select(f, kSwitch);
    f.prompts->answers = {WindowPrompts::Answer::Yes};
    ed().deleteCurrent();
    // After moveDown the IF is at {0,0}, so its NO branch is at {0,0,1}.
    select(f, {0, 0, 1}); // the NO branch, now that the IF comes first
    ed().insert(NewStatement::Repeat, w().selectedPath());
    const std::string end = contentText(root());

    QUndoStack& stack = w().session().undoStack();
    // Undoing all three edits must restore the start content, the chart root and a clear modified
    // flag; redoing them all must reach end with the new REPEAT current.
    while (stack.canUndo())
        stack.undo();
    EXPECT_EQ(contentText(root()), start);
    EXPECT_EQ(w().chartRoot(), f.at(kFor));
    EXPECT_FALSE(w().document().isModified());
    expectBound();
    while (stack.canRedo())
        stack.redo();
    EXPECT_EQ(contentText(root()), end);
    EXPECT_EQ(modeOf(w().currentNode()), ModeRepeat);
    expectBound();
}

} // namespace
} // namespace ostrel::test
