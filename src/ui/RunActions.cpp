/*
 * Adds the run and debug controls to the main window and ties them to a RunController working on
 * the window's session. The constructor builds the actions, menus, tool bars and three docks,
 * connects the controller's signals, and hooks an overlay painter and a tooltip filter onto the
 * chart view. updateActions recomputes every enabled state from the controller's state and the
 * chosen language; it runs after state changes, steps, language or selection changes. While a run
 * is active the editing actions and inspector are disabled and a read-only bar is shown. Each
 * shown step passes through showStep, which turns the chart to the step's figure and fills the
 * code lines, variables and call stack.
 */
#include "ui/RunActions.h"

#include "codegen/CodeGenerator.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"
#include "ui/CallStackDock.h"
#include "ui/ChartView.h"
#include "ui/CodePage.h"
#include "ui/CommandAction.h"
#include "ui/ConsoleDock.h"
#include "ui/DocumentActions.h"
#include "ui/ImportActions.h"
#include "ui/TMainForm.h"
#include "ui/VariablesDock.h"

#include <QActionGroup>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QToolBar>
#include <QToolTip>

#include <cmath>

namespace ostrel {

namespace {

// The breakpoint's own mark, as the chart shows it on a figure: a red dot.
QIcon breakpointIcon()
{
    QPixmap dot(32, 32);
    // Filled first because a new QPixmap's content is undefined; the dot then sits on a
    // transparent square.
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x8B, 0x00, 0x00), 2));
    painter.setBrush(QColor(0xD0, 0x20, 0x20));
    painter.drawEllipse(QRectF(5, 5, 22, 22));
    return QIcon(dot);
}

QAction* runAction(QObject* parent, const QString& text, const QString& hint, const QString& name,
                   const QKeySequence& keys = QKeySequence())
{
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    // The tooltip adds the shortcut in the platform's own notation, for example the hint followed
    // by (F5); the status tip keeps the bare hint.
    action->setToolTip(
        keys.isEmpty() ? hint : QStringLiteral("%1 (%2)").arg(hint, keys.toString(QKeySequence::NativeText)));
    action->setStatusTip(hint);
    if (!keys.isEmpty())
        action->setShortcut(keys);
    return action;
}

} // namespace

RunActions::RunActions(TMainForm& window)
    : QObject(&window), m_window(window), m_controller(window.session()),
      m_overlay(window.session(), window.chartPane(), m_controller)
{
    // Order matters: connectController connects to the console dock made by buildDocks, and
    // updateActions needs every action and widget to exist.
    buildActions();
    buildDocks();
    connectController();
    // The chart view calls back into the overlay whenever it paints.
    window.chartView()->setOverlay([this](QPainter& painter) { m_overlay.paint(painter); });
    // Watching the chart's image widget lets eventFilter answer tooltips with run counts.
    window.chartView()->imageWidget()->installEventFilter(this);
    updateActions();
}

// The window's own parts are gone by now; the controller ends the program without a word.
RunActions::~RunActions() = default;

int RunActions::delayForSpeed(int position)
{
    // At or above FullSpeed there is no pause between steps.
    if (position >= FullSpeed)
        return 0;
    // Ten steps from 1000 ms down to about 16 ms, each about 1.6 times faster than the last.
    return int(std::lround(1000.0 * std::pow(10.0, -0.18 * position)));
}

