#include "ui/TreePane.h"

#include "editing/ProjectSession.h"
#include "editing/TreeEditing.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"
#include "ui/ChartPane.h"
#include "ui/ChartView.h"
#include "ui/CommandAction.h"
#include "ui/MainActions.h"
#include "ui/NodeInspector.h"
#include "ui/NodeTreeView.h"
#include "ui/ProjectTreeModel.h"
#include "ui/WindowPrompts.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QUndoStack>

namespace ostrel {

namespace {

constexpr int kSplitterMinimum = 50;

} // namespace

TreePane::TreePane(ProjectSession& session, TreeEditing& editing, MainActions& actions, ChartPane& chart,
                   std::function<WindowPrompts&()> prompts, QWidget* window)
    : QObject(window), m_session(session), m_editing(editing), m_actions(actions), m_chart(chart),
      m_prompts(std::move(prompts)), m_window(window),
      // The model hears of every change before the pane does.
      m_model(new ProjectTreeModel(session, editing, this)), m_tree(new NodeTreeView),
      m_inspector(new NodeInspector), m_inspectorArea(new QScrollArea)
{
    m_tree->setMinimumHeight(kSplitterMinimum);
    m_tree->setProjectModel(m_model);
    // On a small screen the inspector's rows scroll rather than fall off the window.
    m_inspectorArea->setObjectName(QStringLiteral("InspectorArea"));
    m_inspectorArea->setWidget(m_inspector);
    m_inspectorArea->setWidgetResizable(true);
    m_inspectorArea->setFrameShape(QFrame::NoFrame);
    m_inspectorArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inspectorArea->setMinimumHeight(kSplitterMinimum);
    m_inspector->bind(session);
    connectCommands();
}

void TreePane::connectCommands()
{
    const MainActions& a = m_actions;
    TreeEditing* ed = &m_editing;
    const auto keys = [] { return QGuiApplication::queryKeyboardModifiers(); };
    connect(a.ToolButton_Expand, &QAction::triggered, this, &TreePane::ExpandCurrent);
    connect(a.ToolButton_Collapse, &QAction::triggered, this, &TreePane::CollapseCurrent);
    connect(a.popSetAsChartRoot, &QAction::triggered, this, &TreePane::SetAsChartRoot);
    connect(a.ToolButton_Up, &QAction::triggered, this, [ed] { ed->moveUp(); });
    connect(a.ToolButton_Down, &QAction::triggered, this, [ed] { ed->moveDown(); });
    connect(a.editCopy, &QAction::triggered, this, [ed] { ed->copy(); });
    connect(a.editCut, &QAction::triggered, this, [ed] { ed->cut(); });
    connect(a.editPaste, &QAction::triggered, this, [this, ed, keys] {
        // Ctrl+V pastes plainly; chosen from a menu, the keys held steer where the node goes.
        const Qt::KeyboardModifiers held =
            m_actions.editPaste->triggeredByShortcut() ? Qt::NoModifier : keys();
        ed->paste(held & Qt::ControlModifier, held & Qt::ShiftModifier);
    });
    connect(a.editDelete, &QAction::triggered, this, [ed] { ed->deleteCurrent(); });
    connect(a.editCaption, &QAction::triggered, this, [this] {
        if (!m_session.currentNode())
            return;
        m_inspector->captionEditor()->setFocus(Qt::ShortcutFocusReason);
        m_inspector->captionEditor()->selectAll();
    });
    // The commands on the tree's node answer their keys while the tree has the focus.
    m_tree->addActions({a.editCopy, a.editCut, a.editPaste, a.editDelete, a.editCaption});
    connect(a.popNewCase, &QAction::triggered, this, [this] { m_editing.newCase(selectedPath()); });
    for (const auto& [action, kind] : a.insertions)
        connect(action, &QAction::triggered, this,
                [this, kind = kind] { m_editing.insert(kind, selectedPath()); });

    connect(&m_session, &ProjectSession::changed, this, &TreePane::sessionChanged);
    // Whatever an edit, its undo or its redo did to the tree, the move buttons follow it.
    connect(&m_session.undoStack(), &QUndoStack::indexChanged, this, &TreePane::UpdateMoveButtons);
    connect(
        m_tree, &NodeTreeView::dropRequested, this,
        [this, keys](const QModelIndex& dragged, const QModelIndex& target) {
            if (!m_model->dropOn(dragged, target, keys() & Qt::ControlModifier, keys() & Qt::ShiftModifier))
                m_chart.UpdateChart();
        });
    connect(m_tree, &NodeTreeView::mouseReleased, this, &TreePane::TreeViewClick);
    // Moving through the tree with the keyboard shows each node as a click would; a held key
    // draws once when it is let go of, not once per step.
    auto* keyMove = new QTimer(this);
    keyMove->setSingleShot(true);
    keyMove->setInterval(0);
    connect(keyMove, &QTimer::timeout, this, &TreePane::TreeViewClick);
    connect(m_tree, &NodeTreeView::keyboardMoved, keyMove, qOverload<>(&QTimer::start));
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](QPoint pos) { showTreeContextMenu(m_tree->viewport()->mapToGlobal(pos)); });
    m_chart.setRowNode([this] { return elementOf(m_tree->currentIndex()); });
    connect(&m_chart, &ChartPane::chosen, this, &TreePane::makeCurrent);
    connect(&m_chart, &ChartPane::menuRequested, this, &TreePane::showTreeMenu);
}

