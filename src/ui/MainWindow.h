#pragma once

#include "chart/ChartRefresh.h"
#include "editing/EditCommand.h"
#include "model/ProjectDocument.h"
#include "settings/TVornConfig.h"
#include "ui/MainActions.h"

#include <QMainWindow>
#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QSplitter;
class QTabWidget;
class QTreeWidgetItem;

namespace ostrel {

class ChartView;
class CodePage;
class TForm_Options;
class DocumentActions;
class ExportActions;
class TreeEditing;
class WindowMemory;
class NodeInspector;
class NodeTreeView;
class WindowPrompts;

// The program's one window: the tree with the inspector under it on the left, the chart and the
// code pages on the right. It owns the project document, the clipboard document, the settings in
// use, and the two references into the document that everything acts on: the current node and
// the chart root.
class TMainForm : public QMainWindow, public EditContext
{
    Q_OBJECT
public:
    // `settingsPath` is the "Options.ini" to read now and to keep the language choice in.
    explicit TMainForm(QString settingsPath, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Gives the window what it remembers between sessions (size, splitters, recent files, last
    // folder) and restores its size; false when there was nothing to restore.
    bool setMemory(std::shared_ptr<WindowMemory> memory);
    WindowMemory* memory() const { return m_memory.get(); }
    // A project was opened or saved: it heads the recent files.
    void rememberFile(const QString& path);
    // Zooms one step in or out keeping the chart point under `viewportPos` where it is.
    void zoomAt(bool in, QPoint viewportPos);
    void resetZoom();
    // Device pixels per screen pixel of the chart page; a test may set it (0: the screen's own).
    double chartPixelRatio() const;
    void setChartPixelRatio(double ratio) { m_pixelRatio = ratio; }
    // Replaces the dialogs and message boxes, for the tests; the window takes ownership.
    void setPrompts(std::unique_ptr<WindowPrompts> prompts);
    WindowPrompts& prompts() const { return *m_prompts; }

    ProjectDocument& document() { return m_document; }
    pugi::xml_document& clipboard() { return m_clipboard; }
    TVornConfig& settings() { return m_settings; }
    const QString& settingsPath() const { return m_settingsPath; }
    // The chart picture, with every row drawn.
    const ChartDrawing& drawing()
    {
        FinishChart(m_drawing);
        return m_drawing;
    }

    pugi::xml_node currentNode() const { return m_currentNode; }
    pugi::xml_node chartRoot() const { return m_chartRoot; }
    // Makes `node` current without touching the inspector or the chart.
    void setCurrentNode(pugi::xml_node node) { m_currentNode = node; }
    void setChartRoot(pugi::xml_node node) { m_chartRoot = node; }
    // The document was replaced: every node the window held is gone. Current node and chart root
    // become `Root`, the inspector shows nothing until it is filled again.
    void documentReplaced()
    {
        m_chartRoot = m_currentNode = m_document.root();
        m_inspected = pugi::xml_node();
    }
    // The element the inspector shows and edits; none when it is cleared.
    pugi::xml_node inspectedNode() const { return m_inspected; }

    NodeTreeView* treeView() const { return m_tree; }
    NodeInspector* inspector() const { return m_inspector; }
    ChartView* chartView() const { return m_chart; }
    QTabWidget* pages() const { return m_pages; }
    CodePage* codePage() const { return m_code; }
    TForm_Options* optionsDialog() const { return m_options; }
    const MainActions& actions() const { return m_actions; }
    MainActions& actions() { return m_actions; }
    DocumentActions& documentActions() const { return *m_documentActions; }
    TreeEditing& editing() const { return *m_editing; }

    // The window's side of every edit.
    TreeDocumentEditor& editor() override { return *m_editor; }
    EditSelection selection() const override;
    void restoreSelection(const EditSelection& selection) override;
    void attributeTyped(pugi::xml_node element, const std::string& name) override;
    ExportActions& exportActions() const { return *m_exportActions; }

    // The selected output language's item index.
    int languageIndex() const;
    QString languageText() const;
    void selectLanguage(int index);

    // Makes the item's element current and shows it in the inspector.
    void ShowNodeInInspector(QTreeWidgetItem* item);
    // Clears and disables the inspector: no node is shown.
    void clearInspector();
    // Copies the tree's expanded states into the document, redraws the chart from the chart root
    // and frames the current node, selecting its tree item.
    void UpdateChart();
    // Redraws the chart from the chart root without the rest of the refresh (no frame).
    void redrawChart();
    void UpdateMoveButtons();
    // Moves the current node one place up or down among its siblings, where the move buttons
    // allow it.
    void MoveUp();
    void MoveDown();
    // What a tree click runs: the selected item becomes current, shown and drawn.
    void TreeViewClick();
    // Rebuilds the tree from the document with inspector changes ignored.
    void rebuildTree();
    // The element bound to a tree item, and back.
    pugi::xml_node elementOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemOf(pugi::xml_node element) const;
    // Shows an error of the chart or a command in a message box.
    void reportError(const QString& message);

    // Commands.
    void ExpandCurrent();
    void CollapseCurrent();
    void ZoomIn();
    void ZoomOut();
    void SetAsChartRoot();
    void ChartClick();
    void ChartDoubleClick(QPoint imagePos);
    void ChartMousePress(QPoint imagePos);
    void ChartMouseRelease(QPoint imagePos);
    // Forgets the last press position, as opening a file does.
    void forgetLastPress() { m_lastPress.reset(); }
    std::optional<QPoint> lastPress() const { return m_lastPress; }
    // Refreshes the status bar panels (node, zoom, fit scale, modified).
    void updateStatus();
    void showAbout();
    void showHelp();
    void openHomePage();
    // Generate: the whole document's code in the selected language on the Code page.
    Result GenerateCode();
    // Export to source code file.
    void ExportToFile();
    // The context menu of the tree and the chart, adapted to the current node.
    void showTreeMenu(QPoint globalPos);
    void showOptions();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Makes the item's element the current node; without one, says so and clears the inspector.
    pugi::xml_node takeCurrent(QTreeWidgetItem* item);

    void buildLayout();
    void connectActions();
    // The language change: remembered in "Options.ini" at once, the editor's highlighting follows.
    void ComboBox_LanguageChange(int index);
    void NextInspectorChange(const QString& row, const QString& value);
    void showTreeContextMenu(QPoint globalPos);
    // Runs a drawing with its faults shown in message boxes and shows the picture it made.
    bool drawReporting(const std::function<Result(const ChartReporter&)>& draw);
    // Lets go of whatever lies in a subtree that is about to be removed.
    void elementAboutToBeRemoved(pugi::xml_node removed);

    QString m_settingsPath;
    TVornConfig m_settings;
    ProjectDocument m_document;
    pugi::xml_document m_clipboard;
    pugi::xml_node m_chartRoot;
    pugi::xml_node m_currentNode;
    pugi::xml_node m_inspected;
    std::optional<QPoint> m_lastPress;
    bool m_fillGuard = false;
    bool m_shownOnce = false;
    double m_pixelRatio = 0;
    TVornConfig screenSettings() const;
    ChartDrawing m_drawing;

    std::unique_ptr<WindowPrompts> m_prompts;
    MainActions m_actions;
    NodeTreeView* m_tree = nullptr;
    NodeInspector* m_inspector = nullptr;
    ChartView* m_chart = nullptr;
    QTabWidget* m_pages = nullptr;
    CodePage* m_code = nullptr;
    TForm_Options* m_options = nullptr;
    QSplitter* m_mainSplitter = nullptr;
    QSplitter* m_leftSplitter = nullptr;
    QLabel* m_statusPanels[4] = {};
    std::unique_ptr<DocumentActions> m_documentActions;
    std::unique_ptr<ExportActions> m_exportActions;
    std::unique_ptr<TreeEditing> m_editing;
    std::unique_ptr<TreeDocumentEditor> m_editor;
    std::shared_ptr<WindowMemory> m_memory;
    void updateRecentFilesMenu();
};

} // namespace ostrel
