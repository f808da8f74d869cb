#include "ui/RunController.h"

#include "editing/ChangeEvent.h"
#include "editing/ProjectSession.h"
#include "model/NodeTree.h"
#include "run/RunEngine.h"

#include <QHash>

#include <algorithm>

namespace ostrel {

namespace {

// A run at full speed shows its latest step this often (milliseconds): about one screen frame.
constexpr int kFrameInterval = 30;

} // namespace

RunController::RunController(ProjectSession& session, QObject* parent) : QObject(parent), m_session(session)
{
    m_animation.setSingleShot(true);
    connect(&m_animation, &QTimer::timeout, this, &RunController::nextAnimatedStep);
    m_frame.setInterval(kFrameInterval);
    connect(&m_frame, &QTimer::timeout, this, [this] {
        if (!m_unshown)
            return;
        m_unshown = false;
        show(int(m_steps.size()) - 1);
    });
    connect(&m_session, &ProjectSession::changed, this, &RunController::sessionChanged);
}

RunController::~RunController()
{
    // The runner ends its program (and the program's children) as it goes.
    if (m_runner) {
        m_runner->disconnect(this);
        m_runner->stop();
    }
}

bool RunController::languageCanStep(const LanguageItem& language)
{
    // Python runs under Ostrel's tracer and JavaScript in Ostrel's own engine; the other
    // languages are compiled and run as they are.
    return language.unit == GeneratorUnit::XMLPython || language.unit == GeneratorUnit::XMLJavaScript;
}

bool RunController::start(const LanguageItem& language, const TCodeGenOptions& codeOptions, bool stepping,
                          QString& error)
{
    clear();
    m_canStep = languageCanStep(language);
    RunOptions options;
    // Every step is reported, so that the window can count it and look back at it.
    options.traceAll = m_canStep;
    options.stopOnEntry = m_canStep;
    options.breakpoints = breakpointPaths();
    std::unique_ptr<Runner> runner = createRunner(m_session.root(), language, codeOptions, options, error);
    if (!runner)
        return false;
    m_runner = std::move(runner);
    m_canStep = m_runner->canStep();
    connect(m_runner.get(), &Runner::stopped, this, &RunController::onStopped);
    connect(m_runner.get(), &Runner::stepped, this, &RunController::onStepped);
    connect(m_runner.get(), &Runner::output, this, &RunController::output);
    connect(m_runner.get(), &Runner::failed, this, &RunController::onFailed);
    connect(m_runner.get(), &Runner::terminated, this, &RunController::onTerminated);
    m_animating = !stepping;
    setState(State::Running);
    m_runner->start();
    return true;
}

void RunController::clear()
{
    m_animation.stop();
    m_frame.stop();
    if (m_runner) {
        // The runner's end is of no interest any more; destroying it ends the program.
        m_runner->disconnect(this);
        m_runner->stop();
        m_runner.reset();
    }
    const bool hadRun = m_state != State::Idle || !m_steps.empty() || !m_counts.empty();
    m_steps.clear();
    m_dropped = 0;
    m_shown = -1;
    m_pausedAt = -1;
    m_changed.clear();
    m_counts.clear();
    m_animating = false;
    m_unshown = false;
    m_failed = false;
    m_stopping = false;
    m_slowingDown = false;
    setState(State::Idle);
    if (hadRun) {
        emit countsChanged();
        emit cleared();
    }
}

void RunController::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    m_session.setReadOnly(isActive());
    emit stateChanged();
}

void RunController::sessionChanged(const ChangeEvent& event)
{
    switch (event.type) {
    case ChangeEvent::Type::AboutToReset:
        // New, Open and an import replace the document: the run ends with it.
        clear();
        if (!m_breakpoints.empty()) {
            m_breakpoints.clear();
            emit breakpointsChanged();
        }
        break;
    case ChangeEvent::Type::AboutToRemove: {
        const auto gone = [&](pugi::xml_node n) { return isInSubtree(n, event.element); };
        const auto end = std::remove_if(m_breakpoints.begin(), m_breakpoints.end(), gone);
        if (end != m_breakpoints.end()) {
            m_breakpoints.erase(end, m_breakpoints.end());
            emit breakpointsChanged();
        }
        break;
    }
    case ChangeEvent::Type::Inserted:
    case ChangeEvent::Type::Removed:
    case ChangeEvent::Type::Moved:
    case ChangeEvent::Type::AttributeChanged:
        // The recorded steps name nodes by their paths and describe the program as it was: an
        // edit makes them stale. (A running program keeps the document read-only.)
        if (!isActive())
            clear();
        break;
    default:
        break;
    }
}

