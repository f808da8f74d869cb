#pragma once

#include "chart/ChartRefresh.h"
#include "editing/EditPrompts.h"
#include "editing/ProjectSession.h"
#include "editing/TreeEditing.h"
#include "settings/TVornConfig.h"
#include "ui/ChartPane.h"
#include "ui/ImportActions.h"
#include "ui/MainActions.h"
#include "ui/TreePane.h"

#include <QMainWindow>
#include <QModelIndex>
#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QSplitter;
class QTabWidget;

namespace ostrel {

class ChartView;
class CodePage;
class TForm_Options;
class DocumentActions;
class ExportActions;
class LiveCode;
class WindowMemory;
class NodeInspector;
class NodeTreeView;
class ProjectTreeModel;
class RunActions;
class ViewActions;
class WindowPrompts;

// The program's one window: the tree with the inspector under it on the left, the chart and the
// code pages on the right. The project session owns the document and everything an edit acts
// on; the window shows it, holds the settings in use and the chart picture, and runs the
// commands of its menus, tool bar and mouse.
class TMainForm : public QMainWindow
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
    // View > Shrink big charts to fit: on, a chart too big for one picture is drawn smaller until
    // it fits; off, it is laid out at exactly its zoom and the chart page draws only what is in
    // view. The choice is remembered and the chart is drawn anew.
    void setShrinkToFit(bool on);
    bool shrinksToFit() const { return m_chartPane->shrinksToFit(); }
    // The View menu's other choices: the readable chart style, one function at a time.
    ViewActions& viewActions() const { return *m_viewActions; }
    // The chart page: its picture, zoom and mouse.
    ChartPane& chartPane() const { return *m_chartPane; }
    void zoomAt(bool in, QPoint viewportPos) { m_chartPane->zoomAt(in, viewportPos); }
    void resetZoom() { m_chartPane->resetZoom(); }
    double chartPixelRatio() const { return m_chartPane->pixelRatio(); }
    void setChartPixelRatio(double ratio) { m_chartPane->setPixelRatio(ratio); }
    // Replaces the dialogs and message boxes, for the tests; the window takes ownership.
    void setPrompts(std::unique_ptr<WindowPrompts> prompts);
    WindowPrompts& prompts() const { return *m_prompts; }

    ProjectSession& session() { return m_session; }
    ProjectDocument& document() { return m_session.document(); }
    TreeEditing& editing() { return m_editing; }
    TVornConfig& settings() { return m_settings; }
    const QString& settingsPath() const { return m_settingsPath; }
    // The chart picture, with every row drawn.
    const ChartDrawing& drawing() { return m_chartPane->drawing(); }

    // The node the inspector shows and edits, framed in the chart, whose row is the tree's current
    // one: the session's current node.
    pugi::xml_node currentNode() const { return m_session.currentNode(); }
    pugi::xml_node chartRoot() const { return m_session.chartRoot(); }

    NodeTreeView* treeView() const { return m_tree; }
    ProjectTreeModel* treeModel() const { return m_model; }
    NodeInspector* inspector() const { return m_inspector; }
    ChartView* chartView() const { return m_chart; }
    QTabWidget* pages() const { return m_pages; }
    CodePage* codePage() const { return m_code; }
    // Keeps the Code page the current document's code, linked to the tree.
    LiveCode& liveCode() const { return *m_liveCode; }
    TForm_Options* optionsDialog() const { return m_options; }
    const MainActions& actions() const { return m_actions; }
    DocumentActions& documentActions() const { return *m_documentActions; }
    ExportActions& exportActions() const { return *m_exportActions; }
    // Running and stepping through the program.
    RunActions& runActions() const { return *m_runActions; }

    // The tree with the inspector, and the editing commands on the current node (see TreePane).
    TreePane& treePane() const { return *m_treePane; }
    pugi::xml_node elementOf(const QModelIndex& index) const { return m_treePane->elementOf(index); }
    QModelIndex indexOf(pugi::xml_node element) const { return m_treePane->indexOf(element); }
    std::vector<int> selectedPath() const { return m_treePane->selectedPath(); }

    // The selected output language's item index.
    int languageIndex() const;
    QString languageText() const;
    void selectLanguage(int index);

    void ShowNodeInInspector(const QModelIndex& index) { m_treePane->ShowNodeInInspector(index); }
    // Redraws the chart from the chart root and frames the current node.
    void UpdateChart() { m_chartPane->UpdateChart(); }
    // Redraws the chart from the chart root without the rest of the refresh (no frame).
    void redrawChart() { m_chartPane->redrawChart(); }
    void UpdateMoveButtons() { m_treePane->UpdateMoveButtons(); }
    void updatePasteAction() { m_treePane->updatePasteAction(); }
    void TreeViewClick() { m_treePane->TreeViewClick(); }
    // Shows an error of the chart or a command in a message box.
    void reportError(const QString& message);

