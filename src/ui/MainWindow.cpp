/*
 * Builds the program's main window around one project document. The tree, inspector, chart and
 * code page are wired to document, export and editing helpers. Three element handles are kept in
 * step with the tree: the current node, the chart root and the inspected node. Edits go through an
 * undo stack whose clean state drives the modified flag. Programmatic fills of the tree or
 * inspector raise m_fillGuard so their change signals are not taken as edits. Chart drawing runs
 * through UpdateChart or redrawChart, with the image's rows drawn as they come into view.
 */
#include "ui/MainWindow.h"

#include "chart/ChartNumbers.h"
#include "chart/ChartZoom.h"
#include "codegen/CodeGenerator.h"
#include "codegen/Languages.h"
#include "editing/TreeEditing.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"
#include "settings/LanguageSetting.h"
#include "ui/AboutDialog.h"
#include "ui/ChartHitTest.h"
#include "ui/ChartView.h"
#include "ui/CodePage.h"
#include "ui/DocumentActions.h"
#include "ui/ExportActions.h"
#include "ui/HelpDialog.h"
#include "ui/NodeIcons.h"
#include "ui/NodeInspector.h"
#include "ui/NodeTreeView.h"
#include "ui/OptionsDialog.h"
#include "ui/ProductInfo.h"
#include "ui/SourceExport.h"
#include "ui/TreeBinding.h"
#include "ui/WindowMemory.h"
#include "ui/WindowPrompts.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <vector>

namespace ostrel {

namespace {

// Initial width of the left panel; with the 1040-pixel window width set in the constructor, the
// pages on the right start at 723.
constexpr int kLeftPanelWidth = 317;
// Initial inspector height; with the 754-pixel window height, the tree above it starts at 588.
constexpr int kInspectorHeight = 166;
// Smallest size of every splitter child; the splitters are also non-collapsible, so no pane can be
// dragged away.
constexpr int kSplitterMinimum = 50;

} // namespace

// The order matters: the helpers exist before connectActions captures their pointers, the layout
// exists before the editor takes m_tree, and the tree is filled before the inspector and chart
// look up its items.
TMainForm::TMainForm(QString settingsPath, QWidget* parent)
    : QMainWindow(parent), m_settingsPath(std::move(settingsPath)),
      m_prompts(std::make_unique<DialogPrompts>())
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(productTitle());
    setWindowIcon(actionIcon(QStringLiteral("app-ostrel")));
    resize(1040, 754);

    // Settings are read before the options dialog is built from them at the end of the
    // constructor.
    m_settings = ReadSettings(m_settingsPath);
    m_document.CreateStartupDocument();
    // Chart root and current node both start at the document root.
    m_chartRoot = m_document.root();
    m_currentNode = m_document.root();
    // Gives the clipboard document an XML declaration with version 1.0 and UTF-8 as its first
    // child, ahead of anything copied into it.
    pugi::xml_node decl = m_clipboard.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";

    // Each helper takes the window by reference and is owned by a unique_ptr member.
    m_documentActions = std::make_unique<DocumentActions>(*this);
    m_editing = std::make_unique<TreeEditing>(*this);
    m_exportActions = std::make_unique<ExportActions>(*this);
    m_actions.build(this);
    buildLayout();
    // Needs m_tree, so it follows buildLayout; removals it performs first reach
    // elementAboutToBeRemoved, which drops any handles into the removed subtree.
    m_editor = std::make_unique<TreeDocumentEditor>(
        m_document, m_tree, [this](pugi::xml_node removed) { elementAboutToBeRemoved(removed); });
    connectActions();
    // Parented to the window, so Qt deletes it with the window.
    m_options = new TForm_Options(m_settings, m_settingsPath, this);

    rebuildTree();
    // The tree's top item becomes current and is shown, so the inspector never starts empty on a
    // fresh document.
    ShowNodeInInspector(m_tree->topItem());
    UpdateChart();
    UpdateMoveButtons();
}

TMainForm::~TMainForm() = default;

// Only a DialogPrompts receives the memory; prompts of another type set through setPrompts get
// none. Returns false for a null memory or a failed restore.
bool TMainForm::setMemory(std::shared_ptr<WindowMemory> memory)
{
    m_memory = std::move(memory);
    if (auto* dialogs = dynamic_cast<DialogPrompts*>(m_prompts.get()))
        dialogs->setMemory(m_memory.get());
    updateRecentFilesMenu();
    return m_memory && m_memory->restoreWindow(*this, *m_mainSplitter, *m_leftSplitter);
}

void TMainForm::rememberFile(const QString& path)
{
    // Without a memory there is no recent-files list to update.
    if (!m_memory)
        return;
    m_memory->addRecentFile(path);
    updateRecentFilesMenu();
}

