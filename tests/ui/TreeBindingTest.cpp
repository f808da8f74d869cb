// The positional binding between tree items and elements.
#include "ui/TreeBinding.h"
#include "model/ProjectDocument.h"
#include "model/XmlAttributes.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <iterator>
#include <utility>

namespace ostrel {
namespace {

// Loads the small project in kProject, builds a QTreeWidget from it and checks the lookups between
// items and elements in both directions. It also checks how SyncTreeToDocument writes Expanded and
// removes layout attributes, how it reports an element that has lost a child, and which image each
// Mode gets. Items and elements are matched by position. Some tests therefore change the document
// after the tree is built, to see what lookups and syncing do when the two no longer agree.
const char kProject[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Root Mode="0" Caption="top">
  <FUNCTION Mode="1201" Caption="f">
    <IF Mode="301" Caption="c"><YES Mode="303"/><NO Mode="304" Caption="no"/></IF>
    <CODE Mode="210" Caption="x"/>
  </FUNCTION>
</Root>)";

class TreeBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test starts from the same freshly loaded document and a tree built from its root.
        ASSERT_TRUE(doc.loadFromText(QByteArray(kProject), QStringLiteral("test")).ok());
        BuildTreeFromDocument(doc.root(), &tree);
    }
    ProjectDocument doc;
    QTreeWidget tree;
};

TEST_F(TreeBindingTest, EveryItemAndItsElementFindEachOther)
{
    // The document root and the single top-level item map to each other.
    EXPECT_EQ(GetXMLNodeFromTreeNode(doc.root(), tree.topLevelItem(0)), doc.root());
    EXPECT_EQ(GetTreeNodeFromXMLNode(&tree, doc.root()), tree.topLevelItem(0));
    int count = 0;
    // A pre-order walk over every item in the tree. Each item must find its element, find its way
    // back from that element, show the element's Caption and start collapsed.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++count) {
        const pugi::xml_node e = GetXMLNodeFromTreeNode(doc.root(), *it);
        ASSERT_TRUE(e);
        EXPECT_EQ(GetTreeNodeFromXMLNode(&tree, e), *it);
        EXPECT_EQ((*it)->text(0), attrQString(e, "Caption"));
        EXPECT_FALSE((*it)->isExpanded());
    }
    // Root, FUNCTION, IF, YES, NO and CODE: six items.
    EXPECT_EQ(count, 6);
    // A caption the file left out is written as empty while the tree is built.
    const pugi::xml_node yes = doc.root().first_child().first_child().first_child();
    EXPECT_TRUE(hasAttr(yes, "Caption"));
    // The same YES in the tree: top item, then FUNCTION, then IF, then YES. Its image 4 agrees
    // with the pair {303, 4} in the image table below.
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->child(0)->child(0)->data(0, NodeImageRole).toInt(), 4);
}

TEST_F(TreeBindingTest, SyncWritesExpandedStatesAndStripsTheLayout)
{
    QTreeWidgetItem* function = tree.topLevelItem(0)->child(0);
    tree.expandAll();
    function->child(0)->setExpanded(false); // the IF
    // X is set on both Root and FUNCTION. Syncing only FUNCTION's subtree should remove it from
    // FUNCTION and leave it on Root.
    for (pugi::xml_node e : {doc.root(), doc.root().first_child()})
        setAttr(e, "X", std::string_view("5"));
    // The third argument is left empty here, unlike the message collector in the next test.
    SyncTreeToDocument(function, doc.root().first_child(), {});
    const pugi::xml_node f = doc.root().first_child();
    EXPECT_EQ(attrQString(f, "Expanded"), QStringLiteral("True"));
    EXPECT_EQ(attrQString(f.first_child(), "Expanded"), QStringLiteral("False"));
    EXPECT_EQ(attrQString(f.first_child().first_child(), "Expanded"), QStringLiteral("False"));
    EXPECT_FALSE(hasAttr(f, "X"));
    // Outside the synced subtree, nothing changes.
    EXPECT_TRUE(hasAttr(doc.root(), "X"));
    EXPECT_FALSE(hasAttr(doc.root(), "Expanded"));
}

