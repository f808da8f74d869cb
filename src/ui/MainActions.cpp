/*
 * Builds the main window's commands as actions and places them in the tool bar, the menu bar and
 * the context menu of the tree and chart. Actions are first made with their tool bar hints, then
 * `build` renames many of them to menu captions; `toolAction` sets their tooltips explicitly so
 * the later renames leave the tool bar's hints alone. The chart's export entries come from the
 * export format table, filtered and sorted by menu place, and `exportAction` looks them up later.
 * Calling `build` again appends to `chartExports` and `insertions` a second time, and
 * `exportAction` finds nothing until `build` has run.
 */
#include "ui/MainActions.h"

#include "codegen/Languages.h"
#include "ui/CommandAction.h"
#include "ui/NodeIcons.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QUndoStack>

#include <algorithm>

namespace ostrel {

namespace {

QAction* makeAction(QObject* parent, const QString& text, const QString& icon, const QString& objectName)
{
    // The parent owns the action through Qt's object tree, so it is deleted with the window.
    auto* action = new QAction(text, parent);
    action->setObjectName(objectName);
    // An empty icon name leaves the action without an icon, which is how text-only menu entries
    // are made.
    if (!icon.isEmpty())
        action->setIcon(actionIcon(icon));
    return action;
}

// A tool button: its hint is its text, its tooltip and its status tip.
QAction* toolAction(QObject* parent, const QString& hint, const QString& icon, const QString& objectName)
{
    QAction* action = makeAction(parent, hint, icon, objectName);
    // An explicit tooltip no longer follows the text, so the menu captions set later in `build` do
    // not replace the hint shown over the tool button.
    action->setToolTip(hint);
    action->setStatusTip(hint);
    return action;
}

// A context menu's entry for a command of the Edit menu: the same text, icon and shortcut, and
// choosing it runs the command. Its shortcut is only shown: the command's own action answers it.
QAction* contextEntry(QObject* parent, QAction* command, const QString& objectName)
{
    // No icon name is passed, so `actionIcon` is not asked; the command's icon is copied on the
    // next line instead.
    QAction* entry = makeAction(parent, command->text(), QString(), objectName);
    entry->setIcon(command->icon());
    // The shortcuts and icon are copied once, here; a later change to the command's shortcuts or
    // icon does not reach the entry.
    entry->setShortcuts(command->shortcuts());
    // With the widget context the keys stay out of the window-wide shortcut map, so the window
    // never sees the same keys claimed by two actions, which Qt treats as ambiguous.
    entry->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(entry, &QAction::triggered, command, &QAction::trigger);
    return entry;
}

// A command that acts on the tree's current node: its shortcut works while the tree has the
// focus, so that the same keys still copy and paste text in the editors of the window.
void treeShortcut(QAction* action, const QKeySequence& keys)
{
    action->setShortcut(keys);
    // The shortcut acts only while a widget the action is added to, or one of its children, has
    // the focus; outside it, the same keys go to whatever widget holds the focus.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

} // namespace

// Returns the first entry in `chartExports` order that matches; with an empty `chartExports`
// (before `build`) it returns nullptr for any id.
QAction* MainActions::exportAction(const QString& formatId) const
{
    // The `wanted &&` guard below keeps a null lookup result from being dereferenced; a null
    // `wanted` cannot equal any stored format, since those are addresses of table entries.
    const ExportFormat* wanted = findExportFormat(formatId);
    for (const auto& [action, format] : chartExports) {
        // A picture format without an entry of its own is offered by the picture entry's dialog.
        if (format == wanted || (wanted && wanted->picture && wanted->menuText.isEmpty() && format->picture))
            return action;
    }
    return nullptr;
}

// Must run once, before the window wires the actions or calls `exportAction`; every action, menu
// and the tool bar are parented to `window`.
void MainActions::build(QMainWindow* window, QUndoStack& undoStack)
{
    ToolButton_NewProject = toolAction(window, QStringLiteral("New a file"), QStringLiteral("new-file"),
                                       QStringLiteral("ToolButton_NewProject"));
    ToolButton_Open = toolAction(window, QStringLiteral("Open a Ostrel file"), QStringLiteral("open-file"),
                                 QStringLiteral("ToolButton_Open"));
    ToolButton_Save = toolAction(window, QStringLiteral("Save the Current File"), QStringLiteral("save-file"),
                                 QStringLiteral("ToolButton_Save"));
    // The undo stack's action keeps its enabled state and its text in step with the stack, joining
    // the prefix to the text of the step it would take back.
    ToolButton_Undo = undoStack.createUndoAction(window, QStringLiteral("&Undo"));
    ToolButton_Undo->setObjectName(QStringLiteral("ToolButton_Undo"));
    ToolButton_Undo->setIcon(actionIcon(QStringLiteral("undo")));
    // A fixed status tip, because the action's text changes with each step on the stack.
    ToolButton_Undo->setStatusTip(QStringLiteral("Undo"));
    ToolButton_Redo = undoStack.createRedoAction(window, QStringLiteral("&Redo"));
    ToolButton_Redo->setObjectName(QStringLiteral("ToolButton_Redo"));
    ToolButton_Redo->setIcon(actionIcon(QStringLiteral("redo")));
    ToolButton_Redo->setStatusTip(QStringLiteral("Redo"));
    ToolButton_GenerateCode =
        toolAction(window, QStringLiteral("Generate Code"), QStringLiteral("generate-code"),
                   QStringLiteral("ToolButton_GenerateCode"));
    ToolButton_Expand = toolAction(window, QStringLiteral("Expand current node"), QStringLiteral("expand"),
                                   QStringLiteral("ToolButton_Expand"));
    ToolButton_Collapse = toolAction(window, QStringLiteral("Collapse current node"),
                                     QStringLiteral("collapse"), QStringLiteral("ToolButton_Collapse"));
    ToolButton_ZoomIn = toolAction(window, QStringLiteral("Zoom in"), QStringLiteral("zoom-in"),
                                   QStringLiteral("ToolButton_ZoomIn"));
    ToolButton_ZoomOut = toolAction(window, QStringLiteral("Zoom out"), QStringLiteral("zoom-out"),
                                    QStringLiteral("ToolButton_ZoomOut"));
    ToolButton_Up = toolAction(window, QStringLiteral("Move up"), QStringLiteral("move-up"),
                               QStringLiteral("ToolButton_Up"));
    ToolButton_Down = toolAction(window, QStringLiteral("Move down"), QStringLiteral("move-down"),
                                 QStringLiteral("ToolButton_Down"));
    ToolButton_ExportToFile =
        toolAction(window, QStringLiteral("Export to source code file"), QStringLiteral("export-source"),
                   QStringLiteral("ToolButton_ExportToFile"));
    // The chart's formats from the table, in the order of their menu places; the menus show them
    // under their menu texts, the tool bar with their hints as tooltips.
    std::vector<const ExportFormat*> offered;
    for (const ExportFormat& format : exportFormats()) {
        // Formats without a menu text get no action; they are reached through the dialog of a
        // picture entry, as `exportAction` resolves.
        if (!format.menuText.isEmpty())
            offered.push_back(&format);
    }
    // The stable sort keeps table order among equal places: places 2, 1, 2 for formats A, B, C
    // give B, A, C.
    std::stable_sort(offered.begin(), offered.end(), [](const ExportFormat* a, const ExportFormat* b) {
        return a->menuPlace < b->menuPlace;
    });
    QList<QAction*> chartTools;
    for (const ExportFormat* format : offered) {
        // The object name is "ExportChart_" followed by the format's id, which keeps each entry's
        // name distinct when the ids are.
        const QString name = QStringLiteral("ExportChart_%1").arg(format->id);
        // A format with a tool icon gets a tool action holding its hint; the menu text replaces
        // that text when the Export menu is filled, and the hint stays as the tooltip.
        QAction* action = format->toolIcon.isEmpty()
                              ? makeAction(window, format->menuText, QString(), name)
                              : toolAction(window, format->toolHint, format->toolIcon, name);
        if (!format->toolIcon.isEmpty())
            chartTools << action;
        // Every offered format is recorded here, with or without a tool button, in the sorted menu
        // order.
        chartExports.emplace_back(action, format);
    }
    ToolButton_Option = toolAction(window, QStringLiteral("Options"), QStringLiteral("options"),
                                   QStringLiteral("ToolButton_Option"));
    ToolButton_Help =
        toolAction(window, QStringLiteral("Help"), QStringLiteral("help"), QStringLiteral("ToolButton_Help"));

    ComboBox_Language = new QComboBox(window);
    ComboBox_Language->setObjectName(QStringLiteral("ComboBox_Language"));
    ComboBox_Language->addItems(languageTexts());
    // Starts at the same index that `LiveCode` takes its first language from.
    ComboBox_Language->setCurrentIndex(DefaultLanguageIndex);
    ComboBox_Language->setMinimumWidth(96);
    ComboBox_Language->setToolTip(QStringLiteral("Output language"));

    toolBar = window->addToolBar(QStringLiteral("Tools"));
    // QMainWindow::saveState and restoreState identify a tool bar by its object name.
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(24, 24));
    toolBar->addActions({ToolButton_NewProject, ToolButton_Open, ToolButton_Save});
    toolBar->addSeparator();
    toolBar->addActions({ToolButton_Undo, ToolButton_Redo});
    toolBar->addSeparator();
    toolBar->addAction(ToolButton_GenerateCode);
    toolBar->addWidget(ComboBox_Language);
    toolBar->addSeparator();
    toolBar->addActions({ToolButton_Expand, ToolButton_Collapse, ToolButton_ZoomIn, ToolButton_ZoomOut,
                         ToolButton_Up, ToolButton_Down});
    toolBar->addSeparator();
    toolBar->addAction(ToolButton_ExportToFile);
    // The chart's tool buttons follow the source export, in menu order.
    toolBar->addActions(chartTools);
    toolBar->addSeparator();
    toolBar->addAction(ToolButton_Option);
    toolBar->addSeparator();
    toolBar->addAction(ToolButton_Help);