// Rebuilds the menu from scratch; entries are numbered from 1 with a mnemonic, so the third file
// reads "&3 name". The menu is disabled when the list is empty.
void TMainForm::updateRecentFilesMenu()
{
    QMenu* menu = m_actions.menuRecentFiles;
    menu->clear();
    const QStringList files = m_memory ? m_memory->recentFiles() : QStringList();
    menu->setEnabled(!files.isEmpty());
    int number = 0;
    for (const QString& file : files) {
        QAction* action =
            menu->addAction(QStringLiteral("&%1 %2").arg(++number).arg(QFileInfo(file).fileName()));
        action->setToolTip(file);
        action->setStatusTip(file);
        // The path is captured by value; a failed open shows the error, drops the file from the
        // list and rebuilds the menu.
        connect(action, &QAction::triggered, this, [this, file] {
            if (!m_documentActions->ConfirmDiscard())
                return;
            if (Result r = m_documentActions->openFile(file); !r) {
                reportError(r.error());
                m_memory->removeRecentFile(file);
                updateRecentFilesMenu();
            }
        });
    }
}

// Keeps the image point under the cursor fixed. Example: scale 1.0 to 1.25, viewport x 100, scroll
// 90, image position 10: image x = 180, scaled to 225, new scroll = 225 + 10 − 100 = 135.
void TMainForm::zoomAt(bool in, QPoint viewportPos)
{
    const QPoint scroll = m_chart->scrollOffset();
    const QPointF onImage = QPointF(viewportPos + scroll - m_chart->imagePosition());
    const double before = double(m_drawing.scale);
    if (in)
        ZoomIn();
    else
        ZoomOut();
    // A zero scale before the step would divide by zero, so the ratio falls back to 1 and only the
    // redraw happens.
    const double ratio = before > 0 ? double(m_drawing.scale) / before : 1.0;
    m_chart->setScrollOffset(
        (onImage * ratio + QPointF(m_chart->imagePosition()) - QPointF(viewportPos)).toPoint());
}

void TMainForm::resetZoom()
{
    // Sets the zoom directly instead of stepping through ZoomIn and ZoomOut.
    m_settings.Zoom = 1.0f;
    UpdateChart();
}

void TMainForm::setPrompts(std::unique_ptr<WindowPrompts> prompts)
{
    m_prompts = std::move(prompts);
}

void TMainForm::buildLayout()
{
    m_tree = new NodeTreeView;
    m_tree->setMinimumHeight(kSplitterMinimum);
    // The tree marks the item whose element is the chart root; the test runs against the live
    // m_chartRoot, so a repaint is enough after the root changes.
    m_tree->setChartRootTest([this](const QTreeWidgetItem* item) { return elementOf(item) == m_chartRoot; });
    m_tree->setDisabledTest([this](const QTreeWidgetItem* item) {
        // Only an explicit false counts as disabled; a missing Enabled attribute leaves the node
        // enabled.
        const auto enabled = attrBool(elementOf(item), "Enabled");
        return enabled && !*enabled;
    });

    m_inspector = new NodeInspector;
    m_inspector->setMinimumHeight(kSplitterMinimum);

    m_leftSplitter = new QSplitter(Qt::Vertical);
    m_leftSplitter->setObjectName(QStringLiteral("LeftPanel"));
    m_leftSplitter->addWidget(m_tree);
    m_leftSplitter->addWidget(m_inspector);
    m_leftSplitter->setChildrenCollapsible(false);
    // The tree takes any extra height, while the inspector keeps its size.
    m_leftSplitter->setStretchFactor(0, 1);
    m_leftSplitter->setStretchFactor(1, 0);
    m_leftSplitter->setSizes({754 - kInspectorHeight, kInspectorHeight});
    m_leftSplitter->setMinimumWidth(kSplitterMinimum);

    m_chart = new ChartView;
    m_code = new CodePage;
    // Starts with the default language; showEvent later applies the language stored in the
    // settings file.
    m_code->setLanguage(languageItems()[DefaultLanguageIndex]);

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->addTab(m_chart, QStringLiteral("Chart"));
    m_pages->addTab(m_code, QStringLiteral("Code"));
    m_pages->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 80px; }"));
    m_pages->setMinimumWidth(kSplitterMinimum);

    m_mainSplitter = new QSplitter(Qt::Horizontal);
    m_mainSplitter->addWidget(m_leftSplitter);
    m_mainSplitter->addWidget(m_pages);
    m_mainSplitter->setChildrenCollapsible(false);
    // On resize the left panel keeps its width and the pages take the rest.
    m_mainSplitter->setStretchFactor(0, 0);
    m_mainSplitter->setStretchFactor(1, 1);
    m_mainSplitter->setSizes({kLeftPanelWidth, 1040 - kLeftPanelWidth});
    setCentralWidget(m_mainSplitter);

    // Fills the four status labels in place through a reference. Only the first, the node label,
    // gets stretch factor 1; the other three stay at their 120-pixel minimum.
    for (QLabel*& panel : m_statusPanels) {
        panel = new QLabel;
        panel->setMinimumWidth(120);
        statusBar()->addPermanentWidget(panel, panel == m_statusPanels[0] ? 1 : 0);
    }
}