void RunActions::buildActions()
{
    QMainWindow& w = m_window;
    QStyle* style = w.style();
    const MainActions& a = m_window.actions();
    run = runAction(&w, QStringLiteral("&Run"),
                    QStringLiteral("Run the program, or go on from where it paused"),
                    QStringLiteral("RunProgram"), QKeySequence(Qt::Key_F5));
    run->setIcon(style->standardIcon(QStyle::SP_MediaPlay));
    pause =
        runAction(&w, QStringLiteral("&Pause"), QStringLiteral("Pause the running program at its next step"),
                  QStringLiteral("PauseProgram"));
    pause->setIcon(style->standardIcon(QStyle::SP_MediaPause));
    stop = runAction(&w, QStringLiteral("S&top"), QStringLiteral("End the program"),
                     QStringLiteral("StopProgram"), QKeySequence(Qt::SHIFT | Qt::Key_F5));
    stop->setIcon(style->standardIcon(QStyle::SP_MediaStop));
    stepInto = runAction(&w, QStringLiteral("Step &into"),
                         QStringLiteral("Run one step, into the function it calls"),
                         QStringLiteral("StepInto"), QKeySequence(Qt::Key_F11));
    stepInto->setIcon(style->standardIcon(QStyle::SP_ArrowDown));
    stepOver = runAction(&w, QStringLiteral("Step &over"),
                         QStringLiteral("Run one step, with the functions it calls"),
                         QStringLiteral("StepOver"), QKeySequence(Qt::Key_F10));
    stepOver->setIcon(style->standardIcon(QStyle::SP_ArrowRight));
    stepOut =
        runAction(&w, QStringLiteral("Step o&ut"), QStringLiteral("Run to the end of the current function"),
                  QStringLiteral("StepOut"), QKeySequence(Qt::SHIFT | Qt::Key_F11));
    stepOut->setIcon(style->standardIcon(QStyle::SP_ArrowUp));
    stepBack = runAction(&w, QStringLiteral("Step &back"),
                         QStringLiteral("Show the step before, as it was; the program does not move"),
                         QStringLiteral("StepBack"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11));
    stepBack->setIcon(style->standardIcon(QStyle::SP_ArrowBack));
    toggleBreakpoint =
        runAction(&w, QStringLiteral("Toggle &breakpoint"),
                  QStringLiteral("Pause the program whenever it reaches the current figure, or no longer"),
                  QStringLiteral("ToggleBreakpoint"), QKeySequence(Qt::Key_F9));
    toggleBreakpoint->setIcon(breakpointIcon());
    showCounts =
        runAction(&w, QStringLiteral("Show how often each figure ran"),
                  QStringLiteral("Shade each figure by how often the last run ran it; its count shows "
                                 "on hover"),
                  QStringLiteral("ShowRunCounts"));
    showCounts->setCheckable(true);

    QMenu* menu = a.menuRun;
    menu->addSeparator();
    menu->addActions({run, pause, stop});
    menu->addSeparator();
    menu->addActions({stepInto, stepOver, stepOut, stepBack});
    menu->addSeparator();
    menu->addAction(toggleBreakpoint);
    a.menuView->addSeparator();
    a.menuView->addAction(showCounts);

    // Starts at full speed so a run is slowed only when asked; a click on the track moves two
    // positions.
    m_speed = new QSlider(Qt::Horizontal);
    m_speed->setObjectName(QStringLiteral("RunSpeed"));
    m_speed->setRange(0, FullSpeed);
    m_speed->setValue(FullSpeed);
    m_speed->setPageStep(2);
    m_speed->setFixedWidth(110);
    m_speed->setToolTip(
        QStringLiteral("Speed of a run: from one step a second (left) to full speed (right)"));
    auto* speedLabel = new QLabel(QStringLiteral(" Speed "));
    m_toolBar = w.addToolBar(QStringLiteral("Run"));
    m_toolBar->setObjectName(QStringLiteral("RunToolBar"));
    m_toolBar->setIconSize(QSize(20, 20));
    m_toolBar->addActions({run, pause, stop});
    m_toolBar->addSeparator();
    m_toolBar->addActions({stepInto, stepOver, stepOut, stepBack});
    m_toolBar->addSeparator();
    m_toolBar->addAction(toggleBreakpoint);
    m_toolBar->addWidget(speedLabel);
    m_toolBar->addWidget(m_speed);

    // The bar under the tool bars while the project cannot be edited.
    w.addToolBarBreak(Qt::TopToolBarArea);
    m_readOnlyBar = w.addToolBar(QStringLiteral("Running"));
    m_readOnlyBar->setObjectName(QStringLiteral("ReadOnlyBar"));
    m_readOnlyBar->setMovable(false);
    m_readOnlyBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_readOnlyBar->setIconSize(QSize(16, 16));
    m_readOnlyBar->setStyleSheet(QStringLiteral("QToolBar { background: #FFF3C4; border: none; }"));
    m_readOnlyText = new QLabel;
    m_readOnlyText->setContentsMargins(6, 0, 12, 0);
    m_readOnlyBar->addWidget(m_readOnlyText);
    m_readOnlyBar->addAction(stop);
    // Hidden until updateActions sees an active run.
    m_readOnlyBar->hide();

    // Everything that changes the document; copying and the layout stay.
    m_editing = new QActionGroup(this);
    // No exclusion: the group only enables and disables its members together.
    m_editing->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (QAction* edit : {a.ToolButton_Undo, a.ToolButton_Redo, a.editCut, static_cast<QAction*>(a.editPaste),
                          a.editDelete, a.editCaption, a.menuPasteCode, a.popNewCase, a.popCut, a.popPaste,
                          a.popDelete, a.ToolButton_Up, a.ToolButton_Down})
        m_editing->addAction(edit);
    // Each insertion action changes the document too.
    for (const auto& [action, kind] : a.insertions)
        m_editing->addAction(action);

    // Run resumes a paused program; in any other state startRun decides, and it does nothing while
    // a run is active.
    connect(run, &QAction::triggered, this, [this] {
        if (m_controller.state() == RunController::State::Paused)
            m_controller.resume();
        else
            startRun(false);
    });
    connect(pause, &QAction::triggered, &m_controller, &RunController::pause);
    connect(stop, &QAction::triggered, &m_controller, &RunController::stop);
    // A step goes to the controller when paused, or when finished with inPast true; from idle or
    // finished otherwise, it starts a run in stepping mode; while running it does nothing.
    const auto stepping = [this](void (RunController::*command)()) {
        const RunController::State s = m_controller.state();
        if (s == RunController::State::Paused ||
            (s == RunController::State::Finished && m_controller.inPast()))
            (m_controller.*command)();
        else if (s == RunController::State::Idle || s == RunController::State::Finished)
            startRun(true);
    };
    connect(stepInto, &QAction::triggered, this, [stepping] { stepping(&RunController::stepInto); });
    connect(stepOver, &QAction::triggered, this, [stepping] { stepping(&RunController::stepOver); });
    // Step out goes straight to the controller and never starts a run.
    connect(stepOut, &QAction::triggered, this, [this] { m_controller.stepOut(); });
    connect(stepBack, &QAction::triggered, &m_controller, &RunController::stepBack);
    connect(toggleBreakpoint, &QAction::triggered, this,
            [this] { m_controller.toggleBreakpoint(m_window.currentNode()); });
    connect(showCounts, &QAction::toggled, this, [this](bool on) {
        m_overlay.setShowCounts(on);
        m_window.chartView()->updateOverlay();
    });
    // The new delay applies at once, also during a run.
    connect(m_speed, &QSlider::valueChanged, this,
            [this](int position) { m_controller.setStepDelay(delayForSpeed(position)); });
    connect(a.ComboBox_Language, &QComboBox::currentIndexChanged, this, &RunActions::updateActions);
    // An opened or imported project brings its language along, chosen without a change signal.
    connect(&m_window.documentActions(), &DocumentActions::fileOpened, this, &RunActions::updateActions);
    connect(&m_window.importActions(), &ImportActions::imported, this, &RunActions::updateActions);
    // The current node decides whether a breakpoint can be toggled, so its changes refresh the
    // actions.
    connect(&m_window.session(), &ProjectSession::changed, this, [this](const ChangeEvent& e) {
        if (e.type == ChangeEvent::Type::CurrentChanged || e.type == ChangeEvent::Type::SelectionRestored)
            updateActions();
    });
    // The marks stay where their figures are drawn, whatever drew the chart anew.
    connect(&m_window.chartPane(), &ChartPane::drawn, m_window.chartView(), &ChartView::updateOverlay);
}