    // The menus show the tool bar's commands under their menu captions; the tool bar keeps its
    // hints as tooltips.
    ToolButton_NewProject->setText(QStringLiteral("&New file"));
    // The tool bar's renamed actions get their shortcuts here, where their menu captions are set.
    ToolButton_NewProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    ToolButton_Open->setText(QStringLiteral("Open file"));
    ToolButton_Open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    ToolButton_Save->setText(QStringLiteral("&Save"));
    ToolButton_Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Shares the save icon; its shortcut is Save's keys with Shift added.
    menuSaveAs = makeAction(window, QStringLiteral("Save As..."), QStringLiteral("save-file"),
                            QStringLiteral("SaveAs1"));
    menuSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    menuPrint =
        makeAction(window, QStringLiteral("&Print..."), QStringLiteral("print"), QStringLiteral("Print1"));
    // The platform's standard Print keys rather than a fixed combination.
    menuPrint->setShortcut(QKeySequence::Print);
    menuExit = makeAction(window, QStringLiteral("&Exit"), QStringLiteral("exit"), QStringLiteral("Exit1"));
    menuImportSource = makeAction(window, QStringLiteral("Import source..."), QStringLiteral("open-file"),
                                  QStringLiteral("ImportSource1"));
    menuImportSource->setStatusTip(QStringLiteral("Read a source file into a new project"));
    menuPasteCode = makeAction(window, QStringLiteral("Paste code as statements"), QStringLiteral("paste"),
                               QStringLiteral("PasteCode1"));
    // Shift sets it apart from the plain paste shortcut given to `editPaste` below.
    menuPasteCode->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    menuPasteCode->setStatusTip(QStringLiteral(
        "Read the clipboard's code in the output language and insert it at the selected node"));
    ToolButton_Undo->setShortcut(QKeySequence::Undo);
    // Both key sequences redo; the first is the one a menu shows.
    ToolButton_Redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Only the text changes; the tool buttons keep their "current node" hints as tooltips.
    ToolButton_Expand->setText(QStringLiteral("&Expand all"));
    ToolButton_Collapse->setText(QStringLiteral("C&ollapse all"));
    menuResetZoom =
        makeAction(window, QStringLiteral("Actual size"), QString(), QStringLiteral("ResetZoom1"));
    menuResetZoom->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    window->addAction(menuResetZoom);
    // Renamed for the Run menu, where this action is its only entry from `build`.
    ToolButton_GenerateCode->setText(QStringLiteral("Generate file"));
    ToolButton_Help->setText(QStringLiteral("&Content"));
    // F1 opens help, whatever has the focus in the window.
    ToolButton_Help->setShortcut(QKeySequence(Qt::Key_F1));
    ToolButton_Option->setText(QStringLiteral("Option"));
    menuHomePage = makeAction(window, QStringLiteral("&Home Page"), QStringLiteral("home-page"),
                              QStringLiteral("HomePage1"));
    menuAbout =
        makeAction(window, QStringLiteral("About"), QStringLiteral("about"), QStringLiteral("About1"));

