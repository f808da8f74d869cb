/*
 * Builds the program's main window and runs the commands of its menus and tool bar. The
 * constructor reads the settings and then creates the document, chart, export and import helpers
 * around the shared session. buildLayout then places the tree pane, code page and splitters, and
 * connectActions wires the actions to those helpers. The steps must run in this order: TreePane
 * needs the chart pane and the built actions, and connectActions needs the tree pane and import
 * actions. Each helper reaches the prompts through a lambda that reads m_prompts at call time, so
 * prompts swapped in later by setPrompts reach all of them.
 */
#include "ui/TMainForm.h"

#include "chart/ChartNumbers.h"
#include "chart/ChartZoom.h"
#include "codegen/CodeGenerator.h"
#include "codegen/Languages.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"
#include "settings/LanguageSetting.h"
#include "ui/ChartPane.h"
#include "ui/ChartView.h"
#include "ui/CodePage.h"
#include "ui/DocumentActions.h"
#include "ui/ExportActions.h"
#include "ui/HelpDialog.h"
#include "ui/ImportActions.h"
#include "ui/KindNames.h"
#include "ui/LiveCode.h"
#include "ui/NodeIcons.h"
#include "ui/NodeInspector.h"
#include "ui/NodeTreeView.h"
#include "ui/ProductInfo.h"
#include "ui/ProjectTreeModel.h"
#include "ui/RunActions.h"
#include "ui/SourceExport.h"
#include "ui/TForm_About.h"
#include "ui/TForm_Options.h"
#include "ui/TreePane.h"
#include "ui/ViewActions.h"
#include "ui/WindowMemory.h"
#include "ui/WindowPrompts.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace ostrel {

namespace {

// Starting pixel sizes: the left panel's width out of the 1040-pixel window, the inspector's
// height out of 754, and the least width either side of a splitter may shrink to.
constexpr int kLeftPanelWidth = 317;
constexpr int kInspectorHeight = 166;
constexpr int kSplitterMinimum = 50;

} // namespace

// m_prompts is created in the initializer list, so it exists before any helper's prompt lambda can
// run.
TMainForm::TMainForm(QString settingsPath, QWidget* parent)
    : QMainWindow(parent), m_settingsPath(std::move(settingsPath)),
      m_prompts(std::make_unique<DialogPrompts>())
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(actionIcon(QStringLiteral("app-ostrel")));
    resize(1040, 754);

    // A settings file that cannot be used (not a regular file, too large, unreadable) leaves the
    // defaults; the status bar says why once the window is built.
    Result settingsStatus = Result::success();
    // A failure leaves the defaults in m_settings and the reason in settingsStatus, which is
    // reported after the status bar exists.
    m_settings = ReadSettings(m_settingsPath, settingsStatus);

    m_documentActions = new DocumentActions(
        m_session, [this]() -> WindowPrompts& { return *m_prompts; }, this,
        [this] { return languageText(); });
    m_chartPane = new ChartPane(
        m_session, m_settings, [this]() -> WindowPrompts& { return *m_prompts; }, this);
    m_chart = m_chartPane->view();
    m_exportActions = std::make_unique<ExportActions>(
        m_session, *m_chartPane, [this]() -> WindowPrompts& { return *m_prompts; }, this);
    m_importActions = new ImportActions(
        m_session, m_editing, *m_documentActions, [this]() -> WindowPrompts& { return *m_prompts; },
        [this] { return languageText(); }, this);
    // The actions must exist before buildLayout, because TreePane is given m_actions and
    // connectActions connects their signals.
    m_actions.build(this, m_session.undoStack());
    buildLayout();
    connectActions();
    m_runActions = new RunActions(*this);
    m_options = new TForm_Options(m_settings, m_settingsPath, this);
    if (!settingsStatus)
        statusBar()->showMessage(
            QStringLiteral("%1; the default settings are used.").arg(settingsStatus.error()));

    // Starts the inspector on the tree's top node, then draws the chart and sets the paste action,
    // the title and the modified mark for the empty document.
    m_treePane->ShowNodeInInspector(m_tree->topIndex());
    UpdateChart();
    updatePasteAction();
    updateTitle();
}

// The question goes to whatever prompts the window holds at the time, so test prompts set later
// also answer the editing commands.
void TMainForm::EditingPrompts::information(const QString& text)
{
    m_window.prompts().information(&m_window, text);
}

bool TMainForm::EditingPrompts::askYesNo(const QString& text)
{
    return m_window.prompts().askYesNo(&m_window, text);
}

TMainForm::~TMainForm() = default;

