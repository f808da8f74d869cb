#pragma once

#include <QAbstractItemModel>
#include <pugixml.hpp>

#include <unordered_map>
#include <vector>

namespace ostrel {

class ProjectSession;
class TreeEditing;
struct ChangeEvent;

// The tree of the left panel as an item model over the session's document: one row per element,
// the rows of an element being its children in order, so an index and its element stand at the
// same path. Everything shown is read from the document (Caption, the kind's image, Enabled, the
// chart-root mark); the model follows the session's change signal and changes nothing itself:
// renames and drops go to the editing commands.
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
    void onChange(const ChangeEvent& event);
    const std::vector<pugi::xml_node_struct*>& childrenOf(pugi::xml_node element) const;
    int rowOf(pugi::xml_node element) const;
    // Drops what is known of the parent's children (their rows included).
    void forgetChildren(pugi::xml_node parent);

    ProjectSession& m_session;
    TreeEditing& m_editing;
    // Rows of big flat bodies would be found by walking the siblings on every look-up; the
    // children of each element shown are kept in order, and each child's row, until they change.
    mutable std::unordered_map<const void*, std::vector<pugi::xml_node_struct*>> m_children;
    mutable std::unordered_map<const void*, int> m_rows;
    std::vector<const void*> m_leaving;
    // The parent a moving row leaves, and whether the views heard of the move as one (a move
    // they cannot take reaches them as a reset).
    pugi::xml_node m_moveSource;
    bool m_moving = false;
};

} // namespace ostrel