void RunActions::buildDocks()
{
    m_variables = new VariablesDock(&m_window);
    m_callStack = new CallStackDock(&m_window);
    m_console = new ConsoleDock(&m_window);
    // The right-hand docks reach down to the bottom; the console stays under the chart and code.
    m_window.setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    m_window.addDockWidget(Qt::RightDockWidgetArea, m_variables);
    m_window.addDockWidget(Qt::RightDockWidgetArea, m_callStack);
    m_window.addDockWidget(Qt::BottomDockWidgetArea, m_console);
    // They come up with the first run; the View menu opens and closes them.
    for (QDockWidget* dock : {static_cast<QDockWidget*>(m_variables), static_cast<QDockWidget*>(m_callStack),
                              static_cast<QDockWidget*>(m_console)}) {
        dock->hide();
        m_window.actions().menuView->addAction(dock->toggleViewAction());
    }
    // Text typed in the console goes to the running program's input.
    connect(m_console, &ConsoleDock::inputEntered, &m_controller, &RunController::writeInput);
}

void RunActions::connectController()
{
    connect(&m_controller, &RunController::stateChanged, this, &RunActions::updateActions);
    // A shown step changes what stepping can do next, such as stepping back, so the actions follow
    // it.
    connect(&m_controller, &RunController::stepShown, this, [this] {
        showStep();
        updateActions();
    });
    connect(&m_controller, &RunController::output, m_console, &ConsoleDock::appendOutput);
    connect(&m_controller, &RunController::note, m_console, &ConsoleDock::appendNote);
    connect(&m_controller, &RunController::breakpointsChanged, m_window.chartView(),
            &ChartView::updateOverlay);
    // Counts enable the counts action, hence updateActions as well as a repaint.
    connect(&m_controller, &RunController::countsChanged, this, [this] {
        updateActions();
        m_window.chartView()->updateOverlay();
    });
    // Empties every view of the last run: highlighted code lines, variables, stack and overlay
    // marks.
    connect(&m_controller, &RunController::cleared, this, [this] {
        m_window.codePage()->setRunLines({});
        m_variables->clear();
        m_callStack->clear();
        m_window.chartView()->updateOverlay();
    });
}

