// The project session and the editing commands without any window: what each command does to
// the document, the current node, the chart root and the pending cut, what it asks, and that
// every step can be taken back exactly.
#include "../common/CliTestSupport.h"

#include "codegen/CodeGenerator.h"
#include "editing/EditPrompts.h"
#include "editing/ProjectSession.h"
#include "editing/TreeEditing.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/ProjectDocument.h"
#include "model/XmlAttributes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace ostrel::test {
namespace {

class ScriptedEditPrompts : public EditPrompts
{
public:
    // Replies to askYesNo, taken from the front, one per question.
    std::deque<bool> answers;
    // Question and message texts, kept in the order they came.
    QStringList questions;
    QStringList informations;

    void information(const QString& text) override { informations << text; }
    bool askYesNo(const QString& text) override
    {
        questions << text;
        // With no scripted reply left, every question gets No, so an unscripted question cancels
        // instead of going ahead.
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

// main holds a FOR with a body, an IF with YES and NO branches, a SET with one CODE, and a CASE
// with items c1 and c2 and a default; helper is empty.
const char kProject[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Root Mode="0" Caption="prog" Source="" Comment="">
  <FUNCTION Mode="1201" Caption="main" Source="void main()" Comment="">
    <FOR Mode="501" Caption="loop" Source="i" Comment=""><circle Mode="217" Caption="" Source="" Comment=""><CODE Mode="210" Caption="body" Source="b();" Comment=""/></circle></FOR>
    <IF Mode="301" Caption="cond" Source="c" Comment=""><YES Mode="303" Caption="YES" Source="" Comment=""><CODE Mode="210" Caption="yes1" Source="y();" Comment=""/></YES><NO Mode="304" Caption="NO" Source="" Comment=""/></IF>
    <SET Mode="216" Caption="group" Source="" Comment=""><CODE Mode="210" Caption="g1" Source="" Comment=""/></SET>
    <CASE Mode="801" Caption="sw" Source="v" Comment=""><CODE Mode="804" Caption="c1" Source="1" Comment=""><code Mode="210" Caption="x" Source="" Comment=""/></CODE><CODE Mode="804" Caption="c2" Source="2" Comment=""/><CASE Mode="805" Caption="default" Source="default" Comment=""><code Mode="210" Caption="d" Source="" Comment=""/></CASE></CASE>
  </FUNCTION>
  <FUNCTION Mode="1201" Caption="helper" Source="void helper()" Comment=""/>
</Root>)xml";

// Child-index paths from the root element into kProject: kBodyCode is main, the FOR, its circle,
// then "body"; kNo is the IF's second branch; kCase2 is "c2"; kHelper is the second FUNCTION.
const std::vector<int> kMain{0}, kFor{0, 0}, kBodyCode{0, 0, 0, 0}, kIf{0, 1}, kNo{0, 1, 1}, kSet{0, 2},
    kSwitch{0, 3}, kCase{0, 3, 0}, kCase2{0, 3, 1}, kHelper{1};

// Comma-joined captions of the direct children; for main in kProject this gives
// "loop,cond,group,sw".
std::string childCaptions(pugi::xml_node element)
{
    std::string s;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        s += (s.empty() ? "" : ",") + std::string(c.attribute("Caption").value());
    return s;
}

class SessionEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test writes its own copy into a fresh temporary directory and opens it, so the
        // session has a file and starts unmodified.
        const QString path = writeFile(dir, QStringLiteral("project.xml"), QByteArray(kProject));
        const Result r = session.open(path);
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
    }
    // Paths are resolved again on each call because edits shift positions; after moveDown the loop
    // is at {0,1}, not {0,0}.
    pugi::xml_node at(const std::vector<int>& path) { return session.elementAt(path); }
    void select(const std::vector<int>& path) { session.setCurrentNode(at(path)); }
    // The whole document as bytes, so undo can be checked to restore it exactly.
    QByteArray text() { return session.document().toText(); }