QList<NodePath> RunController::breakpointPaths() const
{
    QList<NodePath> paths;
    for (pugi::xml_node n : m_breakpoints)
        paths.append(pathFromRoot(n));
    return paths;
}

void RunController::toggleBreakpoint(pugi::xml_node node)
{
    if (!node || node == m_session.root())
        return;
    const auto it = std::find(m_breakpoints.begin(), m_breakpoints.end(), node);
    if (it != m_breakpoints.end())
        m_breakpoints.erase(it);
    else
        m_breakpoints.push_back(node);
    if (m_runner && isActive())
        m_runner->setBreakpoints(breakpointPaths());
    emit breakpointsChanged();
}

bool RunController::hasBreakpoint(pugi::xml_node node) const
{
    return std::find(m_breakpoints.begin(), m_breakpoints.end(), node) != m_breakpoints.end();
}

void RunController::record(const RunStep& step)
{
    ++m_counts[step.path];
    m_steps.push_back(step);
    if (int(m_steps.size()) > m_limit) {
        m_steps.pop_front();
        if (m_dropped++ == 0) {
            emit note(
                QStringLiteral("The run passed %1 steps: only the last %1 are kept to step back through.")
                    .arg(m_limit));
        }
        if (m_shown > 0)
            --m_shown;
        if (m_pausedAt >= 0)
            --m_pausedAt;
    }
}

void RunController::onStepped(const RunStep& step)
{
    record(step);
    // At full speed the window follows the run once a frame, not once a step.
    m_unshown = true;
    if (!m_frame.isActive())
        m_frame.start();
}

void RunController::onStopped(const RunStep& step)
{
    record(step);
    m_unshown = false;
    m_frame.stop();
    // An animated run goes on unless a breakpoint or Pause stopped it; a pause it asked for itself
    // (to slow down from full speed) is a step like any other.
    const bool asked = step.reason == QLatin1String("pause") && m_slowingDown;
    m_slowingDown = false;
    const bool onItsWay = m_animating && step.reason != QLatin1String("breakpoint") &&
                          (step.reason != QLatin1String("pause") || asked);
    if (!onItsWay)
        m_animating = false;
    setState(onItsWay ? State::Running : State::Paused);
    // The values marked are those changed since the step the user saw last.
    const int index = int(m_steps.size()) - 1;
    show(index, m_pausedAt >= 0 && m_pausedAt < index ? m_pausedAt : index - 1);
    m_pausedAt = index;
    if (!onItsWay)
        return;
    if (m_delay > 0)
        m_animation.start(m_delay);
    else
        m_runner->resume();
}

void RunController::nextAnimatedStep()
{
    if (m_animating && m_runner && m_runner->state() == RunState::Paused)
        m_runner->stepInto();
}

void RunController::onFailed(const RunError& error)
{
    m_failed = true;
    QString where;
    if (error.hasNode) {
        const pugi::xml_node node = nodeAtPath(m_session.root(), error.path);
        where = QStringLiteral(" at \"%1\"").arg(QString::fromUtf8(node.attribute("Caption").value()));
    }
    if (error.line > 0)
        where += QStringLiteral(" (line %1)").arg(error.line);
    emit note(QStringLiteral("The program failed%1: %2").arg(where, error.message));
}

void RunController::onTerminated(int status)
{
    m_animation.stop();
    m_frame.stop();
    m_animating = false;
    if (m_unshown) {
        m_unshown = false;
        show(int(m_steps.size()) - 1);
    }
    if (m_stopping)
        emit note(QStringLiteral("The program was stopped."));
    else if (!m_failed)
        emit note(QStringLiteral("The program ended with exit status %1.").arg(status));
    setState(State::Finished);
    emit countsChanged();
}

void RunController::resume()
{
    if (!m_runner || m_state != State::Paused || !m_canStep)
        return;
    goLive();
    m_animating = true;
    setState(State::Running);
    if (m_delay > 0)
        m_runner->stepInto();
    else
        m_runner->resume();
}

int RunController::depthAt(int index) const
{
    return int(m_steps[size_t(index)].stack.size());
}

void RunController::stepInto()
{
    if (m_state != State::Paused && m_state != State::Finished)
        return;
    if (inPast()) {
        show(m_shown + 1);
        return;
    }
    if (m_state == State::Paused) {
        setState(State::Running);
        m_runner->stepInto();
    }
}