void TMainForm::connectActions()
{
    // Most commands have a toolbar button and a menu item that share one slot.
    const MainActions& a = m_actions;
    DocumentActions* doc = m_documentActions.get();
    ExportActions* exp = m_exportActions.get();
    for (QAction* action : {a.ToolButton_NewProject, a.menuNewFile})
        connect(action, &QAction::triggered, this, [doc] { doc->NewDocument(); });
    for (QAction* action : {a.ToolButton_Open, a.menuOpenFile})
        connect(action, &QAction::triggered, this, [doc] { doc->OpenDocument(); });
    for (QAction* action : {a.ToolButton_Save, a.menuSave})
        connect(action, &QAction::triggered, this, [doc] { doc->SaveDocument(); });
    for (QAction* action : {a.ToolButton_GenerateCode, a.menuGenerateFile})
        connect(action, &QAction::triggered, this, [this] {
            if (Result r = GenerateCode(); !r)
                reportError(r.error());
        });
    connect(a.ToolButton_ExportToFile, &QAction::triggered, this, &TMainForm::ExportToFile);
    for (QAction* action : {a.ToolButton_Expand, a.menuExpandAll})
        connect(action, &QAction::triggered, this, &TMainForm::ExpandCurrent);
    for (QAction* action : {a.ToolButton_Collapse, a.menuCollapseAll})
        connect(action, &QAction::triggered, this, &TMainForm::CollapseCurrent);
    for (QAction* action : {a.ToolButton_Option, a.menuOption})
        connect(action, &QAction::triggered, this, &TMainForm::showOptions);
    for (QAction* action : {a.ToolButton_Help, a.menuContent})
        connect(action, &QAction::triggered, this, &TMainForm::showHelp);
    connect(a.ToolButton_ZoomIn, &QAction::triggered, this, &TMainForm::ZoomIn);
    connect(a.ToolButton_ZoomOut, &QAction::triggered, this, &TMainForm::ZoomOut);
    connect(a.ToolButton_SaveToBmp, &QAction::triggered, this, [exp] { exp->SaveToBitmap(); });
    connect(a.ToolButton_SaveToSVG, &QAction::triggered, this,
            [exp] { exp->SaveToFormat(QStringLiteral("svg")); });
    connect(a.ToolButton_SaveToWord, &QAction::triggered, this,
            [exp] { exp->SaveToFormat(QStringLiteral("docx")); });
    connect(a.ToolButton_SaveToVisio, &QAction::triggered, this,
            [exp] { exp->SaveToFormat(QStringLiteral("vsdx")); });
    connect(a.menuExit, &QAction::triggered, this, &QWidget::close);
    connect(a.ToolButton_SaveToPdf, &QAction::triggered, this, [exp] { exp->SaveToPdf(); });
    connect(a.menuPrint, &QAction::triggered, this, [exp] { exp->Print(); });
    connect(a.menuHomePage, &QAction::triggered, this, &TMainForm::openHomePage);
    connect(a.menuAbout, &QAction::triggered, this, &TMainForm::showAbout);
    connect(a.popSetAsChartRoot, &QAction::triggered, this, &TMainForm::SetAsChartRoot);
    connect(a.ComboBox_Language, &QComboBox::currentIndexChanged, this, &TMainForm::ComboBox_LanguageChange);
    connect(a.ToolButton_Up, &QAction::triggered, this, &TMainForm::MoveUp);
    connect(a.ToolButton_Down, &QAction::triggered, this, &TMainForm::MoveDown);
    TreeEditing* ed = m_editing.get();
    // Modifiers are read when the action fires, so holding Ctrl or Shift while choosing Paste
    // changes the flags passed to TreeEditing.
    const auto keys = [] { return QGuiApplication::queryKeyboardModifiers(); };
    for (QAction* action : {a.menuCopy, a.popCopy})
        connect(action, &QAction::triggered, this, [ed] { ed->copy(); });
    for (QAction* action : {a.menuCut, a.popCut})
        connect(action, &QAction::triggered, this, [ed] { ed->cut(); });
    for (QAction* action : {a.menuPaste, a.popPaste})
        connect(action, &QAction::triggered, this,
                [ed, keys] { ed->paste(keys() & Qt::ControlModifier, keys() & Qt::ShiftModifier); });
    for (QAction* action : {a.menuDelete, a.popDelete})
        connect(action, &QAction::triggered, this, [ed] { ed->deleteCurrent(); });
    connect(a.popNewCase, &QAction::triggered, this, [ed] { ed->newCase(); });
    // The structured binding is copied into the lambda as kind, because a structured binding
    // cannot be captured directly in C++17.
    for (const auto& [action, kind] : a.insertions)
        connect(action, &QAction::triggered, this, [ed, kind = kind] { ed->insert(kind); });
    QUndoStack& stack = ed->undoStack();
    // Undo and Redo start disabled and afterwards follow the stack's canUndo and canRedo signals.
    for (QAction* action : {a.ToolButton_Undo, a.menuUndo}) {
        connect(action, &QAction::triggered, &stack, &QUndoStack::undo);
        connect(&stack, &QUndoStack::canUndoChanged, action, &QAction::setEnabled);
        action->setEnabled(false);
    }
    for (QAction* action : {a.ToolButton_Redo, a.menuRedo}) {
        connect(action, &QAction::triggered, &stack, &QUndoStack::redo);
        connect(&stack, &QUndoStack::canRedoChanged, action, &QAction::setEnabled);
        action->setEnabled(false);
    }
    // The modified flag follows the undo stack: undoing back to the saved state clears it.
    connect(&stack, &QUndoStack::cleanChanged, this, [this](bool clean) {
        m_document.setModified(!clean);
        updateStatus();
    });
    connect(m_tree, &NodeTreeView::dropRequested, this,
            [ed, keys](QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
                ed->drop(dragged, target, keys() & Qt::ControlModifier, keys() & Qt::ShiftModifier);
            });
    // The tree asks TreeEditing whether each drag target is allowed before accepting a drop.
    m_tree->setDropTest(
        [ed](QTreeWidgetItem* dragged, QTreeWidgetItem* target) { return ed->dropAllowed(dragged, target); });
    // Keys of the tree: the clipboard, Delete, and F2 to edit the caption.
    const auto treeKey = [this](QKeySequence keys, auto slot) {
        // WidgetWithChildrenShortcut scopes the key to the tree, so Delete or Ctrl+C typed in the
        // inspector's editors does not reach the tree commands.
        auto* shortcut = new QShortcut(keys, m_tree, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    treeKey(QKeySequence::Copy, [ed] { ed->copy(); });
    treeKey(QKeySequence::Cut, [ed] { ed->cut(); });
    // The Paste key always passes both flags false, unlike the menu Paste, which reads the held
    // modifiers.
    treeKey(QKeySequence::Paste, [ed] { ed->paste(false, false); });
    treeKey(QKeySequence(Qt::Key_Delete), [ed] { ed->deleteCurrent(); });
    treeKey(QKeySequence(Qt::Key_F2), [this] {
        // F2 does nothing while the inspector shows no node.
        if (!m_inspected)
            return;
        m_inspector->captionEditor()->setFocus(Qt::ShortcutFocusReason);
        m_inspector->captionEditor()->selectAll();
    });

    // A click is handled on mouse release, not when the current item changes.
    connect(m_tree, &NodeTreeView::mouseReleased, this, &TMainForm::TreeViewClick);
    // Moving through the tree with the keyboard shows each node as a click would; a held key
    // draws once when it is let go of, not once per step.
    auto* keyMove = new QTimer(this);
    // start() restarts a pending zero-interval timer, so a burst of keyboard moves ends in one
    // TreeViewClick after the event queue drains.
    keyMove->setSingleShot(true);
    keyMove->setInterval(0);
    connect(keyMove, &QTimer::timeout, this, &TMainForm::TreeViewClick);
    connect(m_tree, &NodeTreeView::keyboardMoved, keyMove, qOverload<>(&QTimer::start));
    connect(m_chart, &ChartView::zoomRequested, this, &TMainForm::zoomAt);
    connect(a.menuResetZoom, &QAction::triggered, this, &TMainForm::resetZoom);
    // The tree reports viewport coordinates; the menu needs global ones.
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](QPoint pos) { showTreeContextMenu(m_tree->viewport()->mapToGlobal(pos)); });
    // Every inspector edit becomes an AttributeCommand on the undo stack.
    connect(m_inspector, &NodeInspector::changed, this, &TMainForm::NextInspectorChange);
    connect(m_chart, &ChartView::pressed, this, &TMainForm::ChartMousePress);
    connect(m_chart, &ChartView::released, this, &TMainForm::ChartMouseRelease);
    connect(m_chart, &ChartView::clicked, this, &TMainForm::ChartClick);
    connect(m_chart, &ChartView::doubleClicked, this, &TMainForm::ChartDoubleClick);
    // The chart's menu does not reselect anything; it acts on the current node as it stands.
    connect(m_chart, &ChartView::contextMenuRequested, this,
            [this](QPoint globalPos) { showTreeMenu(globalPos); });
}

