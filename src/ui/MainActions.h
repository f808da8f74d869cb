#pragma once

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolBar>

#include "export/ExportFormat.h"
#include "model/NodeFactory.h"

#include <utility>
#include <vector>

class QMainWindow;
class QUndoStack;

namespace ostrel {

class CommandAction;

// The commands of the main window as actions, with the tool bar and the menus built from them:
// one action per command, holding its shortcut, wherever it shows. Who runs each command is wired
// by the window; this only builds and names them.
struct MainActions
{
    // Tool bar, in its order.
    QAction* ToolButton_NewProject = nullptr;
    QAction* ToolButton_Open = nullptr;
    QAction* ToolButton_Save = nullptr;
    // The undo stack's own actions: enabled and named after the step they take back or again.
    QAction* ToolButton_Undo = nullptr;
    QAction* ToolButton_Redo = nullptr;
    QAction* ToolButton_GenerateCode = nullptr;
    QComboBox* ComboBox_Language = nullptr;
    QAction* ToolButton_Expand = nullptr;
    QAction* ToolButton_Collapse = nullptr;
    QAction* ToolButton_ZoomIn = nullptr;
    QAction* ToolButton_ZoomOut = nullptr;
    QAction* ToolButton_Up = nullptr;
    QAction* ToolButton_Down = nullptr;
    QAction* ToolButton_ExportToFile = nullptr;
    // The chart's exports follow, one per entry of the export format table that has a tool
    // button (see `chartExports`).
    QAction* ToolButton_Option = nullptr;
    QAction* ToolButton_Help = nullptr;

    // Menu entries of their own; the tool bar's actions and the context menu's editing commands
    // serve in the menus too.
    QAction* menuSaveAs = nullptr;
    QAction* menuPreferences = nullptr;
    QMenu* menuExport = nullptr;
    // The Export menu's chart formats, in menu order, each with the format it writes: built from
    // the export format table. The formats with a tool button are on the tool bar too.
    std::vector<std::pair<QAction*, const ExportFormat*>> chartExports;
    // The entry that writes the format with this id, or the one whose dialog offers it (the
    // bitmap entry for "png"); nullptr for none.
    QAction* exportAction(const QString& formatId) const;
    QAction* menuExit = nullptr;
    QAction* menuImportSource = nullptr;
    QAction* menuPasteCode = nullptr;
    QAction* menuPrint = nullptr;
    QMenu* menuRecentFiles = nullptr;
    QAction* menuResetZoom = nullptr;
    // Checked: a chart too big for one picture is drawn smaller until it fits. Unchecked: every
    // chart is drawn at its zoom, whatever its size.
    QAction* menuShrinkToFit = nullptr;
    QAction* menuReadableChart = nullptr;
    // The View and Run menus, for the commands that add their entries to them.
    QMenu* menuView = nullptr;
    QMenu* menuRun = nullptr;
    QAction* menuOneFunction = nullptr;
    QAction* menuHomePage = nullptr;
    QAction* menuAbout = nullptr;

    // The clipboard commands and Delete, in the Edit menu with their shortcuts. The shortcuts
    // act where the window adds the actions (the tree); the context menu has entries of its own
    // for them (below), since a menu entry belongs to one menu for assistive tools.
    QAction* editCopy = nullptr;
    QAction* editCut = nullptr;
    // Chosen from a menu with Ctrl or Shift held, the keys steer where the node goes; its
    // shortcut pastes plainly.
    CommandAction* editPaste = nullptr;
    QAction* editDelete = nullptr;
    // F2: the caption of the current node in the inspector, ready to be typed over.
    QAction* editCaption = nullptr;

    // The context menu of the tree and the chart.
    QAction* popSetAsChartRoot = nullptr;
    // The insertion commands in menu order, with the statement each creates ("New CASE" apart).
    std::vector<std::pair<QAction*, NewStatement>> insertions;
    QAction* popNewCase = nullptr;
    // Entries that run the Edit menu's commands, showing the same shortcuts.
    QAction* popCopy = nullptr;
    QAction* popCut = nullptr;
    QAction* popPaste = nullptr;
    QAction* popDelete = nullptr;

    QToolBar* toolBar = nullptr;
    QMenu* PopupMenu_TreeView = nullptr;

    // Creates every action, the tool bar and the main menu of `window`; undo and redo act on
    // `undoStack`.
    void build(QMainWindow* window, QUndoStack& undoStack);
};

} // namespace ostrel