void RunActions::endRun()
{
    m_controller.clear();
}

void RunActions::startRun(bool stepping)
{
    // A second start while one runs is ignored.
    if (m_controller.isActive())
        return;
    const LanguageItem* language = findLanguageByText(m_window.languageText());
    // A language text that matches no language falls back to the default one.
    if (!language)
        language = &languageItems()[DefaultLanguageIndex];
    const TVornConfig& settings = m_window.settings();
    TCodeGenOptions options;
    options.AddCaption = settings.AddCaption;
    options.AddComment = settings.AddComment;
    options.Indent = settings.Indent;
    // The Code page shows the code that runs, and its lines are known by node.
    std::string code;
    // Cleared first, as GenerateCode fills the map from the nodes while it writes the code.
    m_codeLines.clear();
    // The code is generated to check it and to map nodes to lines; the string itself is not passed
    // on, the controller gets the language and options.
    if (Result r = GenerateCode(m_window.session().root(), language->unit, options, code, &m_codeLines); !r) {
        m_window.reportError(QStringLiteral("The program cannot run: %1").arg(r.error()));
        return;
    }
    m_window.codePage()->generate(m_window.session().root(), *language, settings);
    m_console->clear();
    m_variables->clear();
    m_callStack->clear();
    // Only the first run shows and sizes the docks; afterwards the user's closing or resizing
    // stands.
    if (!m_docksShown) {
        m_docksShown = true;
        m_variables->show();
        m_callStack->show();
        m_console->show();
        // The chart keeps most of the room: narrow docks at the right, a low console below.
        m_window.resizeDocks({m_variables, m_callStack}, {300, 300}, Qt::Horizontal);
        m_window.resizeDocks({m_variables, m_callStack}, {320, 140}, Qt::Vertical);
        m_window.resizeDocks({m_console}, {150}, Qt::Vertical);
    }
    // The slider may have moved while no run was active, so the delay is set before starting.
    m_controller.setStepDelay(delayForSpeed(m_speed->value()));
    // Decided once per run: a chart rooted at a function follows each step's function; any other
    // chart turns only when a step leaves it (see revealFigure).
    m_followFunctions = modeOf(m_window.session().chartRoot()) == ModeFunction;
    QString error;
    if (!m_controller.start(*language, options, stepping, error)) {
        m_window.reportError(QStringLiteral("The program cannot run: %1").arg(error));
        return;
    }
    // A language without stepping still runs; the note tells the user why no steps appear.
    if (!m_controller.canStep())
        m_console->appendNote(
            QStringLiteral("%1 programs run without steps: they are compiled and run as they are.")
                .arg(QLatin1String(language->text)));
}