int TMainForm::languageIndex() const
{
    return m_actions.ComboBox_Language->currentIndex();
}

QString TMainForm::languageText() const
{
    // Trimmed because GenerateCode looks the language up by this text.
    return m_actions.ComboBox_Language->currentText().trimmed();
}

void TMainForm::selectLanguage(int index)
{
    m_actions.ComboBox_Language->setCurrentIndex(index);
}

pugi::xml_node TMainForm::elementOf(const QTreeWidgetItem* item) const
{
    // The lookup starts from the document root, so an item from a stale tree resolves to no
    // element.
    return GetXMLNodeFromTreeNode(m_document.root(), item);
}

QTreeWidgetItem* TMainForm::itemOf(pugi::xml_node element) const
{
    return GetTreeNodeFromXMLNode(m_tree, element);
}

void TMainForm::reportError(const QString& message)
{
    m_prompts->error(this, message);
}

void TMainForm::rebuildTree()
{
    // The guard keeps signals raised while items are created from being treated as inspector
    // edits.
    m_fillGuard = true;
    BuildTreeFromDocument(m_document.root(), m_tree);
    m_fillGuard = false;
}

pugi::xml_node TMainForm::takeCurrent(QTreeWidgetItem* item)
{
    const pugi::xml_node element = elementOf(item);
    // Set even when the lookup fails, so a failed lookup leaves no current node.
    m_currentNode = element;
    if (!element) {
        reportError(QStringLiteral("Error because GetXMLNodeFromTreeNode return nil when TreeViewChange"));
        clearInspector();
    }
    return element;
}