pugi::xml_node TreePane::elementOf(const QModelIndex& index) const
{
    return m_model->elementOf(index);
}

QModelIndex TreePane::indexOf(pugi::xml_node element) const
{
    return m_model->indexOf(element);
}

std::vector<int> TreePane::selectedPath() const
{
    const QModelIndex current = m_tree->currentIndex();
    return current.isValid() ? m_model->pathOf(current) : std::vector<int>();
}

void TreePane::selectIndex(const QModelIndex& index)
{
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
}

pugi::xml_node TreePane::takeCurrent(const QModelIndex& index)
{
    const pugi::xml_node element = elementOf(index);
    makeCurrent(element);
    if (!element)
        m_prompts().error(
            m_window, QStringLiteral("Error because GetXMLNodeFromTreeNode return nil when TreeViewChange"));
    return element;
}

void TreePane::makeCurrent(pugi::xml_node node)
{
    // A change is announced and shown from there; the node that is current already is shown anew.
    if (node == m_session.currentNode())
        showCurrent();
    else
        m_session.setCurrentNode(node);
}

void TreePane::ShowNodeInInspector(const QModelIndex& index)
{
    if (index.isValid())
        takeCurrent(index);
}

void TreePane::showCurrent()
{
    const pugi::xml_node element = m_session.currentNode();
    m_inspector->showNode(element);
    // The tree's row follows; without a current node it stays where new statements go.
    if (element)
        selectIndex(indexOf(element));
    UpdateMoveButtons();
    emit currentShown();
}

void TreePane::updatePasteAction()
{
    const bool holdsNode = m_session.clipboardHoldsNode();
    m_actions.editPaste->setEnabled(holdsNode);
    m_actions.popPaste->setEnabled(holdsNode);
}

void TreePane::UpdateMoveButtons()
{
    m_actions.ToolButton_Up->setEnabled(m_editing.canMoveUp());
    m_actions.ToolButton_Down->setEnabled(m_editing.canMoveDown());
}

void TreePane::sessionChanged(const ChangeEvent& event)
{
    using Type = ChangeEvent::Type;
    switch (event.type) {
    case Type::CurrentChanged:
        // An edit shows its selection once it is done (SelectionRestored).
        if (m_session.isEditing())
            break;
        showCurrent();
        m_chart.requestChart();
        break;
    case Type::ChartRootChanged:
    case Type::ExpandedChanged:
        m_chart.requestChart();
        break;
    case Type::ClipboardChanged:
        updatePasteAction();
        break;
    case Type::SelectionRestored:
        showCurrent();
        m_chart.UpdateChart();
        break;
    case Type::AttributeTyped:
        if (event.attribute == "Caption")
            m_chart.redrawChart();
        emit currentShown();
        break;
    case Type::Reset:
        // A new document: its top is current.
        showCurrent();
        m_chart.requestChart();
        break;
    default:
        break;
    }
}

void TreePane::showTreeMenu(QPoint globalPos)
{
    // The insertion commands act on the tree's selection, so there always is one.
    if (!m_tree->currentIndex().isValid())
        m_tree->setCurrentIndex(m_tree->topIndex());
    MainActions& a = m_actions;
    const pugi::xml_node current = m_session.currentNode();
    const int mode = modeOf(current);
    a.popNewCase->setVisible(mode == ModeSwitch || mode == ModeCaseItem || mode == ModeCaseDefault);
    a.popPaste->setEnabled(m_session.clipboardHoldsNode());
    // With no current node (after a click on empty chart space) there is nothing to cut or delete;
    // the Edit menu's commands stay and say why when they cannot act.
    const bool notRoot = current && current != m_session.root();
    a.popDelete->setEnabled(notRoot);
    a.popCut->setEnabled(notRoot);
    a.PopupMenu_TreeView->popup(globalPos);
}

void TreePane::TreeViewClick()
{
    const QModelIndex index = m_tree->currentIndex();
    if (!index.isValid())
        return;
    pugi::xml_node element;
    {
        const ChartPane::Batch batch(m_chart);
        element = takeCurrent(index);
        if (!element)
            return;
        m_chart.view()->resetImagePosition(QPoint(10, 10));
        // A click draws the chart anew even on the row that was current.
        m_chart.requestChart();
    }
    // Bring the framed node into view: a tree click on a node far down a big chart should show it.
    m_chart.showFigure(element);
}

void TreePane::showTreeContextMenu(QPoint globalPos)
{
    // The menu acts on the node under the mouse, which the press has just selected.
    if (elementOf(m_tree->currentIndex()) != m_session.currentNode())
        TreeViewClick();
    showTreeMenu(globalPos);
}

void TreePane::ExpandCurrent()
{
    const QModelIndex index = m_tree->currentIndex();
    if (!index.isValid())
        return;
    m_session.setSubtreeExpanded(elementOf(index), true);
    m_tree->scrollTo(index);
}

void TreePane::CollapseCurrent()
{
    const QModelIndex index = m_tree->currentIndex();
    if (!index.isValid())
        return;
    m_session.setSubtreeExpanded(elementOf(index), false);
}

void TreePane::SetAsChartRoot()
{
    if (m_session.currentNode())
        m_session.setChartRoot(m_session.currentNode());
}

} // namespace ostrel