    // Commands.
    void ExpandCurrent() { m_treePane->ExpandCurrent(); }
    void CollapseCurrent() { m_treePane->CollapseCurrent(); }
    void ZoomIn() { m_chartPane->ZoomIn(); }
    void ZoomOut() { m_chartPane->ZoomOut(); }
    void SetAsChartRoot() { m_treePane->SetAsChartRoot(); }
    // The mouse on the chart page (see ChartPane).
    void ChartClick() { m_chartPane->ChartClick(); }
    void ChartDoubleClick(QPoint imagePos) { m_chartPane->ChartDoubleClick(imagePos); }
    void ChartMousePress(QPoint imagePos) { m_chartPane->ChartMousePress(imagePos); }
    void ChartMouseRelease(QPoint imagePos) { m_chartPane->ChartMouseRelease(imagePos); }
    void ChartContextMenu(QPoint globalPos, bool onImage, QPoint imagePos)
    {
        m_chartPane->ChartContextMenu(globalPos, onImage, imagePos);
    }
    void forgetLastPress() { m_chartPane->forgetLastPress(); }
    std::optional<QPoint> lastPress() const { return m_chartPane->lastPress(); }
    // Refreshes the status bar panels (node, zoom, fit scale, modified).
    void updateStatus();
    // "NAME.xml — <product>" with the modified mark; the product alone while there is no file.
    void updateTitle();
    void showAbout();
    void showHelp();
    void openHomePage();
    // Generate: the whole document's code in the selected language on the Code page.
    Result GenerateCode();
    // Export to source code file.
    void ExportToFile();
    // File > Import source and Edit > Paste code as statements.
    ImportActions& importActions() const { return *m_importActions; }
    void ImportSource() { m_importActions->ImportSource(); }
    Result importSourceFile(const QString& path) { return m_importActions->importSourceFile(path); }
    void PasteCode() { m_importActions->PasteCode(); }
    void showTreeMenu(QPoint globalPos) { m_treePane->showTreeMenu(globalPos); }
    void showOptions();
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The editing commands' questions and messages, in the window's message boxes.
    class EditingPrompts : public EditPrompts
    {
    public:
        explicit EditingPrompts(TMainForm& window) : m_window(window) {}
        void information(const QString& text) override;
        bool askYesNo(const QString& text) override;

    private:
        TMainForm& m_window;
    };

    void buildLayout();
    void connectActions();
    // The language change: remembered in "Options.ini" at once, the editor's highlighting follows.
    void ComboBox_LanguageChange(int index);
    // A new or opened document is shown from its top.
    void showNewDocument();
    void fileOpened(const QString& path);
    // A source file became the project: shown like an opened one, in its language.
    void sourceImported();
    void updateRecentFilesMenu();
    // Shrinks the window to the screen it is on (its panels shrink with it) and moves it inside.
    void fitToScreen();

    QString m_settingsPath;
    TVornConfig m_settings;
    ProjectSession m_session;
    EditingPrompts m_editingPrompts{*this};
    TreeEditing m_editing{m_session, m_editingPrompts};
    bool m_shownOnce = false;

    std::unique_ptr<WindowPrompts> m_prompts;
    MainActions m_actions;
    ProjectTreeModel* m_model = nullptr;
    NodeTreeView* m_tree = nullptr;
    NodeInspector* m_inspector = nullptr;
    QScrollArea* m_inspectorArea = nullptr;
    ChartPane* m_chartPane = nullptr;
    TreePane* m_treePane = nullptr;
    ChartView* m_chart = nullptr;
    QTabWidget* m_pages = nullptr;
    CodePage* m_code = nullptr;
    LiveCode* m_liveCode = nullptr;
    TForm_Options* m_options = nullptr;
    QSplitter* m_mainSplitter = nullptr;
    QSplitter* m_leftSplitter = nullptr;
    QLabel* m_statusPanels[4] = {};
    DocumentActions* m_documentActions = nullptr;
    std::unique_ptr<ExportActions> m_exportActions;
    ImportActions* m_importActions = nullptr;
    RunActions* m_runActions = nullptr;
    ViewActions* m_viewActions = nullptr;
    std::shared_ptr<WindowMemory> m_memory;
};

} // namespace ostrel