void TMainForm::ShowNodeInInspector(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const pugi::xml_node element = takeCurrent(item);
    if (!element)
        return;
    NodeInspector::Values v;
    v.nodeType = GetModeName(modeOf(element));
    v.caption = attrQString(element, "Caption");
    v.comment = attrQString(element, "Comment");
    v.source = attrQString(element, "Source");
    // An element without an Enabled attribute is shown as enabled.
    v.enabled = attrBool(element, "Enabled").value_or(true);
    // The guard makes NextInspectorChange ignore the changes the fill itself emits; m_inspected is
    // set only afterwards.
    m_fillGuard = true;
    m_inspector->fill(v);
    m_fillGuard = false;
    m_inspected = element;
    updateStatus();
}

void TMainForm::clearInspector()
{
    m_fillGuard = true;
    m_inspector->clearAndDisable();
    m_fillGuard = false;
    m_inspected = pugi::xml_node();
    updateStatus();
}

// Row is the attribute name. An unchanged value is dropped, but a missing attribute still gets a
// command even for an empty value, so the attribute is created. QUndoStack::push runs the
// command's redo, which applies the edit.
void TMainForm::NextInspectorChange(const QString& row, const QString& value)
{
    // Edits go to the node the inspector shows, and to no other.
    if (m_fillGuard || !m_inspected)
        return;
    const QByteArray name = row.toUtf8();
    if (hasAttr(m_inspected, name.constData()) && attrQString(m_inspected, name.constData()) == value)
        return;
    m_editing->undoStack().push(
        new AttributeCommand(*this, m_inspected, name.toStdString(), value.toStdString()));
}

// Each message reported during drawing is recorded and shown at once. On success, the image gets
// the pixel ratio so it shows at logical size, and a row callback draws rows on demand.
bool TMainForm::drawReporting(const std::function<Result(const ChartReporter&)>& draw)
{
    QStringList reported;
    const ChartReporter report = [&](const QString& message) {
        reported << message;
        reportError(message);
    };
    if (Result r = draw(report); !r) {
        // A fault the drawing reported on its way is not shown twice.
        if (!reported.contains(r.error()))
            reportError(r.error());
        return false;
    }
    m_drawing.image.setDevicePixelRatio(chartPixelRatio());
    m_chart->setImage(&m_drawing.image,
                      [this](int top, int bottom) { DrawChartRows(m_drawing, top, bottom); });
    return true;
}

double TMainForm::chartPixelRatio() const
{
    // A ratio set by a test wins; otherwise the chart's screen ratio is used, never below 1, and 1
    // before the chart view exists.
    if (m_pixelRatio > 0)
        return m_pixelRatio;
    return m_chart ? std::max(1.0, m_chart->devicePixelRatioF()) : 1.0;
}

TVornConfig TMainForm::screenSettings() const
{
    // On a high-density screen the chart is drawn with as many pixels as the screen has, so
    // lines and text stay sharp; the layout is the same, in device pixels.
    TVornConfig settings = m_settings;
    // Example: zoom 1.0 on a screen with ratio 2 draws at 2.0, twice the pixels for the same
    // logical size.
    settings.Zoom = float(double(settings.Zoom) * chartPixelRatio());
    return settings;
}