void RunActions::updateActions()
{
    using State = RunController::State;
    const State s = m_controller.state();
    const bool active = m_controller.isActive();
    bool canStep = m_controller.canStep();
    // Before a run the controller cannot tell, so stepping ability comes from the chosen language.
    if (!active) {
        const LanguageItem* language = findLanguageByText(m_window.languageText());
        canStep =
            RunController::languageCanStep(language ? *language : languageItems()[DefaultLanguageIndex]);
    }
    // Finished counts as idle: a new run may start from it.
    const bool idle = s == State::Idle || s == State::Finished;
    run->setEnabled(idle || (s == State::Paused && canStep));
    pause->setEnabled(s == State::Running && canStep);
    stop->setEnabled(active);
    stepInto->setEnabled(canStep && (idle || s == State::Paused));
    stepOver->setEnabled(canStep && (idle || s == State::Paused));
    // Stepping out needs a function to leave, which a paused or inPast finished state has; idle
    // does not.
    stepOut->setEnabled(canStep && (s == State::Paused || (s == State::Finished && m_controller.inPast())));
    stepBack->setEnabled(m_controller.canStepBack());
    const pugi::xml_node current = m_window.currentNode();
    // The root row has no figure to pause on.
    toggleBreakpoint->setEnabled(canStep && current && current != m_window.session().root());
    m_speed->setEnabled(canStep);
    // Count shading is offered only when no run is active and some counts exist.
    showCounts->setEnabled(!m_controller.counts().empty() && !active);

    // Editing, the inspector and console input follow the active state together: edits are barred
    // exactly while the program can take input.
    m_editing->setEnabled(!active);
    m_window.treePane().inspectorArea()->setEnabled(!active);
    m_console->setInputEnabled(active);
    if (active) {
        m_readOnlyText->setText(
            s == State::Paused
                ? QStringLiteral("The program is paused: the project cannot be edited until it ends.")
                : QStringLiteral("The program is running: the project cannot be edited until it ends."));
    }
    m_readOnlyBar->setVisible(active);
}

void RunActions::revealFigure(pugi::xml_node node)
{
    ProjectSession& session = m_window.session();
    if (!node)
        return;
    // A chart of one function turns to the function of each step (the program's own level is
    // the whole chart); a chart of another part turns to it when the step is elsewhere.
    pugi::xml_node function = node;
    // Climbs to the nearest enclosing function, or the root if none. With a function chart, a step
    // in function F turns the chart to F, and a step in the main program turns it to the root.
    while (function && modeOf(function) != ModeFunction)
        function = function.parent();
    const pugi::xml_node wanted = function ? function : session.root();
    // Following functions, the chart turns whenever the wanted root differs; otherwise only when
    // the step lies outside the shown chart.
    if (m_followFunctions ? wanted != session.chartRoot() : !isInSubtree(node, session.chartRoot()))
        session.setChartRoot(wanted);
    const pugi::xml_node chartRoot = session.chartRoot();
    bool opened = false;
    // Opens each collapsed ancestor inside the chart root so the figure is drawn; ancestors above
    // the chart root are left as they are.
    for (pugi::xml_node p = node.parent(); p && isInSubtree(p, chartRoot); p = p.parent()) {
        if (!isExpanded(p)) {
            session.setExpanded(p, true);
            opened = true;
        }
    }
    // A redraw is requested only if something opened or the figure has no layout yet.
    if (opened || !isLaidOut(node))
        m_window.chartPane().requestChart();
}

void RunActions::showStep()
{
    const RunStep* step = m_controller.shownStep();
    if (!step)
        return;
    const pugi::xml_node node = m_controller.shownNode();
    revealFigure(node);
    ChartView* chart = m_window.chartView();
    chart->updateOverlay();
    // An empty rectangle, a figure not drawn, leaves the scroll position as it is.
    const QRect figure = m_overlay.figureRect(node);
    if (!figure.isEmpty())
        chart->ensureImageRectVisible(figure);
    // The lines generated for the step's node are marked on the Code page.
    m_window.codePage()->setRunLines(m_codeLines.linesOf(step->path));
    // Variables changed by this step are passed along so the dock can tell them apart.
    m_variables->showStack(step->stack, m_controller.changedVariables());
    m_callStack->showStack(step->stack);
}

bool RunActions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_overlay.showsCounts() && !m_controller.counts().empty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Help events give widget pixels and the chart image uses device pixels: at ratio 2 a
        // hover at (50, 30) looks up (100, 60).
        const double ratio = m_window.chartPane().pixelRatio();
        const QPoint imagePos = (QPointF(help->pos()) * ratio).toPoint();
        const pugi::xml_node node = m_window.chartPane().nodeAt(imagePos);
        if (node) {
            const int count = m_controller.countOf(node);
            const QString caption = attrQString(node, "Caption");
            const QString text = count == 0   ? QStringLiteral("\"%1\" did not run").arg(caption)
                                 : count == 1 ? QStringLiteral("\"%1\" ran once").arg(caption)
                                              : QStringLiteral("\"%1\" ran %2 times").arg(caption).arg(count);
            QToolTip::showText(help->globalPos(), text, static_cast<QWidget*>(watched));
            // Returning true keeps the default tooltip from replacing this one.
            return true;
        }
        // Over empty space any count tooltip is hidden and the event goes on to the default
        // handling.
        QToolTip::hideText();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ostrel