// Only the default dialog prompts are given the memory; replacement prompts are left as they are.
// The result is false when memory is null or nothing could be restored.
bool TMainForm::setMemory(std::shared_ptr<WindowMemory> memory)
{
    m_memory = std::move(memory);
    if (auto* dialogs = dynamic_cast<DialogPrompts*>(m_prompts.get()))
        dialogs->setMemory(m_memory.get());
    updateRecentFilesMenu();
    m_viewActions->memoryRestored();
    return m_memory && m_memory->restoreWindow(*this, *m_mainSplitter, *m_leftSplitter);
}

void TMainForm::setShrinkToFit(bool on)
{
    m_viewActions->setShrinkToFit(on);
}

void TMainForm::rememberFile(const QString& path)
{
    if (!m_memory)
        return;
    m_memory->addRecentFile(path);
    updateRecentFilesMenu();
}

void TMainForm::updateRecentFilesMenu()
{
    QMenu* menu = m_actions.menuRecentFiles;
    menu->clear();
    // Without memory the menu stays empty and disabled.
    const QStringList files = m_memory ? m_memory->recentFiles() : QStringList();
    menu->setEnabled(!files.isEmpty());
    int number = 0;
    for (const QString& file : files) {
        // Entries are numbered from 1, for example "&1 plan.xml", so the digit is the keyboard
        // accelerator; the full path goes in the tips.
        QAction* action =
            menu->addAction(QStringLiteral("&%1 %2").arg(++number).arg(QFileInfo(file).fileName()));
        action->setToolTip(file);
        action->setStatusTip(file);
        // The path is captured by value. A file that fails to open is reported, dropped from the
        // recent list and the menu is built again.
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

void TMainForm::setPrompts(std::unique_ptr<WindowPrompts> prompts)
{
    m_prompts = std::move(prompts);
}

// Must run after the constructor has made m_chartPane and built m_actions, since TreePane is given
// both.
void TMainForm::buildLayout()
{
    m_treePane = new TreePane(
        m_session, m_editing, m_actions, *m_chartPane, [this]() -> WindowPrompts& { return *m_prompts; },
        this);
    m_model = m_treePane->model();
    m_tree = m_treePane->view();
    m_inspector = m_treePane->inspector();
    m_inspectorArea = m_treePane->inspectorArea();

    m_leftSplitter = new QSplitter(Qt::Vertical);
    m_leftSplitter->setObjectName(QStringLiteral("LeftPanel"));
    m_leftSplitter->addWidget(m_tree);
    m_leftSplitter->addWidget(m_inspectorArea);
    m_leftSplitter->setChildrenCollapsible(false);
    m_leftSplitter->setStretchFactor(0, 1);
    m_leftSplitter->setStretchFactor(1, 0);
    // The 754-pixel start height is split so the tree gets 754 − 166 = 588 pixels, and the
    // inspector gets 166 or its size hint if that is taller.
    m_leftSplitter->setSizes(
        {754 - kInspectorHeight, std::max(kInspectorHeight, m_inspector->sizeHint().height())});
    m_leftSplitter->setMinimumWidth(kSplitterMinimum);

    m_code = new CodePage;
    m_liveCode = new LiveCode(
        m_session, *m_code, m_settings, [this]() -> WindowPrompts& { return *m_prompts; }, this);
    // Before a document is replaced, the document actions ask LiveCode whether unapplied Code page
    // edits may be dropped.
    m_documentActions->setLeaveCheck([this] { return m_liveCode->confirmLeaveEdits(); });

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl"));
    // The tab order matters: GenerateCode switches to the Code page by index 1.
    m_pages->addTab(m_chart, QStringLiteral("Chart"));
    m_pages->addTab(m_code, QStringLiteral("Code"));
    m_pages->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 80px; }"));
    m_pages->setMinimumWidth(kSplitterMinimum);

    m_mainSplitter = new QSplitter(Qt::Horizontal);
    m_mainSplitter->addWidget(m_leftSplitter);
    m_mainSplitter->addWidget(m_pages);
    m_mainSplitter->setChildrenCollapsible(false);
    m_mainSplitter->setStretchFactor(0, 0);
    m_mainSplitter->setStretchFactor(1, 1);
    // The left panel starts at 317 pixels and the pages at 1040 − 317 = 723. Stretch factor 0
    // keeps the left width when the window resizes.
    m_mainSplitter->setSizes({kLeftPanelWidth, 1040 - kLeftPanelWidth});
    setCentralWidget(m_mainSplitter);

    // Four panels, in this order: node, zoom, fit scale, modified. Only the first, which holds the
    // node's caption, stretches.
    for (QLabel*& panel : m_statusPanels) {
        panel = new QLabel;
        panel->setMinimumWidth(120);
        statusBar()->addPermanentWidget(panel, panel == m_statusPanels[0] ? 1 : 0);
    }
}

// Runs after buildLayout because it connects to m_treePane and m_importActions. ViewActions is
// made here, so setMemory and setShrinkToFit must not be called before construction ends.
void TMainForm::connectActions()
{
    const MainActions& a = m_actions;
    DocumentActions* doc = m_documentActions;
    ExportActions* exp = m_exportActions.get();
    connect(a.ToolButton_NewProject, &QAction::triggered, this, [doc] { doc->NewDocument(); });
    connect(a.ToolButton_Open, &QAction::triggered, this, [doc] { doc->OpenDocument(); });
    connect(a.ToolButton_Save, &QAction::triggered, this, [doc] { doc->SaveDocument(); });
    connect(a.menuSaveAs, &QAction::triggered, this, [doc] { doc->SaveDocumentAs(); });
    connect(a.menuPreferences, &QAction::triggered, this, &TMainForm::showOptions);
    connect(doc, &DocumentActions::documentCreated, this, &TMainForm::showNewDocument);
    connect(doc, &DocumentActions::fileOpened, this, &TMainForm::fileOpened);
    connect(doc, &DocumentActions::fileWritten, this, [this](const QString& path) {
        rememberFile(path);
        updateTitle();
        updateStatus();
    });
    connect(a.ToolButton_GenerateCode, &QAction::triggered, this, [this] {
        if (Result r = GenerateCode(); !r)
            reportError(r.error());
    });
    connect(a.ToolButton_ExportToFile, &QAction::triggered, this, &TMainForm::ExportToFile);
    connect(a.ToolButton_Option, &QAction::triggered, this, &TMainForm::showOptions);
    connect(a.ToolButton_Help, &QAction::triggered, this, &TMainForm::showHelp);
    connect(a.ToolButton_ZoomIn, &QAction::triggered, m_chartPane, &ChartPane::ZoomIn);
    connect(a.ToolButton_ZoomOut, &QAction::triggered, m_chartPane, &ChartPane::ZoomOut);
    for (const auto& [action, format] : a.chartExports)
        connect(action, &QAction::triggered, this, [exp, format = format] { exp->exportAs(*format); });
    connect(a.menuExit, &QAction::triggered, this, &QWidget::close);
    connect(a.menuPrint, &QAction::triggered, this, [exp] { exp->Print(); });
    connect(a.menuHomePage, &QAction::triggered, this, &TMainForm::openHomePage);
    connect(a.menuImportSource, &QAction::triggered, m_importActions, &ImportActions::ImportSource);
    connect(a.menuPasteCode, &QAction::triggered, m_importActions, &ImportActions::PasteCode);
    connect(m_importActions, &ImportActions::imported, this, &TMainForm::sourceImported);
    connect(a.menuAbout, &QAction::triggered, this, &TMainForm::showAbout);
    connect(a.ComboBox_Language, &QComboBox::currentIndexChanged, this, &TMainForm::ComboBox_LanguageChange);
    connect(&m_session, &ProjectSession::modifiedChanged, this, [this] {
        updateTitle();
        updateStatus();
    });
    connect(a.menuResetZoom, &QAction::triggered, m_chartPane, &ChartPane::resetZoom);
    m_viewActions = new ViewActions(*this);
    connect(m_treePane, &TreePane::currentShown, this, &TMainForm::updateStatus);
    connect(m_chartPane, &ChartPane::drawn, this, &TMainForm::updateStatus);
}

int TMainForm::languageIndex() const
{
    return m_actions.ComboBox_Language->currentIndex();
}

QString TMainForm::languageText() const
{
    // The trimmed text is what language lookups and file suffixes are matched against.
    return m_actions.ComboBox_Language->currentText().trimmed();
}

void TMainForm::selectLanguage(int index)
{
    m_actions.ComboBox_Language->setCurrentIndex(index);
}

void TMainForm::reportError(const QString& message)
{
    m_prompts->error(this, message);
}

void TMainForm::updateTitle()
{
    // Qt shows the `[*]` as a mark while the window is modified and hides it otherwise.
    const QString file = m_session.document().fileName();
    // The file path also names the project in messages that come from outside the window, such
    // as running out of memory.
    setWindowFilePath(file);
    // For example "plan.xml[*] — " followed by the product title; with no file name only the
    // product title is shown.
    setWindowTitle(file.isEmpty()
                       ? productTitle()
                       : QStringLiteral("%1[*] \u2014 %2").arg(QFileInfo(file).fileName(), productTitle()));
    setWindowModified(m_session.isModified());
}

void TMainForm::showNewDocument()
{
    // The session announced the new document; the chart and the tree follow it on their own.
    updateTitle();
}

void TMainForm::fileOpened(const QString& path)
{
    // The language comes from the root's "Language" attribute; an unknown or missing value leaves
    // the combo box as it was. Blocking signals keeps ComboBox_LanguageChange from asking about
    // edits and writing the settings file.
    if (const LanguageItem* language = findLanguageByText(attrQString(m_session.root(), "Language"))) {
        // The item and the code: the remembered language stays until the user changes it.
        QSignalBlocker block(m_actions.ComboBox_Language);
        selectLanguage(language->index);
        m_liveCode->setLanguage(*language);
    }
    forgetLastPress();
    // The chart starts scrolled back to the image's corner.
    m_chart->resetImagePosition(QPoint(10, 10));
    showNewDocument();
    rememberFile(path);
    updateStatus();
}

void TMainForm::ComboBox_LanguageChange(int index)
{
    // An index of −1 (no item) or beyond the languages is ignored.
    if (index < 0 || index >= LanguageCount)
        return;
    // Edits of the code are in the language they were typed in.
    if (!m_liveCode->confirmLeaveEdits()) {
        QSignalBlocker block(m_actions.ComboBox_Language);
        selectLanguage(m_liveCode->language().index);
        return;
    }
    // A failed write is only shown for 8 seconds; the language still changes for this session.
    if (Result r = writeLanguageId(m_settingsPath, index); !r)
        statusBar()->showMessage(QStringLiteral("The language choice could not be kept: %1").arg(r.error()),
                                 8000);
    m_liveCode->setLanguage(languageItems()[index]);
}

Result TMainForm::GenerateCode()
{
    // Declining counts as success, so no error box is shown; nothing is regenerated and the page
    // stays where it is.
    if (!m_liveCode->confirmLeaveEdits())
        return Result::success();
    const Result r = m_liveCode->regenerate();
    // The Code page is shown even when regeneration failed; the caller reports the error.
    m_pages->setCurrentIndex(1);
    return r;
}

void TMainForm::ExportToFile()
{
    // The top node alone counts as one; anything below it makes more.
    const int nodes = m_session.root().first_child() ? 2 : 1;
    // Text that names no known language falls back to the default language's item.
    const LanguageItem* language = findLanguageByText(languageText());
    if (!language)
        language = &languageItems()[DefaultLanguageIndex];
    // The file holds the document's code in the chosen language, never what the page happens to
    // show: edits not applied stay on the page.
    const SourceExportOutcome outcome = exportToSourceFile(
        nodes, [this, language](std::string& code) { return m_liveCode->generateText(*language, code); },
        [this] {
            // The proposed name is the project's with the language's extension.
            const QString suffix = sourceFileSuffix(languageText());
            const QString file = m_session.document().fileName();
            // For "my.plan.xml" the base is "my.plan", and the proposed name is "my.plan." plus
            // the suffix. An unsaved project proposes "Untitled." plus the suffix.
            const QString base =
                file.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(file).completeBaseName();
            return m_prompts->saveFileName(this, QStringLiteral("Ostrel file(*.*)"), suffix,
                                           QStringLiteral("%1.%2").arg(base, suffix));
        },
        language->lineBreak);
    // A saved file matches the tree, not the Code page, so unapplied page edits get this note.
    if (outcome.kind == SourceExportOutcome::Saved && m_code->isEdited())
        statusBar()->showMessage(
            QStringLiteral("The file holds the tree's code; the edits on the Code page are not applied yet."),
            8000);
    // Any other outcome, such as a cancelled dialog, shows nothing more.
    if (outcome.kind == SourceExportOutcome::OnlyOneNode)
        m_prompts->information(this, outcome.message);
    else if (outcome.kind == SourceExportOutcome::Failed)
        reportError(outcome.message);
}

// Same steps as fileOpened except that nothing joins the recent files, since the project has no
// file yet.
void TMainForm::sourceImported()
{
    if (const LanguageItem* chosen = findLanguageByText(attrQString(m_session.root(), "Language"))) {
        QSignalBlocker block(m_actions.ComboBox_Language);
        selectLanguage(chosen->index);
        m_liveCode->setLanguage(*chosen);
    }
    forgetLastPress();
    m_chart->resetImagePosition(QPoint(10, 10));
    showNewDocument();
    updateStatus();
}

void TMainForm::showOptions()
{
    // Runs modally; the steps after it run whether the dialog ended with OK or Cancel.
    m_options->exec();
    m_viewActions->settingsChanged();
    // Whatever the user chose, the chart is drawn anew (OK also put the zoom back to 1), and the
    // code follows the code options.
    UpdateChart();
    m_liveCode->settingsChanged();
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
    // The panels do not exist until buildLayout has run, so any earlier call does nothing.
    if (!m_statusPanels[0])
        return;
    if (const pugi::xml_node current = m_session.currentNode()) {
        m_statusPanels[0]->setText(QStringLiteral("%1: %2").arg(
            kindDisplayName(modeOf(current)),
            attrQString(current, "Caption").replace(QLatin1Char('\n'), QLatin1Char(' ')).left(80)));
    } else {
        m_statusPanels[0]->setText(QStringLiteral("No node selected"));
    }
    // For example, a zoom of 1.25 reads "Zoom 125%".
    m_statusPanels[1]->setText(QStringLiteral("Zoom %1%").arg(qRound(m_settings.Zoom * 100)));
    const double fit = m_chartPane->fitScale();
    // A shrunk chart says so; the way out is offered only where it helps, above a function.
    QString fitText;
    // The 0.995 threshold hides scales that would round to 100%. For example, 0.5 gives "Drawn at
    // 50% to fit", with the hint added unless the chart root is a function.
    if (fit < 0.995) {
        fitText = QStringLiteral("Drawn at %1% to fit").arg(qRound(fit * 100));
        if (modeOf(m_session.chartRoot()) != ModeFunction)
            fitText += QStringLiteral("; set a function as chart root to see it larger");
    }
    m_statusPanels[2]->setText(fitText);
    m_statusPanels[3]->setText(m_session.isModified() ? QStringLiteral("Modified") : QString());
    // The status follows every change of the current node; so do the move buttons.
    UpdateMoveButtons();
}

void TMainForm::fitToScreen()
{
    const QScreen* shownOn = screen();
    if (!shownOn)
        return;
    // The frame is known only once the window is shown; until then room is kept for a title bar
    // and borders.
    const QRect available = shownOn->availableGeometry();
    // The frame is the gap between the outer frame geometry and the client geometry on each side.
    // Hidden windows use 8-pixel borders and a 32-pixel title bar instead.
    const QMargins frame = isVisible() ? QMargins(geometry().left() - frameGeometry().left(),
                                                  geometry().top() - frameGeometry().top(),
                                                  frameGeometry().right() - geometry().right(),
                                                  frameGeometry().bottom() - geometry().bottom())
                                       : QMargins(8, 32, 8, 8);
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    // For example, 1040×754 with 1366×728 available and the default frame leaves a room of
    // 1350×688, so the window becomes 1040×688. The minimum size hint is also bounded by the room,
    // so it never pushes the size past the screen.
    const QSize fitted = size().boundedTo(room).expandedTo(minimumSizeHint().boundedTo(room));
    if (fitted != size())
        resize(fitted);
    QRect outer = frameGeometry();
    if (!isVisible())
        outer = QRect(pos(), fitted).marginsAdded(frame);
    if (!available.contains(outer)) {
        QPoint topLeft = outer.topLeft();
        // The max keeps the clamp's upper bound at or above its lower bound, which std::clamp
        // requires. A window wider than the screen is pinned to the left edge, and likewise to the
        // top edge.
        topLeft.setX(std::clamp(topLeft.x(), available.left(),
                                std::max(available.left(), available.right() + 1 - outer.width())));
        topLeft.setY(std::clamp(topLeft.y(), available.top(),
                                std::max(available.top(), available.bottom() + 1 - outer.height())));
        move(topLeft);
    }
}

void TMainForm::setVisible(bool visible)
{
    // Sized before it is shown, so that the window comes up inside its screen.
    if (visible && !isVisible())
        fitToScreen();
    QMainWindow::setVisible(visible);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The steps below run on the first show only.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    updateTitle();
    // Selecting the saved language can run ComboBox_LanguageChange, which writes the same id back
    // to the settings file.
    if (const std::optional<int> id = readLanguageId(m_settingsPath)) {
        selectLanguage(*id);
        // Selecting the item it already had runs no change; the code must follow anyway.
        m_liveCode->setLanguage(languageItems()[*id]);
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // If the user keeps the unsaved document, the window stays open and nothing below runs.
    if (!m_documentActions->ConfirmDiscard()) {
        event->ignore();
        return;
    }
    // Any running program is ended before the window's size and splitters are saved.
    m_runActions->endRun();
    if (m_memory)
        m_memory->saveWindow(*this, *m_mainSplitter, *m_leftSplitter);
    event->accept();
}

} // namespace ostrel