void TMainForm::UpdateChart()
{
    // Without a chart root nothing is drawn.
    if (!m_chartRoot)
        return;
    QTreeWidgetItem* rootItem = itemOf(m_chartRoot);
    if (!rootItem) {
        reportError(QStringLiteral("Error when UpdateChart! "));
        return;
    }
    // The refresh rewrites every chart attribute of the chart; a refresh that fails leaves none.
    const bool drawn = drawReporting([&](const ChartReporter& report) {
        // First copies the tree's expanded states into the chart subtree, then refreshes it; only
        // rows in view are drawn now.
        SyncTreeToDocument(rootItem, m_chartRoot, report, ChartAttributes::Keep);
        return RefreshChart(m_chartRoot, m_currentNode, screenSettings(), report, m_drawing,
                            ChartRows::WhenShown);
    });
    if (!drawn) {
        // Visits the chart root and every node under it, stripping the single-letter layout
        // attributes X, Y, E, W and H.
        for (pugi::xml_node n = m_chartRoot; n; n = nextInSubtree(n, m_chartRoot))
            removeSingleLetterAttrs(n, "XYEWH");
        return;
    }
    // Selects the current node's item only when it lies strictly inside the drawn subtree, so a
    // current node outside the chart leaves the tree's selection alone.
    if (m_currentNode && m_currentNode != m_chartRoot && isInSubtree(m_currentNode, m_chartRoot)) {
        if (QTreeWidgetItem* item = itemOf(m_currentNode)) {
            m_tree->setCurrentItem(item);
            m_tree->scrollToItem(item);
        }
    }
    updateStatus();
}

void TMainForm::redrawChart()
{
    // Draws from the attributes already in the document, with no sync from the tree and no refresh
    // of the current node.
    if (m_chartRoot)
        drawReporting([&](const ChartReporter& report) {
            return DrawChart(m_chartRoot, screenSettings(), report, m_drawing, ChartRows::WhenShown);
        });
}

void TMainForm::UpdateMoveButtons()
{
    // The buttons reflect TreeEditing's checks for the current position.
    m_actions.ToolButton_Up->setEnabled(m_editing->canMoveUp());
    m_actions.ToolButton_Down->setEnabled(m_editing->canMoveDown());
}

void TMainForm::MoveUp()
{
    m_editing->moveUp();
}

void TMainForm::MoveDown()
{
    m_editing->moveDown();
}

// Stores paths from the root instead of node handles, so the selection can be found again after
// undo or redo rebuilds the document. The chart root falls back to the document root.
EditSelection TMainForm::selection() const
{
    EditSelection s;
    if (m_currentNode)
        s.current = pathFromRoot(m_currentNode);
    s.chartRoot = pathFromRoot(m_chartRoot ? m_chartRoot : m_document.root());
    return s;
}

void TMainForm::restoreSelection(const EditSelection& selection)
{
    // A chart root path that no longer resolves falls back to the document root.
    m_chartRoot = nodeAtPath(m_document.root(), selection.chartRoot);
    if (!m_chartRoot)
        m_chartRoot = m_document.root();
    // No stored current node, or a path that no longer resolves, leaves no current node and an
    // empty inspector.
    m_currentNode = selection.current ? nodeAtPath(m_document.root(), *selection.current) : pugi::xml_node();
    if (QTreeWidgetItem* item = itemOf(m_currentNode)) {
        m_tree->setCurrentItem(item);
        m_tree->scrollToItem(item);
        ShowNodeInInspector(item);
    } else {
        clearInspector();
    }
    UpdateChart();
    UpdateMoveButtons();
    m_tree->viewport()->update();
    updateStatus();
}

void TMainForm::attributeTyped(pugi::xml_node element, const std::string& name)
{
    // Before the redraw, writes Expanded on the selected item's element: true only if the item has
    // children and is expanded.
    if (name == "Caption") {
        if (QTreeWidgetItem* selected = m_tree->currentItem()) {
            if (pugi::xml_node e = elementOf(selected))
                setAttrBool(e, "Expanded", selected->childCount() > 0 && selected->isExpanded());
        }
        redrawChart();
    } else if (name == "Enabled") {
        // Only a repaint is needed, so the tree's disabled-item look picks up the new value.
        m_tree->viewport()->update();
    }
    (void)element;
    updateStatus();
}

void TMainForm::elementAboutToBeRemoved(pugi::xml_node removed)
{
    // TreeEditing lets go first; then each window handle inside the removed subtree is dropped,
    // with the chart root falling back to the document root.
    m_editing->aboutToRemove(removed);
    if (m_currentNode && isInSubtree(m_currentNode, removed))
        m_currentNode = pugi::xml_node();
    if (m_chartRoot && isInSubtree(m_chartRoot, removed))
        m_chartRoot = m_document.root();
    if (m_inspected && isInSubtree(m_inspected, removed))
        clearInspector();
}