    popSetAsChartRoot = makeAction(window, QStringLiteral("Set as chart root"), QStringLiteral("chart-root"),
                                   QStringLiteral("PopMenu_SetAsChartRoot"));
    // The context menu is built before the Edit commands exist, but its editing entries are added
    // last, at the foot of the menu.
    PopupMenu_TreeView = new QMenu(window);
    PopupMenu_TreeView->setObjectName(QStringLiteral("PopupMenu_TreeView"));
    PopupMenu_TreeView->addAction(popSetAsChartRoot);
    PopupMenu_TreeView->addSeparator();

    // Each insertion action is stored with its statement kind in `insertions`, in the order the
    // menus show them; the window wires them from that list.
    const auto insertion = [&](const char* text, const char* icon, const char* name, NewStatement kind) {
        QAction* action = makeAction(window, QString::fromLatin1(text), QString::fromLatin1(icon),
                                     QString::fromLatin1(name));
        insertions.emplace_back(action, kind);
        return action;
    };
    PopupMenu_TreeView->addAction(
        insertion("New Function", "node-function", "PopMenu_NewFunction", NewStatement::Function));
    PopupMenu_TreeView->addAction(insertion("New CODE", "node-code", "PopMenu_NewCode", NewStatement::Code));
    PopupMenu_TreeView->addSeparator();
    PopupMenu_TreeView->addAction(insertion("New IF", "node-if", "PopMenu_NewIF", NewStatement::If));
    PopupMenu_TreeView->addAction(insertion("New FOR", "node-for", "PopMenu_NewFor", NewStatement::For));
    PopupMenu_TreeView->addAction(
        insertion("New WHILE", "node-while", "PopMenu_NewWhile", NewStatement::While));
    PopupMenu_TreeView->addAction(
        insertion("New REPEAT", "node-repeat", "PopMenu_NewRepeat", NewStatement::Repeat));
    PopupMenu_TreeView->addAction(
        insertion("New SWITCH", "node-switch", "PopMenu_NewSwitch", NewStatement::Switch));
    // Made directly rather than through `insertion`, so "New CASE" has no entry in `insertions`
    // and is wired on its own.
    popNewCase = makeAction(window, QStringLiteral("New CASE"), QStringLiteral("node-case"),
                            QStringLiteral("PopMenu_NewCase"));
    PopupMenu_TreeView->addAction(popNewCase);
    PopupMenu_TreeView->addSeparator();
    // The statements in this submenu still follow the main ones in `insertions`, so that list
    // reads like the menu from top to bottom.
    QMenu* other = PopupMenu_TreeView->addMenu(QStringLiteral("Other"));
    other->addAction(insertion("New TRY", "node-try", "PopMenu_NewTry", NewStatement::Try));
    other->addAction(insertion("New SET", "node-set", "PopMenu_NewSet", NewStatement::Set));
    other->addSeparator();
    other->addAction(insertion("New BREAK", "node-break", "PopMenu_NewBreak", NewStatement::Break));
    other->addAction(
        insertion("New CONTINUE", "node-continue", "PopMenu_NewContinue", NewStatement::Continue));
    other->addAction(insertion("New EXIT", "node-return", "PopMenu_NewExit", NewStatement::Exit));
    PopupMenu_TreeView->addSeparator();
    editCopy = makeAction(window, QStringLiteral("&Copy"), QStringLiteral("copy"), QStringLiteral("Copy1"));
    // All four clipboard and delete commands take tree-focused shortcuts, so the same keys keep
    // their text meaning in the window's editors.
    treeShortcut(editCopy, QKeySequence::Copy);
    editCut = makeAction(window, QStringLiteral("Cu&t"), QStringLiteral("cut"), QStringLiteral("Cut1"));
    treeShortcut(editCut, QKeySequence::Cut);
    // A `CommandAction` rather than a plain action, so its name and icon are set by hand here.
    editPaste = new CommandAction(QStringLiteral("&Paste"), window);
    editPaste->setObjectName(QStringLiteral("Paste1"));
    editPaste->setIcon(actionIcon(QStringLiteral("paste")));
    treeShortcut(editPaste, QKeySequence::Paste);
    editDelete =
        makeAction(window, QStringLiteral("&Delete"), QStringLiteral("delete"), QStringLiteral("Delete1"));
    treeShortcut(editDelete, QKeySequence(Qt::Key_Delete));
    editCaption =
        makeAction(window, QStringLiteral("Edit c&aption"), QString(), QStringLiteral("EditCaption1"));
    // F2 only while the tree has the focus, like the clipboard commands.
    treeShortcut(editCaption, QKeySequence(Qt::Key_F2));
    // The context menu gets separate entries for these commands, so each action sits in one menu
    // only; each entry forwards to its command's action when chosen.
    popCopy = contextEntry(window, editCopy, QStringLiteral("PopMenu_Copy"));
    popCut = contextEntry(window, editCut, QStringLiteral("PopMenu_Cut"));
    popPaste = contextEntry(window, editPaste, QStringLiteral("PopMenu_Paste"));
    popDelete = contextEntry(window, editDelete, QStringLiteral("PopMenu_Delete"));
    PopupMenu_TreeView->addActions({popCopy, popCut, popPaste, popDelete});

