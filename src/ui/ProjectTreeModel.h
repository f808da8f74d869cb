#pragma once

#include <QAbstractItemModel>
#include <pugixml.hpp>

#include <memory>
#include <unordered_map>
#include <vector>

namespace ostrel {

class ProjectSession;
class TreeEditing;
struct ChangeEvent;

// The tree of the left panel as an item model over the session's document: one row per element,
// the rows of an element being its children in order, so an index and its element stand at the
// same path. Everything shown is read from the document and the session (Caption, the kind's
// image, Enabled, the chart-root mark, the grey of a pending cut); the model follows the session's change
// signal and changes nothing itself: renames and drops go to the editing commands.
class ProjectTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role
    {
        // The node image index of the row (0 for the top row).
        NodeImageRole = Qt::UserRole + 1,
        // Whether the row's element is the chart root.
        ChartRootRole
    };

    ProjectTreeModel(ProjectSession& session, TreeEditing& editing, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A new caption is one undoable edit, as typed in the inspector.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    pugi::xml_node elementOf(const QModelIndex& index) const;
    // The index of an element of the document; invalid for none.
    QModelIndex indexOf(pugi::xml_node element) const;
    std::vector<int> pathOf(const QModelIndex& index) const;

    // The expanded state the document keeps for the row.
    bool isExpandedInDocument(const QModelIndex& index) const;
    void setExpandedInDocument(const QModelIndex& index, bool expanded);
    // Drag and drop: whether `dragged` may go onto `target`, and the drop itself, which asks the
    // user and moves the node as one undoable edit; true when it moved.
    bool canDropOn(const QModelIndex& dragged, const QModelIndex& target) const;
    bool dropOn(const QModelIndex& dragged, const QModelIndex& target, bool ctrl, bool shift);

signals:
    // The document's expanded states changed below `index` (the whole subtree, or the row alone).
    void expandedStatesChanged(const QModelIndex& index, bool wholeSubtree);

private:
    // What the model knows of one element shown: its place among its parent's children and, once
    // asked for, its children in order. An index points at its item, so a parent and a row are
    // read without looking anything up: the views ask for them of every row they keep.
    struct Item
    {
        pugi::xml_node_struct* node = nullptr;
        Item* parent = nullptr;
        int row = 0;
        bool childrenKnown = false;
        std::vector<Item*> children;
    };

    void onChange(const ChangeEvent& event);
    // The rows of the element's subtree that the views know are to be shown anew.
    void markSubtreeChanged(pugi::xml_node element);
    Item* itemOf(const QModelIndex& index) const;
    // The item of an element below the root, made (with its ancestors') when first asked for.
    Item* itemFor(pugi::xml_node element) const;
    Item* rootItem() const;
    Item* obtain(pugi::xml_node_struct* node, Item* parent, int row) const;
    const std::vector<Item*>& childrenOf(Item* item) const;
    // Reads the item's children anew from the document, keeping the items of those it knew.
    void fillChildren(Item* item) const;
    void renumber(Item* parent, size_t from) const;
    // Takes the item and everything known below it out of the model; the items are freed when
    // `freed` goes, after the views heard of the removal.
    void release(Item* item, std::vector<std::unique_ptr<Item>>& freed);
    void forgetAll();

    ProjectSession& m_session;
    TreeEditing& m_editing;
    mutable std::unordered_map<const void*, std::unique_ptr<Item>> m_items;
    // A removal and a move in progress: the parents involved and the leaving item.
    Item* m_leaving = nullptr;
    Item* m_leavingParent = nullptr;
    Item* m_moveSource = nullptr;
    bool m_moving = false;
};

} // namespace ostrel