void RunController::stepOver()
{
    if (m_state != State::Paused && m_state != State::Finished)
        return;
    if (inPast()) {
        // The recorded steps replay as the program ran them, up to the live step.
        const int depth = depthAt(m_shown);
        int next = m_shown + 1;
        while (next + 1 < int(m_steps.size()) && depthAt(next) > depth)
            ++next;
        show(next);
        return;
    }
    if (m_state == State::Paused) {
        setState(State::Running);
        m_runner->stepOver();
    }
}

void RunController::stepOut()
{
    if (m_state != State::Paused && m_state != State::Finished)
        return;
    if (inPast()) {
        const int depth = depthAt(m_shown);
        int next = m_shown + 1;
        while (next + 1 < int(m_steps.size()) && depthAt(next) >= depth)
            ++next;
        show(next);
        return;
    }
    if (m_state == State::Paused) {
        setState(State::Running);
        m_runner->stepOut();
    }
}

bool RunController::canStepBack() const
{
    return (m_state == State::Paused || m_state == State::Finished) && m_shown > 0;
}

void RunController::stepBack()
{
    if (canStepBack())
        show(m_shown - 1);
}

void RunController::goLive()
{
    if (inPast())
        show(int(m_steps.size()) - 1);
}

void RunController::pause()
{
    if (m_state != State::Running || !m_canStep)
        return;
    if (m_animation.isActive()) {
        // Between two steps of an animated run the program already waits.
        m_animation.stop();
        m_animating = false;
        setState(State::Paused);
        return;
    }
    m_animating = false;
    m_slowingDown = false;
    m_runner->pause();
}

void RunController::stop()
{
    if (!m_runner || !isActive())
        return;
    m_animation.stop();
    m_animating = false;
    m_stopping = true;
    m_runner->stop();
}

void RunController::writeInput(const QByteArray& bytes)
{
    if (m_runner && isActive())
        m_runner->writeInput(bytes);
}

void RunController::setStepDelay(int ms)
{
    const bool wasFullSpeed = m_delay == 0;
    m_delay = std::max(0, ms);
    if (m_animation.isActive()) {
        m_animation.start(m_delay);
    } else if (wasFullSpeed && m_delay > 0 && m_animating && m_runner &&
               m_runner->state() == RunState::Running) {
        // A run at full speed goes step by step from its next step on.
        m_slowingDown = true;
        m_runner->pause();
    }
}

const RunStep* RunController::shownStep() const
{
    return m_shown >= 0 && m_shown < int(m_steps.size()) ? &m_steps[size_t(m_shown)] : nullptr;
}

pugi::xml_node RunController::shownNode() const
{
    const RunStep* step = shownStep();
    return step ? nodeAtPath(m_session.root(), step->path) : pugi::xml_node();
}

QString RunController::variableKey(const RunFrame& frame, const RunVariable& variable)
{
    return QString::number(frame.id) + QLatin1Char('/') + variable.name;
}

void RunController::show(int index)
{
    show(index, index - 1);
}

void RunController::show(int index, int baseline)
{
    if (index < 0 || index >= int(m_steps.size()))
        return;
    m_shown = index;
    // A value is marked when the baseline step left it otherwise (or did not have it), in the same
    // frame; a frame the baseline did not have is new as a whole.
    m_changed.clear();
    if (baseline >= 0 && baseline < index) {
        const RunStep& before = m_steps[size_t(baseline)];
        QHash<qint64, const RunFrame*> frames;
        for (const RunFrame& f : before.stack)
            frames.insert(f.id, &f);
        for (const RunFrame& f : m_steps[size_t(index)].stack) {
            const RunFrame* was = frames.value(f.id);
            for (const RunVariable& v : f.variables) {
                bool same = false;
                if (was) {
                    for (const RunVariable& w : was->variables) {
                        if (w.name == v.name) {
                            same = w.value == v.value && w.type == v.type;
                            break;
                        }
                    }
                }
                if (!same)
                    m_changed.insert(variableKey(f, v));
            }
        }
    }
    emit stepShown();
}

int RunController::countOf(pugi::xml_node node) const
{
    if (m_counts.empty() || !node)
        return 0;
    const auto it = m_counts.find(pathFromRoot(node));
    return it == m_counts.end() ? 0 : it->second;
}

int RunController::highestCount() const
{
    int most = 0;
    for (const auto& [path, count] : m_counts)
        most = std::max(most, count);
    return most;
}

} // namespace ostrel
