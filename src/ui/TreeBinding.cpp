/*
 * Ties a QTreeWidget to a pugixml document by position: an item and an element correspond when
 * they sit at the same chain of child indexes below the tree's top item and the document root. The
 * lookups walk that chain in either direction, the builders create items from elements without
 * recursion, and the sync writes each item's expanded state back into its element. Items keep
 * their node image index under NodeImageRole, so the image can be read back from the item itself.
 */
#include "ui/TreeBinding.h"

#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"
#include "ui/NodeIcons.h"

#include <vector>

namespace ostrel {

namespace {

void setItemImage(QTreeWidgetItem* item, int imageIndex)
{
    item->setIcon(0, nodeImage(imageIndex));
    item->setData(0, NodeImageRole, imageIndex);
}

} // namespace

pugi::xml_node GetXMLNodeFromTreeNode(pugi::xml_node root, const QTreeWidgetItem* item)
{
    if (!item)
        return pugi::xml_node();
    std::vector<int> path;
    // Collects the indexes from the item upwards, innermost first; the top item has no parent and
    // adds none. For example, the second child of the top's first child gives [1, 0], walked from
    // the back as root, then child 0, then child 1.
    for (const QTreeWidgetItem* i = item; i->parent(); i = i->parent())
        path.push_back(i->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(i)));
    pugi::xml_node node = root;
    // Once a step finds no child, the node is empty, the walk ends and the empty node is returned.
    for (auto it = path.rbegin(); it != path.rend() && node; ++it)
        node = childAt(node, *it);
    return node;
}

QTreeWidgetItem* GetTreeNodeFromXMLNode(const QTreeWidget* tree, pugi::xml_node element)
{
    if (!tree || !element || tree->topLevelItemCount() == 0)
        return nullptr;
    QTreeWidgetItem* item = tree->topLevelItem(0);
    for (int index : pathFromRoot(element)) {
        // An index the current item has no child for ends the lookup with nullptr.
        if (index < 0 || index >= item->childCount())
            return nullptr;
        item = item->child(index);
    }
    return item;
}

QTreeWidgetItem* makeTreeItem(pugi::xml_node element)
{
    // Writes an empty Caption into the document itself, so the element has the attribute
    // afterwards.
    if (!hasAttr(element, "Caption"))
        setAttr(element, "Caption", std::string_view());
    auto* item = new QTreeWidgetItem(QStringList(attrQString(element, "Caption")));
    setItemImage(item, GetModeImageIndex(modeOf(element)));
    return item;
}

void AddTreeChildren(pugi::xml_node element, QTreeWidgetItem* item)
{
    // Without recursion: projects nest up to thousands of levels.
    struct Pending
    {
        pugi::xml_node element;
        QTreeWidgetItem* item;
    };
    std::vector<Pending> stack{{element, item}};
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        QList<QTreeWidgetItem*> children;
        for (pugi::xml_node c = p.element.first_child(); c; c = c.next_sibling()) {
            QTreeWidgetItem* child = makeTreeItem(c);
            children << child;
            // Only children with children of their own go on the stack. Each popped item gets all
            // its children in one addChildren call, in document order, so the order in which the
            // stack is worked off does not change the result.
            if (c.first_child())
                stack.push_back({c, child});
        }
        p.item->addChildren(children);
    }
}

void BuildTreeFromDocument(pugi::xml_node root, QTreeWidget* tree)
{
    tree->clear();
    auto* top = new QTreeWidgetItem(QStringList(attrQString(root, "Caption")));
    setItemImage(top, 0);
    // The items are put together before the tree sees them, which spares the view an update per
    // item on large projects.
    AddTreeChildren(root, top);
    tree->addTopLevelItem(top);
}

void SyncTreeToDocument(QTreeWidgetItem* item, pugi::xml_node element, const ChartReporter& report,
                        ChartAttributes chartAttributes)
{
    struct Pending
    {
        QTreeWidgetItem* item;
        pugi::xml_node element;
    };
    std::vector<Pending> stack{{item, element}};
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        // The view may keep leaves marked as expanded (expanding a whole subtree does); a leaf
        // has nothing to show either way and counts as collapsed.
        const bool expanded = p.item->childCount() > 0 && p.item->isExpanded();
        // Written only when the stored text differs, so an unchanged state leaves the element
        // untouched.
        if (attrTextOrEmpty(p.element, "Expanded") !=
            (expanded ? std::string_view("True") : std::string_view("False")))
            setAttrBool(p.element, "Expanded", expanded);
        if (chartAttributes == ChartAttributes::Remove)
            removeSingleLetterAttrs(p.element, "XYEWH");

        pugi::xml_node child = p.element.first_child();
        const int count = p.item->childCount();
        // Pushed in reverse so that children are visited in order, as the messages expect.
        std::vector<Pending> children;
        children.reserve(size_t(count));
        for (int i = 0; i < count; ++i, child = child.next_sibling()) {
            // The element has fewer children than the item; the remaining children of this item
            // are skipped, while the rest of the stack is still worked off.
            if (!child) {
                if (report)
                    report(QStringLiteral("tnNode = %1, xnNode = %2")
                               .arg(p.item->text(0), QString::fromUtf8(p.element.name())));
                break;
            }
            children.push_back({p.item->child(i), child});
        }
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

} // namespace ostrel
