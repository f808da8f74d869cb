#include "ui/NodeTreeView.h"

#include "ui/NodeIcons.h"
#include "ui/TreeBinding.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include <vector>

namespace ostrel {

NodeTreeView::NodeTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView"));
    setColumnCount(1);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row holds one line: captions with line breaks are drawn on one line.
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setContextMenuPolicy(Qt::CustomContextMenu);
    setItemDelegate(new NodeItemDelegate(this));
    setExpandsOnDoubleClick(true);
    // Items are dragged with the mouse; a drop is announced and the editing commands move the
    // node, so the view never rearranges items on its own.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
}

void NodeTreeView::setDropTest(std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*)> test)
{
    m_dropTest = std::move(test);
}

void NodeTreeView::startDrag(Qt::DropActions)
{
    m_dragged = currentItem();
    if (!m_dragged)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData({m_dragged}));
    drag->setPixmap(m_dragged->icon(0).pixmap(16, 16));
    // Only a copy is offered: a move would let the view remove the dragged rows itself.
    drag->exec(Qt::CopyAction);
    m_dragged = nullptr;
}

void NodeTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this && m_dragged)
        event->acceptProposedAction();
    else
        event->ignore();
}

void NodeTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidget::dragMoveEvent(event);
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    const bool allowed = event->source() == this && m_dragged && m_dropTest && m_dropTest(m_dragged, target);
    if (allowed)
        event->acceptProposedAction();
    else
        event->ignore();
}

void NodeTreeView::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    QTreeWidgetItem* dragged = m_dragged;
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (dragged && target && event->source() == this)
        emit dropRequested(dragged, target);
}

void NodeTreeView::setChartRootTest(std::function<bool(const QTreeWidgetItem*)> isChartRoot)
{
    m_isChartRoot = std::move(isChartRoot);
}

void NodeTreeView::setDisabledTest(std::function<bool(const QTreeWidgetItem*)> isDisabled)
{
    m_isDisabled = std::move(isDisabled);
}

void NodeTreeView::setSubtreeExpanded(QTreeWidgetItem* item, bool expanded)
{
    if (!item)
        return;
    if (expanded) {
        // Only items with children are expanded: a leaf has nothing to show, and the view keeps
        // every expanded item and goes over all of them whenever a row is removed. With a layout
        // pending, each expansion is only noted, and the view lays itself out once, afterwards.
        scheduleDelayedItemsLayout();
        std::vector<QTreeWidgetItem*> stack{item};
        while (!stack.empty()) {
            QTreeWidgetItem* i = stack.back();
            stack.pop_back();
            if (i->childCount() == 0)
                continue;
            i->setExpanded(true);
            for (int c = 0; c < i->childCount(); ++c)
                stack.push_back(i->child(c));
        }
        return;
    }
    // Collapsing the top first keeps the view from laying out rows that are about to vanish.
    item->setExpanded(false);
    std::vector<QTreeWidgetItem*> stack{item};
    while (!stack.empty()) {
        QTreeWidgetItem* i = stack.back();
        stack.pop_back();
        for (int c = 0; c < i->childCount(); ++c) {
            QTreeWidgetItem* child = i->child(c);
            if (child->childCount()) {
                child->setExpanded(false);
                stack.push_back(child);
            }
        }
    }
}

void NodeTreeView::keyPressEvent(QKeyEvent* event)
{
    QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    if (currentItem() != before)
        emit keyboardMoved();
}

void NodeTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    emit mouseReleased();
}

void NodeItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    option->text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    option->text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QTreeWidgetItem* item = m_tree->itemOf(index);
    if (!item)
        return;
    if (m_tree->m_isDisabled && m_tree->m_isDisabled(item))
        option->icon = disabledNodeImage(index.data(NodeImageRole).toInt());
    if (m_tree->m_isChartRoot && m_tree->m_isChartRoot(item)) {
        option->font.setBold(true);
        option->palette.setColor(QPalette::Text, Qt::white);
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
    }
}

void NodeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const QTreeWidgetItem* item = m_tree->itemOf(index);
    if (item && m_tree->m_isChartRoot && m_tree->m_isChartRoot(item)) {
        // White on black, the text's own box only, whether or not the item is selected.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QRect text =
            m_tree->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, m_tree).adjusted(-1, 0, 1, 0);
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->fillRect(text, Qt::black);
        painter->setPen(Qt::white);
        painter->setFont(opt.font);
        painter->drawText(text.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, opt.text);
        painter->restore();
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

} // namespace ostrel