void TMainForm::showTreeMenu(QPoint globalPos)
{
    // The insertion commands act on the tree's selection, so there always is one.
    if (!m_tree->currentItem() && m_tree->topItem())
        m_tree->setCurrentItem(m_tree->topItem());
    MainActions& a = m_actions;
    const int mode = modeOf(m_currentNode);
    // New Case shows only for switch, case and default nodes, judged by m_currentNode.
    a.popNewCase->setVisible(mode == ModeSwitch || mode == ModeCaseItem || mode == ModeCaseDefault);
    a.popPaste->setEnabled(m_editing->clipboardHoldsNode());
    // Cut and Delete are off with no current node or when it is the document root.
    const bool notRoot = m_currentNode && m_currentNode != m_document.root();
    a.popDelete->setEnabled(notRoot);
    a.popCut->setEnabled(notRoot);
    a.PopupMenu_TreeView->popup(globalPos);
}

void TMainForm::TreeViewClick()
{
    // Handles the tree's current item; with none, nothing happens.
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    const pugi::xml_node element = takeCurrent(item);
    if (!element)
        return;
    // Copies the clicked item's expanded states into its element before the inspector and chart
    // read it.
    SyncTreeToDocument(item, element, [this](const QString& message) { reportError(message); });
    ShowNodeInInspector(item);
    // The chart image is put back at offset (10, 10) before every tree click redraw.
    m_chart->resetImagePosition(QPoint(10, 10));
    UpdateChart();
    UpdateMoveButtons();
    // Bring the framed node into view: a tree click on a node far down a big chart should show it.
    if (element != m_chartRoot && isPlaced(element)) {
        const ChartBox b = readChartBox(element);
        // The frame extends E plus one box width left of X. Example: X 300, E 20, BW 100 gives
        // left 180 and width W + 20.
        const double left = b.X - b.E - double(m_drawing.lengths.BW);
        m_chart->ensureImageRectVisible(QRectF(left, b.Y, b.W + b.E, b.H));
    }
}

void TMainForm::showTreeContextMenu(QPoint globalPos)
{
    // The menu acts on the node under the mouse, which the press has just selected.
    if (elementOf(m_tree->currentItem()) != m_currentNode)
        TreeViewClick();
    showTreeMenu(globalPos);
}

void TMainForm::ExpandCurrent()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    // Expands the whole subtree; UpdateChart then copies the new states into the document and
    // redraws.
    m_tree->setSubtreeExpanded(item, true);
    m_tree->scrollToItem(item);
    UpdateChart();
}

void TMainForm::CollapseCurrent()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    m_tree->setSubtreeExpanded(item, false);
    UpdateChart();
}

void TMainForm::ZoomIn()
{
    // Redraws only when the zoom step reports a change; ZoomOut below always redraws.
    if (ostrel::ZoomIn(m_settings))
        UpdateChart();
}

void TMainForm::ZoomOut()
{
    ostrel::ZoomOut(m_settings);
    UpdateChart();
}

void TMainForm::SetAsChartRoot()
{
    if (!m_currentNode)
        return;
    m_chartRoot = m_currentNode;
    UpdateChart();
    // Repaints the tree so the chart-root marker moves to the new item.
    m_tree->viewport()->update();
}

void TMainForm::ChartMousePress(QPoint imagePos)
{
    // Remembered in image coordinates for a following release or click.
    m_lastPress = imagePos;
}

void TMainForm::ChartMouseRelease(QPoint imagePos)
{
    // Drags the image by the press-to-release distance, e.g. press (100,50), release (130,40)
    // moves it by (30,−10); the release point then replaces the press point.
    if (m_lastPress)
        m_chart->moveImageBy(imagePos - *m_lastPress);
    m_lastPress = imagePos;
}

void TMainForm::ChartClick()
{
    // Without a recorded position there is nothing to hit-test.
    if (!m_lastPress)
        return;
    // Hit testing uses the box width the chart was drawn with, which includes the factor that
    // shrinks a large chart to fit.
    const int boxWidth = int(roundHalfEven(double(m_drawing.lengths.BW)));
    QTreeWidgetItem* item = HitTestChart(itemOf(m_chartRoot), m_chartRoot, *m_lastPress, boxWidth);
    if (item) {
        ShowNodeInInspector(item);
        m_currentNode = elementOf(item);
        UpdateChart();
        UpdateMoveButtons();
        return;
    }
    // A click on empty chart space leaves no current node and an empty inspector.
    m_currentNode = pugi::xml_node();
    clearInspector();
    UpdateChart();
    UpdateMoveButtons();
}