TEST_F(TreeBindingTest, SyncReportsAnElementWithFewerChildrenThanItsItem)
{
    pugi::xml_node ifNode = doc.root().first_child().first_child();
    // Removes the NO element, so the IF element has one child while its tree item still has two.
    ifNode.remove_child(ifNode.last_child());
    QStringList messages;
    SyncTreeToDocument(tree.topLevelItem(0), doc.root(), [&](const QString& m) { messages << m; });
    // The message names the item's text, c, and the element's name, IF.
    EXPECT_EQ(messages, QStringList({QStringLiteral("tnNode = c, xnNode = IF")}));
    // The rest of the walk went on.
    EXPECT_TRUE(hasAttr(doc.root().first_child().last_child(), "Expanded"));
    // The YES, still matched by position, was synced even though the walk reported its parent.
    EXPECT_TRUE(hasAttr(ifNode.first_child(), "Expanded"));
}

TEST_F(TreeBindingTest, LookupsPastTheDocumentFindNothing)
{
    // The CODE item, the second child of the FUNCTION item.
    QTreeWidgetItem* code = tree.topLevelItem(0)->child(0)->child(1);
    // Removes the CODE element, FUNCTION's last child, so this item no longer has an element at
    // its position.
    doc.root().first_child().remove_child(doc.root().first_child().last_child());
    EXPECT_FALSE(GetXMLNodeFromTreeNode(doc.root(), code));
    // A null item gives an empty node.
    EXPECT_EQ(GetXMLNodeFromTreeNode(doc.root(), nullptr), pugi::xml_node());
}

TEST(TreeImages, EveryKindShowsItsOwnImageAndTheTopItemTheFiles)
{
    // Each pair is a Mode written on one child element and the image expected on its item, in
    // document order. The last pair uses the largest int.
    const std::pair<int, int> kinds[] = {
        {-1, 0},   {0, -1},   {210, 6},   {214, 16},  {216, 2},   {217, 2},         {301, 3},  {302, -1},
        {303, 4},  {304, 5},  {305, 5},   {501, 7},   {503, 2},   {601, 12},        {602, -1}, {603, 2},
        {701, 11}, {702, 2},  {801, 8},   {804, 9},   {805, 10},  {901, 13},        {902, 16}, {903, 14},
        {905, 14}, {906, 15}, {1002, -1}, {1003, 17}, {1004, 18}, {1005, 19},       {1201, 1}, {1, -1},
        {209, -1}, {300, -1}, {1000, -1}, {1202, -1}, {-2, -1},   {2147483647, -1},
    };
    // The top element has Mode 1201, yet the check below expects image 0 for it.
    QByteArray xml = R"(<Root Mode="1201">)";
    for (const auto& [mode, image] : kinds)
        xml += R"(<k Mode=")" + QByteArray::number(mode) + R"("/>)";
    xml += "</Root>";
    ProjectDocument doc;
    ASSERT_TRUE(doc.loadFromText(xml, QStringLiteral("test")).ok());
    QTreeWidget tree;
    BuildTreeFromDocument(doc.root(), &tree);
    QTreeWidgetItem* top = tree.topLevelItem(0);
    EXPECT_EQ(top->data(0, NodeImageRole).toInt(), 0) << "the top item shows the file whatever its kind";
    // 38 pairs, so 38 children, one per pair in the same order.
    ASSERT_EQ(top->childCount(), int(std::size(kinds)));
    for (int i = 0; i < top->childCount(); ++i)
        EXPECT_EQ(top->child(i)->data(0, NodeImageRole).toInt(), kinds[i].second) << kinds[i].first;
}

} // namespace
} // namespace ostrel
