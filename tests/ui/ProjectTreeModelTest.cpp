// The tree model over the session's document: rows are child indexes, everything shown is read
// from the document, and every change of the document reaches the views as Qt's model rules ask.
#include "WindowTestSupport.h"

#include "editing/ProjectSession.h"
#include "editing/TreeEditing.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"
#include "ui/NodeTreeView.h"
#include "ui/ProjectTreeModel.h"

#include <QAbstractItemModelTester>
#include <QIcon>

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <utility>

namespace ostrel::test {
namespace {

// Prompts that never show anything: information messages are dropped and every yes/no question
// gets `answer`, which the random test re-picks before each step so that commands which ask take
// both of their branches.
class NoPrompts : public EditPrompts
{
public:
    void information(const QString&) override {}
    bool askYesNo(const QString&) override { return answer; }
    // Defaults to yes for tests that never set it.
    bool answer = true;
};

TEST(TreeImages, EveryKindShowsItsOwnImageAndTheTopRowTheFiles)
{
    // Each pair is a node's Mode and the image index the model must report for it, -1 meaning no
    // image; the list also holds modes next to the listed ones and the int extremes.
    const std::pair<int, int> kinds[] = {
        {-1, 0},   {0, -1},   {210, 6},   {214, 16},  {216, 2},   {217, 2},         {301, 3},  {302, -1},
        {303, 4},  {304, 5},  {305, 5},   {501, 7},   {503, 2},   {601, 12},        {602, -1}, {603, 2},
        {701, 11}, {702, 2},  {801, 8},   {804, 9},   {805, 10},  {901, 13},        {902, 16}, {903, 14},
        {905, 14}, {906, 15}, {1002, -1}, {1003, 17}, {1004, 18}, {1005, 19},       {1201, 1}, {1, -1},
        {209, -1}, {300, -1}, {1000, -1}, {1202, -1}, {-2, -1},   {2147483647, -1},
    };
    // The top element gets mode 1201, whose child row expects image 1, so a 0 on the top row shows
    // the image comes from being the top row, not from the kind.
    QByteArray xml = R"(<Root Mode="1201" Caption="top">)";
    for (const auto& [mode, image] : kinds)
        xml += R"(<k Mode=")" + QByteArray::number(mode) + R"(" Caption="c" Enabled="False"/>)";
    xml += "</Root>";
    ProjectSession session;
    ASSERT_TRUE(session.document().loadFromText(xml, QStringLiteral("test")).ok());
    NoPrompts prompts;
    TreeEditing editing(session, prompts);
    ProjectTreeModel model(session, editing);
    const QModelIndex top = model.index(0, 0);
    EXPECT_EQ(top.data(ProjectTreeModel::NodeImageRole).toInt(), 0)
        << "the top row shows the file whatever its kind";
    EXPECT_EQ(top.data().toString(), QStringLiteral("top"));
    // Rows come in document order, so row i is checked against kinds[i].
    ASSERT_EQ(model.rowCount(top), int(std::size(kinds)));
    for (int i = 0; i < model.rowCount(top); ++i) {
        const QModelIndex row = model.index(i, 0, top);
        EXPECT_EQ(row.data(ProjectTreeModel::NodeImageRole).toInt(), kinds[i].second) << kinds[i].first;
        // A disabled node shows its image greyed, which is an icon all the same where it has one.
        if (kinds[i].second >= 0) {
            // Only rows with an image index of 0 or more must carry an icon; rows expecting -1 are
            // not checked for one.
            EXPECT_FALSE(row.data(Qt::DecorationRole).value<QIcon>().isNull()) << kinds[i].first;
        }
    }
}

// Random edits with Qt's model tester watching: every insertion, removal and move is announced
// as the views need it, rows and elements stay at the same paths, the view shows every row open
// exactly when its element says so, and undoing everything gives back the start.
class RandomModelEditing : public ::testing::TestWithParam<std::pair<const char*, unsigned>>
{
};

::testing::AssertionResult modelMatchesDocument(const ProjectTreeModel& model, const NodeTreeView& view,
                                                pugi::xml_node root)
{
    // Depth-first walk that carries each model row together with the element expected at the same
    // place, starting from the top row and the document's root.
    std::vector<std::pair<QModelIndex, pugi::xml_node>> stack{{model.index(0, 0), root}};
    while (!stack.empty()) {
        const auto [row, element] = stack.back();
        stack.pop_back();
        // Both directions must agree: elementOf from the row, and indexOf back from the element.
        if (model.elementOf(row) != element || model.indexOf(element) != row)
            return ::testing::AssertionFailure()
                   << "row and element differ at " << attrQString(element, "Caption").toStdString();
        if (model.rowCount(row) != childCount(element))
            return ::testing::AssertionFailure()
                   << "child counts differ at " << attrQString(element, "Caption").toStdString();
        // Leaves are skipped, since only rows with children are compared for being open.
        if (model.rowCount(row) > 0 && view.isExpanded(row) != isExpanded(element))
            return ::testing::AssertionFailure()
                   << "the view and the document disagree on whether "
                   << attrQString(element, "Caption").toStdString() << " is open";
        // Children are paired by walking siblings alongside row numbers; the count check above
        // ensures c never runs past the last child.
        pugi::xml_node c = element.first_child();
        for (int i = 0; i < model.rowCount(row); ++i, c = c.next_sibling())
            stack.push_back({model.index(i, 0, row), c});
    }
    return ::testing::AssertionSuccess();
}

TEST_P(RandomModelEditing, AnnouncesEveryChangeAndStaysWithTheDocument)
{
    ProjectSession session;
    NoPrompts prompts;
    TreeEditing editing(session, prompts);
    ProjectTreeModel model(session, editing);
    // With fatal reporting, any break of Qt's model contract stops the test inside the edit that
    // caused it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    NodeTreeView view;
    // The view is attached before the file is opened, so the load itself reaches the view through
    // the model.
    view.setProjectModel(&model);
    ASSERT_TRUE(session.open(examplePath(GetParam().first)).ok());
    // The opened document's text, compared with the result once every edit has been undone.
    const QByteArray start = session.document().toText();
    // The seed comes from the parameter, so each example replays the same 250 edits on every run.
    std::mt19937 random(GetParam().second);
    // pick(n) draws from 0 to n-1 inclusive; pick(2) gives 0 or 1 and serves as a bool.
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    // Lists every node in subtree order, root included, and returns the path of one chosen
    // uniformly, so edits can target the root too.
    const auto anyPath = [&] {
        std::vector<pugi::xml_node> nodes;
        for (pugi::xml_node n = session.root(); n; n = nextInSubtree(n, session.root()))
            nodes.push_back(n);
        return pathFromRoot(nodes[size_t(pick(int(nodes.size())))]);
    };
    // Op numbers are logged so a failure prints the sequence that led to it.
    std::string log;
    for (int step = 0; step < 250; ++step) {
        // Eleven ops, matching cases 0 to 10.
        const int op = pick(11);
        log += std::to_string(op) + " ";
        prompts.answer = pick(2);
        switch (op) {
        case 0:
            session.setCurrentNode(session.elementAt(anyPath()));
            break;
        case 1:
            editing.insert(NewStatement(pick(13)), anyPath());
            break;
        case 2:
            editing.copy();
            break;
        case 3:
            editing.cut();
            break;
        case 4:
            editing.paste(pick(2), pick(2));
            break;
        case 5:
            editing.deleteCurrent();
            break;
        case 6:
            pick(2) ? editing.moveUp() : editing.moveDown();
            break;
        case 7:
            // Source and target are drawn independently, so they may be the same node or one
            // inside the other.
            editing.drop(anyPath(), anyPath(), pick(2), pick(2));
            break;
        case 8:
            session.undoStack().undo();
            break;
        case 9:
            session.undoStack().redo();
            break;
        case 10: {
            // The user opens or closes a row, or a whole subtree is opened or closed.
            const QModelIndex row = model.indexOf(session.elementAt(anyPath()));
            // Half the time one row is toggled in the view, otherwise a whole subtree is set in
            // the session; either way the check requires view and elements to agree afterwards.
            if (pick(2))
                view.setExpanded(row, !view.isExpanded(row));
            else
                session.setSubtreeExpanded(model.elementOf(row), pick(2));
            break;
        }
        }
        // Checked after every step, so the op that broke the model is the last one in the log.
        ASSERT_TRUE(modelMatchesDocument(model, view, session.root())) << log;
    }
    // Undo runs back to the start, then the result is compared with the opened text, parsed again,
    // through contentText of both trees rather than as raw text.
    while (session.undoStack().canUndo())
        session.undoStack().undo();
    pugi::xml_document startDoc;
    ASSERT_TRUE(startDoc.load_buffer(start.constData(), size_t(start.size())));
    EXPECT_EQ(contentText(session.root()), contentText(startDoc.document_element())) << log;
    EXPECT_TRUE(modelMatchesDocument(model, view, session.root()));
}

// Three example files, each with its own seed.
INSTANTIATE_TEST_SUITE_P(Examples, RandomModelEditing,
                         ::testing::Values(std::make_pair("menu-loop.xml", 11u),
                                           std::make_pair("primes.xml", 12u),
                                           std::make_pair("file-reader.xml", 13u)));

} // namespace
} // namespace ostrel::test
