#pragma once

#include <QStyledItemDelegate>
#include <QTreeView>

namespace ostrel {

class ProjectTreeModel;

// The tree control of the left panel, over the project's tree model. The chart root's row is
// drawn bold, white on black. Which rows are expanded is kept by the document: the view shows
// what the document says, and what the user opens or closes goes back into the document.
class NodeTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit NodeTreeView(QWidget* parent = nullptr);

    void setProjectModel(ProjectTreeModel* model);
    ProjectTreeModel* projectModel() const { return m_model; }

    QModelIndex topIndex() const;

signals:
    // A mouse button was released over the tree (a click, or the end of a press elsewhere).
    void mouseReleased();
    // A row was dropped on another; the tree itself moves nothing.
    void dropRequested(const QModelIndex& dragged, const QModelIndex& target);
    // The keyboard moved the selection to another row.
    void keyboardMoved();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Shows the document's expanded states for `index` (and, with `wholeSubtree`, every row
    // below it).
    void followDocument(const QModelIndex& index, bool wholeSubtree);

    ProjectTreeModel* m_model = nullptr;
    QPersistentModelIndex m_dragged;
    bool m_following = false;
};

// Draws the chart root's mark.
class NodeItemDelegate : public QStyledItemDelegate
{
public:
    explicit NodeItemDelegate(NodeTreeView* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    NodeTreeView* m_tree;
};

} // namespace ostrel