    QMenuBar* bar = window->menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(ToolButton_NewProject);
    file->addAction(ToolButton_Open);
    // The Recent files submenu sits between Open and Import; the window fills it.
    menuRecentFiles = file->addMenu(QStringLiteral("Recent files"));
    file->addAction(menuImportSource);
    menuRecentFiles->setObjectName(QStringLiteral("RecentFiles"));
    file->addSeparator();
    file->addAction(ToolButton_Save);
    file->addAction(menuSaveAs);
    file->addSeparator();
    // Every export and Print, reachable from the keyboard through the menu.
    menuExport = file->addMenu(QStringLiteral("Expor&t"));
    menuExport->setObjectName(QStringLiteral("ExportMenu"));
    // The tooltip set by `toolAction` stays "Export to source code file" on the tool bar; only the
    // menu shows this caption.
    ToolButton_ExportToFile->setText(QStringLiteral("&Source code file..."));
    menuExport->addAction(ToolButton_ExportToFile);
    for (const auto& [action, format] : chartExports) {
        // Entries made by `toolAction` swap their hint text for the menu text here; their tooltips
        // keep the hint.
        action->setText(format->menuText);
        menuExport->addAction(action);
    }
    menuExport->addSeparator();
    // The same Print action serves in both the Export menu and the File menu, so its shortcut and
    // enabled state are shared.
    menuExport->addAction(menuPrint);
    file->addSeparator();
    file->addAction(menuPrint);
    file->addSeparator();
    file->addAction(menuExit);
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->addActions({ToolButton_Undo, ToolButton_Redo});
    edit->addSeparator();
    // Paste code sits right after the plain paste it differs from by Shift.
    edit->addActions({editCopy, editCut, editPaste, menuPasteCode, editDelete, editCaption});
    edit->addSeparator();
    edit->addActions({ToolButton_Expand, ToolButton_Collapse});
    // Where desktop programs keep their settings; the Help menu's entry and the tool button stay.
    menuPreferences = makeAction(window, QStringLiteral("Preferences..."), QStringLiteral("options"),
                                 QStringLiteral("Preferences1"));
    // With this role, Qt may move the entry to the application menu on platforms whose desktop
    // programs keep their settings there.
    menuPreferences->setMenuRole(QAction::PreferencesRole);
    edit->addSeparator();
    edit->addAction(menuPreferences);
    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    ToolButton_ZoomIn->setText(QStringLiteral("Zoom &in"));
    ToolButton_ZoomOut->setText(QStringLiteral("Zoom &out"));
    view->addActions({ToolButton_ZoomIn, ToolButton_ZoomOut, menuResetZoom});
    view->addSeparator();
    menuShrinkToFit = makeAction(window, QStringLiteral("&Shrink big charts to fit"), QString(),
                                 QStringLiteral("ShrinkToFit1"));
    menuShrinkToFit->setCheckable(true);
    // Starts checked, so big charts are shrunk to fit until the user turns it off.
    menuShrinkToFit->setChecked(true);
    menuShrinkToFit->setStatusTip(
        QStringLiteral("Draw a chart too big for one picture smaller until it fits; unchecked, every "
                       "chart is drawn at its zoom"));
    view->addAction(menuShrinkToFit);
    menuReadableChart =
        makeAction(window, QStringLiteral("Readable chart"), QString(), QStringLiteral("ReadableChart1"));
    // Starts unchecked; the plain chart is the default.
    menuReadableChart->setCheckable(true);
    menuReadableChart->setStatusTip(QStringLiteral("Show captions, where every jump goes, each function by "
                                                   "name and the branches labelled"));
    view->addAction(menuReadableChart);
    menuOneFunction = makeAction(window, QStringLiteral("One function at a time"), QString(),
                                 QStringLiteral("OneFunctionAtATime1"));
    menuOneFunction->setCheckable(true);
    menuOneFunction->setStatusTip(
        QStringLiteral("Chart only the function that holds the selected node, following the selection"));
    view->addAction(menuOneFunction);
    QMenu* run = bar->addMenu(QStringLiteral("Run"));
    run->addAction(ToolButton_GenerateCode);
    // Kept so that code outside `build` can add its own entries to these two menus.
    menuView = view;
    menuRun = run;
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(ToolButton_Help);
    help->addSeparator();
    // The Options tool action also appears in the Help menu, next to the Edit menu's Preferences
    // entry.
    help->addAction(ToolButton_Option);
    help->addSeparator();
    help->addAction(menuHomePage);
    help->addAction(menuAbout);
}

} // namespace ostrel
