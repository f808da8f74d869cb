#pragma once

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolBar>

#include "model/NodeFactory.h"

#include <utility>
#include <vector>

class QMainWindow;

namespace ostrel {

// The commands of the main window as actions, with the tool bar and the menus built from them:
// one action per command, wherever it shows. Who runs each command is wired by the window; this
// only builds and names them.
struct MainActions
{
    // Tool bar, in its order.
    QAction* ToolButton_NewProject = nullptr;
    QAction* ToolButton_Open = nullptr;
    QAction* ToolButton_Save = nullptr;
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
    QAction* ToolButton_SaveToWord = nullptr;
    QAction* ToolButton_SaveToVisio = nullptr;
    QAction* ToolButton_SaveToSVG = nullptr;
    QAction* ToolButton_SaveToBmp = nullptr;
    QAction* ToolButton_SaveToPdf = nullptr;
    QAction* ToolButton_Option = nullptr;
    QAction* ToolButton_Help = nullptr;

    // Menu entries of their own; the tool bar's actions and the context menu's editing commands
    // serve in the menus too.
    QAction* menuSaveAs = nullptr;
    QAction* menuPreferences = nullptr;
    QMenu* menuExport = nullptr;
    // The chart as text diagrams that Markdown pages render.
    QAction* menuExportMermaid = nullptr;
    QAction* menuExportPlantUml = nullptr;
    QAction* menuExit = nullptr;
    QAction* menuImportSource = nullptr;
    QAction* menuPasteCode = nullptr;
    QAction* menuPrint = nullptr;
    QMenu* menuRecentFiles = nullptr;
    QAction* menuResetZoom = nullptr;
    // Checked: a chart too big for one picture is drawn smaller until it fits. Unchecked: every
    // chart is drawn at its zoom, whatever its size.
    QAction* menuShrinkToFit = nullptr;
    QAction* menuHomePage = nullptr;
    QAction* menuAbout = nullptr;

    // The context menu of the tree and the chart.
    QAction* popSetAsChartRoot = nullptr;
    // The insertion commands in menu order, with the statement each creates ("New CASE" apart).
    std::vector<std::pair<QAction*, NewStatement>> insertions;
    QAction* popNewCase = nullptr;
    QAction* popCopy = nullptr;
    QAction* popCut = nullptr;
    QAction* popPaste = nullptr;
    QAction* popDelete = nullptr;

    QToolBar* toolBar = nullptr;
    QMenu* PopupMenu_TreeView = nullptr;

    // Creates every action, the tool bar and the main menu of `window`.
    void build(QMainWindow* window);
};

} // namespace ostrel
