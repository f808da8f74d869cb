#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <pugixml.hpp>

#include <functional>
#include <vector>

class QScrollArea;

namespace ostrel {

class ChartPane;
class NodeInspector;
class NodeTreeView;
class ProjectSession;
class ProjectTreeModel;
class TreeEditing;
class WindowPrompts;
struct ChangeEvent;
struct MainActions;

// The left side of the window: the tree of the session's document with the inspector under it,
// the tree's and the chart's context menu, and the editing commands on the current node. The
// session's current node is the one current: the inspector shows it, the tree's row follows it,
// and the chart pane frames it; a click on a row makes its node current.
class TreePane : public QObject
{
    Q_OBJECT
public:
    TreePane(ProjectSession& session, TreeEditing& editing, MainActions& actions, ChartPane& chart,
             std::function<WindowPrompts&()> prompts, QWidget* window);

    ProjectTreeModel* model() const { return m_model; }
    NodeTreeView* view() const { return m_tree; }
    NodeInspector* inspector() const { return m_inspector; }
    // The inspector in its scroll area, as the window lays it out.
    QScrollArea* inspectorArea() const { return m_inspectorArea; }

    pugi::xml_node elementOf(const QModelIndex& index) const;
    QModelIndex indexOf(pugi::xml_node element) const;
    // The path of the tree's current row (where new statements go), which a click on empty chart
    // space leaves in place.
    std::vector<int> selectedPath() const;

    // What a tree click runs: the selected row's node becomes current, shown and drawn.
    void TreeViewClick();
    // Makes the row's element current (shown anew when it was current already).
    void ShowNodeInInspector(const QModelIndex& index);
    // Makes `node` current, or shows it anew when it is current already.
    void makeCurrent(pugi::xml_node node);
    // The context menu of the tree and the chart, adapted to the current node.
    void showTreeMenu(QPoint globalPos);
    void ExpandCurrent();
    void CollapseCurrent();
    void SetAsChartRoot();
    void UpdateMoveButtons();
    // Paste is offered only while the clipboard holds a node.
    void updatePasteAction();

signals:
    // The current node was shown anew, or its caption typed: the status bar follows.
    void currentShown();

private:
    void connectCommands();
    void sessionChanged(const ChangeEvent& event);
    // The current node in the inspector and the tree's row (an empty, disabled inspector when
    // there is none).
    void showCurrent();
    pugi::xml_node takeCurrent(const QModelIndex& index);
    void selectIndex(const QModelIndex& index);
    void showTreeContextMenu(QPoint globalPos);

    ProjectSession& m_session;
    TreeEditing& m_editing;
    MainActions& m_actions;
    ChartPane& m_chart;
    std::function<WindowPrompts&()> m_prompts;
    QWidget* m_window;
    ProjectTreeModel* m_model;
    NodeTreeView* m_tree;
    NodeInspector* m_inspector;
    QScrollArea* m_inspectorArea;
};

} // namespace ostrel
