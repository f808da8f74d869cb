#pragma once

#include "chart/ChartMetrics.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <pugixml.hpp>

namespace ostrel {

// A tree item and an element belong together when they stand at the same path of child indexes
// below the top item and `Root`; nothing is stored on either side.

// The element at the item's path below `root`; `root` for the top item, an empty node when the
// path leads past a last child.
pugi::xml_node GetXMLNodeFromTreeNode(pugi::xml_node root, const QTreeWidgetItem* item);
// The item at the element's path below the tree's top item; nullptr when there is none.
QTreeWidgetItem* GetTreeNodeFromXMLNode(const QTreeWidget* tree, pugi::xml_node element);

// Replaces every item by items built from the document, all collapsed: the top item carries
// `Root`'s caption and image 0.
void BuildTreeFromDocument(pugi::xml_node root, QTreeWidget* tree);
// Adds below `item` one item per child of `element`, with the child's caption and node image, all
// the way down. A child without `Caption` gets an empty one.
void AddTreeChildren(pugi::xml_node element, QTreeWidgetItem* item);
// Makes a tree item for one element (its caption and node image), without children.
QTreeWidgetItem* makeTreeItem(pugi::xml_node element);

// What a sync does with the chart attributes (`X`, `Y`, `E`, `W`, `H`) of the elements it visits.
enum class ChartAttributes
{
    Remove,
    // Left for the chart refresh that follows, which rewrites every one of them.
    Keep
};

// Writes the expanded state of the item and every item below it into the elements at the same
// paths, and removes their chart attributes unless told to keep them. Where an element has fewer
// children than its item, `report` hears "tnNode = <item text>, xnNode = <tag>" and that subtree
// is left there.
void SyncTreeToDocument(QTreeWidgetItem* item, pugi::xml_node element, const ChartReporter& report,
                        ChartAttributes chartAttributes = ChartAttributes::Remove);

// The item data role that holds a tree item's node image index.
inline constexpr int NodeImageRole = Qt::UserRole + 1;

} // namespace ostrel