void TMainForm::ChartDoubleClick(QPoint imagePos)
{
    m_lastPress = imagePos;
    const int boxWidth = int(roundHalfEven(double(m_drawing.lengths.BW)));
    QTreeWidgetItem* item = HitTestChart(itemOf(m_chartRoot), m_chartRoot, imagePos, boxWidth);
    if (!item)
        return;
    // A box with children toggles its expansion; a leaf other than the tree's current item
    // collapses its parent, which becomes the target.
    if (item->childCount() > 0) {
        item->setExpanded(!item->isExpanded());
    } else if (item != m_tree->currentItem() && item->parent()) {
        item->parent()->setExpanded(false);
        item = item->parent();
    }
    m_currentNode = elementOf(item);
    // Refills the inspector only when its element changes.
    if (m_currentNode != m_inspected)
        ShowNodeInInspector(item);
    UpdateChart();
}

void TMainForm::ComboBox_LanguageChange(int index)
{
    // Out-of-range indexes, such as −1 from an emptied combo box, are ignored.
    if (index < 0 || index >= LanguageCount)
        return;
    // A failed write shows an 8-second status message; the language is still applied to the code
    // page.
    if (Result r = writeLanguageId(m_settingsPath, index); !r)
        statusBar()->showMessage(QStringLiteral("The language choice could not be kept: %1").arg(r.error()),
                                 8000);
    m_code->setLanguage(languageItems()[index]);
}

Result TMainForm::GenerateCode()
{
    const LanguageItem* language = findLanguageByText(languageText());
    // Text matching no language falls back to the default one.
    if (!language)
        language = &languageItems()[DefaultLanguageIndex];
    const Result r = m_code->generate(m_document.root(), *language, m_settings);
    // Switches to the Code tab even when generation failed.
    m_pages->setCurrentIndex(1);
    return r;
}

void TMainForm::ExportToFile()
{
    int nodes = 0;
    // Counts tree items only up to 2, enough to tell a one-node tree from a larger one.
    for (QTreeWidgetItemIterator it(m_tree); *it && nodes < 2; ++it)
        ++nodes;
    const SourceExportOutcome outcome = exportToSourceFile(
        nodes, *m_code,
        [this] { return m_prompts->saveFileName(this, QStringLiteral("Ostrel file(*.*)"), QString()); },
        [this] { return GenerateCode(); });
    // Any outcome other than OnlyOneNode or Failed shows nothing.
    if (outcome.kind == SourceExportOutcome::OnlyOneNode)
        m_prompts->information(this, outcome.message);
    else if (outcome.kind == SourceExportOutcome::Failed)
        reportError(outcome.message);
}

void TMainForm::showOptions()
{
    m_options->exec();
    // Whatever the user chose, the chart is drawn anew (OK also put the zoom back to 1).
    UpdateChart();
}

void TMainForm::showAbout()
{
    TForm_About about(this);
    about.exec();
}

void TMainForm::showHelp()
{
    HelpDialog help(this);
    help.exec();
}

void TMainForm::openHomePage()
{
    QDesktopServices::openUrl(QUrl(homePageAddress()));
}

void TMainForm::updateStatus()
{
    // The labels do not exist until buildLayout has run.
    if (!m_statusPanels[0])
        return;
    if (m_inspected) {
        m_statusPanels[0]->setText(QStringLiteral("%1: %2").arg(
            GetModeName(modeOf(m_inspected)),
            attrQString(m_inspected, "Caption").replace(QLatin1Char('\n'), QLatin1Char(' ')).left(80)));
    } else {
        m_statusPanels[0]->setText(QStringLiteral("No node selected"));
    }
    // Example: zoom 1.25 shows "Zoom 125%".
    m_statusPanels[1]->setText(QStringLiteral("Zoom %1%").arg(qRound(m_settings.Zoom * 100)));
    // The fit divides the drawn scale by the requested device scale. Example: zoom 1.0, ratio 2,
    // scale 1.2 gives 0.6, shown as 60%; the 0.995 threshold keeps 0.996 silent.
    const double fit =
        m_settings.Zoom > 0 ? double(m_drawing.scale) / (double(m_settings.Zoom) * chartPixelRatio()) : 1.0;
    m_statusPanels[2]->setText(
        fit < 0.995 ? QStringLiteral("Drawn at %1% to fit; set a function as chart root to see it larger")
                          .arg(qRound(fit * 100))
                    : QString());
    m_statusPanels[3]->setText(m_document.isModified() ? QStringLiteral("Modified") : QString());
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The title and saved language are applied on the first show only.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    setWindowTitle(productTitle());
    if (const std::optional<int> id = readLanguageId(m_settingsPath)) {
        selectLanguage(*id);
        // Selecting the item it already had runs no change; the highlighting must follow anyway.
        m_code->setLanguage(languageItems()[*id]);
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // ConfirmDiscard can cancel the close, and then the window stays open.
    if (!m_documentActions->ConfirmDiscard()) {
        event->ignore();
        return;
    }
    // The window's size and splitters are saved only when a memory was given.
    if (m_memory)
        m_memory->saveWindow(*this, *m_mainSplitter, *m_leftSplitter);
    event->accept();
}

} // namespace ostrel
