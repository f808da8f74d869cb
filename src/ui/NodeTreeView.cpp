#include "ui/NodeTreeView.h"

#include "ui/ProjectTreeModel.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include <vector>

namespace ostrel {

NodeTreeView::NodeTreeView(QWidget* parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("TreeView"));
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row holds one line: captions with line breaks are shown on one line.
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setContextMenuPolicy(Qt::CustomContextMenu);
    setItemDelegate(new NodeItemDelegate(this));
    setExpandsOnDoubleClick(true);
    // Rows are dragged with the mouse; a drop is announced and the editing commands move the
    // node, so the view never rearranges rows on its own.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
}

void NodeTreeView::setProjectModel(ProjectTreeModel* model)
{
    m_model = model;
    setModel(model);
    connect(model, &ProjectTreeModel::expandedStatesChanged, this, &NodeTreeView::followDocument);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                for (int row = first; row <= last; ++row)
                    followDocument(m_model->index(row, 0, parent), true);
            });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { followDocument(topIndex(), true); });
    // What the user opens and closes is kept in the document.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!m_following)
            m_model->setExpandedInDocument(index, true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!m_following)
            m_model->setExpandedInDocument(index, false);
    });
    followDocument(topIndex(), true);
}

QModelIndex NodeTreeView::topIndex() const
{
    return m_model ? m_model->index(0, 0) : QModelIndex();
}

void NodeTreeView::followDocument(const QModelIndex& index, bool wholeSubtree)
{
    if (!index.isValid())
        return;
    m_following = true;
    // With a layout pending, each expansion is only noted, and the view lays itself out once,
    // afterwards.
    scheduleDelayedItemsLayout();
    std::vector<QModelIndex> stack{index};
    while (!stack.empty()) {
        const QModelIndex i = stack.back();
        stack.pop_back();
        // Leaves too: a leaf the view keeps open would show its first child open, whatever the
        // document says.
        if (m_model->isExpandedInDocument(i))
            expand(i);
        else if (isExpanded(i))
            collapse(i);
        if (!wholeSubtree)
            break;
        const int rows = m_model->rowCount(i);
        for (int r = 0; r < rows; ++r)
            stack.push_back(m_model->index(r, 0, i));
    }
    m_following = false;
}

void NodeTreeView::startDrag(Qt::DropActions)
{
    const QModelIndex dragged = currentIndex();
    if (!dragged.isValid())
        return;
    m_dragged = dragged;
    auto* drag = new QDrag(this);
    drag->setMimeData(m_model->mimeData({dragged}));
    drag->setPixmap(dragged.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16));
    // Only a copy is offered: a move would let the view remove the dragged rows itself.
    drag->exec(Qt::CopyAction);
    m_dragged = QPersistentModelIndex();
}

void NodeTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this && m_dragged.isValid())
        event->acceptProposedAction();
    else
        event->ignore();
}

void NodeTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeView::dragMoveEvent(event);
    const QModelIndex target = indexAt(event->position().toPoint());
    const bool allowed =
        event->source() == this && m_dragged.isValid() && m_model->canDropOn(m_dragged, target);
    if (allowed)
        event->acceptProposedAction();
    else
        event->ignore();
}

void NodeTreeView::dropEvent(QDropEvent* event)
{
    const QModelIndex target = indexAt(event->position().toPoint());
    const QModelIndex dragged = m_dragged;
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (dragged.isValid() && target.isValid() && event->source() == this)
        emit dropRequested(dragged, target);
}

void NodeTreeView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    if (currentIndex() != before)
        emit keyboardMoved();
}

void NodeTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    emit mouseReleased();
}

void NodeItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A selected row shows its image as it is: the style's selected form of an icon tints it
    // into the selection colour, where it can no longer be told apart.
    if (!option->icon.isNull()) {
        const QPixmap image =
            option->icon.pixmap(option->decorationSize, m_tree->devicePixelRatioF(),
                                option->state & QStyle::State_Enabled ? QIcon::Normal : QIcon::Disabled);
        QIcon same;
        same.addPixmap(image, QIcon::Normal);
        same.addPixmap(image, QIcon::Selected);
        same.addPixmap(image, QIcon::Active);
        option->icon = same;
    }
    if (index.data(ProjectTreeModel::ChartRootRole).toBool()) {
        option->font.setBold(true);
        option->palette.setColor(QPalette::Text, Qt::white);
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
    }
}

void NodeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    if (index.data(ProjectTreeModel::ChartRootRole).toBool()) {
        // White on black, the text's own box only, whether or not the row is selected.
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