    QTemporaryDir dir;
    ProjectSession session;
    ScriptedEditPrompts prompts;
    // Declared after session and prompts; members are built in declaration order, so both exist
    // when editing takes them.
    TreeEditing editing{session, prompts};
};

TEST_F(SessionEditing, EachCommandIsOneStepThatUndoesExactlyAndFollowsTheSavedState)
{
    const QByteArray start = text();
    EXPECT_FALSE(session.isModified());
    // kNo is an empty branch, so the new WHILE becomes its first child, at {0,1,1,0}.
    editing.insert(NewStatement::While, kNo);
    const pugi::xml_node added = at({0, 1, 1, 0});
    ASSERT_EQ(modeOf(added), ModeWhile);
    EXPECT_EQ(session.currentNode(), added);
    EXPECT_TRUE(session.isModified());
    // Undo must give back both the bytes and the unmodified state.
    session.undoStack().undo();
    EXPECT_EQ(text(), start);
    EXPECT_FALSE(session.isModified());
    EXPECT_EQ(session.currentNode(), session.root()) << "the node that was current before the insertion";
    // Redo makes the re-inserted node current again, as the insertion did.
    session.undoStack().redo();
    EXPECT_EQ(session.currentNode(), at({0, 1, 1, 0}));
    EXPECT_TRUE(session.isModified());
}

TEST_F(SessionEditing, MovesKeepTheNodeAndTheChartRootInsideItAndUndoPutsThemBack)
{
    const QByteArray start = text();
    select(kFor);
    // The chart root is put inside the loop, so moving the loop has to carry it along.
    session.setChartRoot(at(kBodyCode));
    const pugi::xml_node loop = at(kFor);
    // The loop trades places with the IF after it.
    editing.moveDown();
    EXPECT_EQ(childCaptions(at(kMain)), "cond,loop,group,sw");
    EXPECT_EQ(session.currentNode(), loop);
    // The body was at {0,0,0,0}; with the loop now second in main it sits at {0,1,0,0}.
    EXPECT_EQ(session.chartRoot(), at({0, 1, 0, 0})) << "the chart root moved with the loop";
    editing.moveUp();
    EXPECT_EQ(text(), start);
    // The first undo takes back moveUp and the second takes back moveDown, so history really holds
    // two steps even though the text already matched.
    session.undoStack().undo();
    session.undoStack().undo();
    EXPECT_EQ(text(), start);
    EXPECT_EQ(session.chartRoot(), at(kBodyCode));
    EXPECT_FALSE(session.isModified());

    // Up and down stop at the ends; a CASE item never passes the default part.
    select(kCase2);
    // c2 is the last item before the default part, so it may go up past c1 but not down.
    EXPECT_TRUE(editing.canMoveUp());
    EXPECT_FALSE(editing.canMoveDown());
    // The empty path is the root element, which has no siblings to move among.
    select({});
    EXPECT_FALSE(editing.canMoveUp());
    EXPECT_FALSE(editing.canMoveDown());
}

TEST_F(SessionEditing, RemovingASubtreeLetsGoOfTheCurrentNodeTheChartRootAndThePendingCut)
{
    select(kBodyCode);
    // The cut only marks the body code as pending; nothing moves until a paste.
    editing.cut();
    ASSERT_EQ(session.cutSource(), at(kBodyCode));
    session.setChartRoot(at(kBodyCode));
    select(kFor);
    // Delete asks first; the scripted Yes lets it go ahead.
    prompts.answers = {true};
    // Deleting the loop also removes the body code, so the pending cut, the chart root and the
    // current node all pointed into the removed subtree.
    editing.deleteCurrent();
    EXPECT_FALSE(session.cutSource());
    EXPECT_EQ(session.chartRoot(), session.root());
    EXPECT_EQ(session.currentNode(), session.root()) << "Delete leaves the chart root current";
    // The cut is forgotten: its paste copies.
    select(kHelper);
    // The clipboard still holds the body, and with the cut forgotten the paste into helper adds a
    // copy.
    editing.paste(false, false);
    EXPECT_EQ(childCaptions(at(kHelper)), "body");
}

TEST_F(SessionEditing, CutMovesOnTheFirstPasteOnlyAndRefusesAPasteIntoItself)
{
    select(kSet);
    editing.cut();
    // {0,2,0} is the SET's own child, so this paste would put the SET inside itself and is refused
    // with a message.
    select({0, 2, 0});
    editing.paste(false, false);
    EXPECT_EQ(prompts.informations,
              QStringList{QStringLiteral("Cannot paste from source node to dest node!")});
    select(kHelper);
    // The first paste after a cut moves the SET out of main into helper.
    editing.paste(false, false);
    EXPECT_EQ(childCaptions(at(kMain)), "loop,cond,sw");
    EXPECT_EQ(childCaptions(at(kHelper)), "group");
    EXPECT_EQ(session.undoStack().count(), 1) << "cut and paste are one step";
    editing.paste(false, false);
    EXPECT_EQ(childCaptions(at(kMain)), "loop,cond,sw") << "a second paste copies";
}

TEST_F(SessionEditing, CommandsWithoutANodeSayWhy)
{
    // A null current node: copy, cut and delete each give the same message.
    session.setCurrentNode(pugi::xml_node());
    editing.copy();
    editing.cut();
    editing.deleteCurrent();
    // The root element: cut and delete each refuse with their own message.
    select({});
    editing.cut();
    editing.deleteCurrent();
    // The loop's circle body is a part the loop needs, so deleting it is refused.
    select({0, 0, 0}); // the loop's body
    editing.deleteCurrent();
    const QString first = QStringLiteral("Please selected a node at first!");
    EXPECT_EQ(prompts.informations,
              (QStringList{first, first, first, QStringLiteral("Connot cut the root node!"),
                           QStringLiteral("Cannot delete the root node!"),
                           QStringLiteral("Cannot delete the neccessary node!")}));
    // No command got as far as a confirmation question, and none left an undo step.
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_EQ(session.undoStack().count(), 0);
}

TEST_F(SessionEditing, DropsAskAndMoveButACaseItemOnItsOwnSwitchStaysWithoutAQuestion)
{
    const QByteArray start = text();
    // c2 may be dropped on its own switch, but it already belongs there, so drop returns false
    // without asking.
    ASSERT_TRUE(editing.dropAllowed(kCase2, kSwitch));
    EXPECT_FALSE(editing.drop(kCase2, kSwitch, false, false));
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_EQ(session.undoStack().count(), 0);
    EXPECT_FALSE(session.isModified());
    EXPECT_EQ(text(), start);

    // Answered No: nothing moves; Yes: the node moves as one step.
    prompts.answers = {false, true};
    EXPECT_FALSE(editing.drop(kSet, kHelper, false, false));
    EXPECT_EQ(text(), start);
    EXPECT_TRUE(editing.drop(kSet, kHelper, false, false));
    EXPECT_EQ(prompts.questions.size(), 2);
    // The question names the dragged node by its caption.
    EXPECT_TRUE(prompts.questions.last().contains(QStringLiteral("group")));
    EXPECT_EQ(childCaptions(at(kHelper)), "group");
    // The moved SET becomes current at its new place, helper's first child.
    EXPECT_EQ(session.currentNode(), at({1, 0}));
    session.undoStack().undo();
    EXPECT_EQ(text(), start);
}

TEST_F(SessionEditing, TheChangeSignalBracketsEveryStructuralChange)
{
    using T = ChangeEvent::Type;
    // The document's own changes; the selection, clipboard and cut events come in between.
    std::vector<ChangeEvent::Type> seen;
    QObject::connect(&session, &ProjectSession::changed, [&](const ChangeEvent& e) {
        // Keeps only the types ordered at or before Reset in the enum; the selection, clipboard
        // and cut events are ordered after it.
        if (e.type <= T::Reset)
            seen.push_back(e.type);
    });
    editing.insert(NewStatement::Code, kHelper);
    select(kSet);
    editing.moveUp();
    session.undoStack().undo();
    select(kSet);
    prompts.answers = {true};
    editing.deleteCurrent();
    // Insert, move, the undo of that move (announced as a move too), then the delete; each change
    // comes as an about-to event followed by a done event.
    const std::vector<T> expected{T::AboutToInsert, T::Inserted, T::AboutToMove,   T::Moved,
                                  T::AboutToMove,   T::Moved,    T::AboutToRemove, T::Removed};
    EXPECT_EQ(seen, expected);
    // Expanded states are layout: announced, but no step and no modified flag.
    session.undoStack().clear();
    session.undoStack().setClean();
    session.setExpanded(at(kIf), false);
    EXPECT_EQ(seen.back(), T::ExpandedChanged);
    EXPECT_EQ(session.undoStack().count(), 0);
    EXPECT_FALSE(session.isModified());
}

TEST_F(SessionEditing, ADropOfThePendingCutsNodeOntoItsOwnPlaceForgetsTheCut)
{
    // The loop dropped before the IF after it, and the IF dropped after the loop before it: each
    // stays where it stands.
    struct Case
    {
        std::vector<int> cut;
        std::vector<int> target;
        bool shift;
    };
    // In both cases the cut node is dropped beside its own neighbour, on the side that leaves it
    // where it stands.
    for (const Case& c : {Case{kFor, kIf, true}, Case{kIf, kFor, false}}) {
        SCOPED_TRACE(childCaptions(at(c.cut)));
        const std::string cutCaption = at(c.cut).attribute("Caption").value();
        select(c.cut);
        editing.cut();
        ASSERT_EQ(session.cutSource(), at(c.cut));
        prompts.answers = {true};
        // The drop changes no order, yet it still clears the pending cut.
        editing.drop(c.cut, c.target, false, c.shift);
        EXPECT_EQ(childCaptions(at(kMain)), "loop,cond,group,sw");
        EXPECT_FALSE(session.cutSource());
        // The paste copies: the node stays where it was.
        select(kHelper);
        editing.paste(false, false);
        EXPECT_EQ(childCaptions(at(kMain)), "loop,cond,group,sw");
        EXPECT_EQ(childCaptions(at(kHelper)), cutCaption);
        // Undo everything so the next case starts again from the fixture.
        while (session.undoStack().canUndo())
            session.undoStack().undo();
    }
}

TEST_F(SessionEditing, TheSessionAnnouncesItsCurrentNodeChartRootClipboardAndCut)
{
    using T = ChangeEvent::Type;
    struct Seen
    {
        T type;
        pugi::xml_node element;
        // Whether the session reported an edit in progress when the event arrived.
        bool editing;
    };
    std::vector<Seen> seen;
    QObject::connect(&session, &ProjectSession::changed, [&](const ChangeEvent& e) {
        if (e.type == T::CurrentChanged || e.type == T::ChartRootChanged || e.type == T::ClipboardChanged ||
            e.type == T::CutChanged || e.type == T::SelectionRestored)
            seen.push_back({e.type, e.element, session.isEditing()});
    });
    // Returns the recorded types and empties the record, so each check sees only the events since
    // the last call.
    const auto types = [&] {
        std::vector<T> t;
        for (const Seen& s : seen)
            t.push_back(s.type);
        seen.clear();
        return t;
    };

    select(kSet);
    select(kSet);
    session.setChartRoot(at(kMain));
    session.setChartRoot(at(kMain));
    // Setting the same node twice announces it once, and each event carries the node it concerns.
    ASSERT_EQ(seen.size(), 2u) << "a change is announced once, a repeat not at all";
    EXPECT_EQ(seen[0].element, at(kSet));
    EXPECT_EQ(seen[1].element, at(kMain));
    EXPECT_FALSE(seen[0].editing);
    types();

    editing.cut();
    // A cut changes both the clipboard and the pending cut.
    EXPECT_EQ(types(), (std::vector<T>{T::ClipboardChanged, T::CutChanged}));
    editing.copy();
    EXPECT_EQ(types(), (std::vector<T>{T::ClipboardChanged, T::CutChanged})) << "a copy forgets the cut";
    editing.cut();
    // A new cut, whose events are discarded so that the paste's events stand alone.
    types();

    // The paste that completes the cut: every change on its way is announced while the edit runs,
    // and the restored selection ends it.
    select(kHelper);
    types();
    editing.paste(false, false);
    ASSERT_FALSE(seen.empty());
    for (const Seen& s : seen)
        EXPECT_TRUE(s.editing);
    EXPECT_EQ(seen.back().type, T::SelectionRestored);
    // The pasted SET is now helper's first child, and the selection is restored onto it.
    EXPECT_EQ(seen.back().element, at({1, 0}));
    const std::vector<T> paste = types();
    // Completing the cut also clears it, which is announced during the paste.
    EXPECT_NE(std::find(paste.begin(), paste.end(), T::CutChanged), paste.end());
    EXPECT_FALSE(session.cutSource());

    // Deleting the subtree that holds the chart root lets go of it, announced.
    session.setChartRoot(at({1, 0, 0}));
    select({1, 0});
    types();
    prompts.answers = {true};
    editing.deleteCurrent();
    const std::vector<T> removal = types();
    EXPECT_NE(std::find(removal.begin(), removal.end(), T::ChartRootChanged), removal.end());
    EXPECT_EQ(session.chartRoot(), session.root());
    session.undoStack().undo();
    // Undoing the delete ends with a restored selection and puts the chart root back on the same
    // node.
    EXPECT_EQ(types().back(), T::SelectionRestored);
    EXPECT_EQ(session.chartRoot(), at({1, 0, 0}));
}

// A project as deep as a file may be: a function, SETs inside each other, and a CODE at the
// deepest level a file may have.
TEST(SessionDepth, EditsThatWouldNestDeeperThanAFileMayAreRefusedWithAMessage)
{
    // The FUNCTION is at depth 1 and SETs fill depths 2 to MaxNestingDepth-1, so the CODE leaf
    // lands at MaxNestingDepth; with a limit of 5 there would be three SETs.
    QByteArray xml = "<Root Mode=\"0\" Caption=\"deep\"><FUNCTION Mode=\"1201\" Caption=\"f\">";
    for (int level = 2; level < MaxNestingDepth; ++level)
        xml += "<SET Mode=\"216\" Caption=\"s\">";
    xml += "<CODE Mode=\"210\" Caption=\"leaf\"/>";
    for (int level = 2; level < MaxNestingDepth; ++level)
        xml += "</SET>";
    xml +=
        "</FUNCTION><FUNCTION Mode=\"1201\" Caption=\"g\"><CODE Mode=\"210\" Caption=\"c\"/>"
        "<SET Mode=\"216\" Caption=\"group\"><CODE Mode=\"210\" Caption=\"inner\"/></SET></FUNCTION></Root>";
    QTemporaryDir dir;
    ProjectSession session;
    ScriptedEditPrompts prompts;
    TreeEditing editing(session, prompts);
    ASSERT_TRUE(session.open(writeFile(dir, QStringLiteral("deep.xml"), xml)).ok());
    // Follows first children from the first FUNCTION down to the leaf CODE.
    pugi::xml_node leaf = session.root().first_child();
    while (leaf.first_child())
        leaf = leaf.first_child();
    ASSERT_EQ(pathFromRoot(leaf).size(), size_t(MaxNestingDepth));
    const std::vector<int> leafPath = pathFromRoot(leaf);
    // In the second FUNCTION, "c" is a plain CODE and "group" is a SET holding one CODE.
    const std::vector<int> code{1, 0}, group{1, 1};
    const QByteArray start = session.document().toText();

    // Beside the deepest statement: a CODE fits, an IF's branches would not.
    editing.insert(NewStatement::Code, leafPath);
    EXPECT_TRUE(prompts.informations.isEmpty());
    EXPECT_EQ(session.undoStack().count(), 1);
    // An IF here would put its branches one level past the limit, so it is refused with a message.
    editing.insert(NewStatement::If, leafPath);
    // The same for a pasted statement and for a SET with a statement inside.
    session.setCurrentNode(session.elementAt(code));
    editing.copy();
    session.setCurrentNode(session.elementAt(leafPath));
    // A pasted plain CODE fits beside the leaf; the single message so far is the IF's.
    editing.paste(false, false);
    EXPECT_EQ(prompts.informations.size(), 1);
    session.setCurrentNode(session.elementAt(group));
    editing.copy();
    session.setCurrentNode(session.elementAt(leafPath));
    // The SET itself would fit, but its inner CODE would be one level too deep.
    editing.paste(false, false);
    // Nor may a drop take the SET down there.
    prompts.answers = {true};
    // Even with a Yes scripted, the drop is refused by its depth check before anything is asked.
    editing.drop(group, leafPath, false, false);
    EXPECT_EQ(session.undoStack().count(), 2) << "the CODE and the pasted CODE only";
    ASSERT_EQ(prompts.informations.size(), 3);
    for (const QString& message : prompts.informations)
        EXPECT_TRUE(message.contains(QStringLiteral("%1 levels deep").arg(MaxNestingDepth)))
            << message.toStdString();
    EXPECT_TRUE(prompts.questions.isEmpty()) << "refused before the question";

    // What the edits made is a project a file may hold.
    ProjectDocument reread;
    // The edited document is written out and loaded into a separate document, to show that what
    // the edits made can be read back.
    EXPECT_TRUE(reread.load(writeFile(dir, QStringLiteral("saved.xml"), session.document().toText())).ok());
    while (session.undoStack().canUndo())
        session.undoStack().undo();
    EXPECT_EQ(session.document().toText(), start);
}

// Long random runs of every command on the examples: after each step the handles the session
// keeps are nodes of the document and code can be made from it; undoing everything gives back the
// document the run started with, byte for byte.
class RandomSessionEditing : public ::testing::TestWithParam<std::pair<const char*, unsigned>>
{
};

// Walks the subtree under root in document order and reports whether node is one of its elements;
// a null node is never found, because the walk stops at null.
bool holds(pugi::xml_node root, pugi::xml_node node)
{
    for (pugi::xml_node n = root; n; n = nextInSubtree(n, root))
        if (n == node)
            return true;
    return false;
}

TEST_P(RandomSessionEditing, KeepsItsHandlesValidAndUndoesToTheStart)
{
    ProjectSession session;
    ScriptedEditPrompts prompts;
    TreeEditing editing(session, prompts);
    ASSERT_TRUE(session.open(examplePath(GetParam().first)).ok());
    const QByteArray start = session.document().toText();
    std::mt19937 random(GetParam().second);
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    // Any element of the current document, root included, picked uniformly; the list is rebuilt on
    // each call because edits change the tree.
    const auto anyPath = [&] {
        std::vector<pugi::xml_node> nodes;
        for (pugi::xml_node n = session.root(); n; n = nextInSubtree(n, session.root()))
            nodes.push_back(n);
        return pathFromRoot(nodes[size_t(pick(int(nodes.size())))]);
    };
    // The op codes drawn so far, printed with any failure so that the run can be followed.
    std::string log;
    int deepest = 0;
    for (int step = 0; step < 400; ++step) {
        // Fourteen operations, two of which undo, so undo is drawn twice as often as redo.
        const int op = pick(14);
        log += std::to_string(op) + " ";
        // Each step scripts one reply, Yes or No, for whatever question the operation may ask.
        prompts.answers = {bool(pick(2))};
        switch (op) {
        case 0:
            session.setCurrentNode(session.elementAt(anyPath()));
            break;
        case 1:
            session.setChartRoot(session.elementAt(anyPath()));
            break;
        case 2:
            editing.insert(NewStatement(pick(13)), anyPath());
            break;
        case 3:
            editing.newCase(anyPath());
            break;
        case 4:
            editing.copy();
            break;
        case 5:
            editing.cut();
            break;
        case 6:
            editing.paste(pick(2), pick(2));
            break;
        case 7:
            editing.deleteCurrent();
            break;
        case 8:
            pick(2) ? editing.moveUp() : editing.moveDown();
            break;
        case 9:
            editing.drop(anyPath(), anyPath(), pick(2), pick(2));
            break;
        case 10:
        case 11:
            session.undoStack().undo();
            break;
        case 12:
            session.undoStack().redo();
            break;
        case 13:
            if (pugi::xml_node current = session.currentNode())
                session.undoStack().push(
                    new AttributeCommand(session, current, "Caption", "typed " + std::to_string(step)));
            break;
        }
        const pugi::xml_node root = session.root();
        // The current node and the cut may be null, but any handle present must lie inside the
        // document; the chart root must always be there.
        ASSERT_TRUE(!session.currentNode() || holds(root, session.currentNode())) << log;
        ASSERT_TRUE(holds(root, session.chartRoot())) << log;
        ASSERT_TRUE(!session.cutSource() || holds(root, session.cutSource())) << log;
        std::string code;
        // Code generation over the whole tree must succeed after every step, so no edit leaves the
        // document in a state the generator rejects.
        ASSERT_TRUE(GenerateCode(root, GeneratorUnit::XMLJava, TCodeGenOptions{}, code).ok()) << log;
        // The highest stack index seen shows how deep the history grew during the run.
        deepest = std::max(deepest, session.undoStack().index());
    }
    // The run must have built up a real history, or it proved nothing.
    EXPECT_GT(deepest, 20) << log;
    while (session.undoStack().canUndo())
        session.undoStack().undo();
    // Undoing every step must give back the opening bytes exactly.
    EXPECT_EQ(session.document().toText(), start) << log;
    EXPECT_FALSE(session.isModified());
}

// menu-loop.xml appears twice with different seeds, giving two different runs on one example.
INSTANTIATE_TEST_SUITE_P(
    Examples, RandomSessionEditing,
    ::testing::Values(std::make_pair("menu-loop.xml", 1u), std::make_pair("primes.xml", 2u),
                      std::make_pair("file-reader.xml", 3u), std::make_pair("bubble-sort.xml", 4u),
                      std::make_pair("factorial.xml", 5u), std::make_pair("menu-loop.xml", 6u)));

} // namespace
} // namespace ostrel::test
