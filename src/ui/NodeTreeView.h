#pragma once

#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>

namespace ostrel {

// The tree control of the left panel: one item per element of the project document. The chart
// root's item is drawn bold, white on black, and a disabled node carries the disabled mark.
class NodeTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit NodeTreeView(QWidget* parent = nullptr);

    // Who decides how an item is marked; asked whenever an item is drawn.
    void setChartRootTest(std::function<bool(const QTreeWidgetItem*)> isChartRoot);
    void setDisabledTest(std::function<bool(const QTreeWidgetItem*)> isDisabled);
    // Whether a dragged item may be dropped on a target item; asked while dragging.
    void setDropTest(std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*)> test);

    QTreeWidgetItem* topItem() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }
    QTreeWidgetItem* itemOf(const QModelIndex& index) const { return itemFromIndex(index); }
    // Expands or collapses the item and everything below it.
    void setSubtreeExpanded(QTreeWidgetItem* item, bool expanded);

signals:
    // A mouse button was released over the tree (a click, or the end of a press elsewhere).
    void mouseReleased();
    // An item was dropped on another; the tree itself moves nothing.
    void dropRequested(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    // The keyboard moved the selection to another item.
    void keyboardMoved();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class NodeItemDelegate;
    std::function<bool(const QTreeWidgetItem*)> m_isChartRoot;
    std::function<bool(const QTreeWidgetItem*)> m_isDisabled;
    std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*)> m_dropTest;
    QTreeWidgetItem* m_dragged = nullptr;
};

// Draws the marks of the tree's items.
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
