#include "run/JavaScriptRunner.h"

#include "model/TextLines.h"

#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <poll.h>
#include <unistd.h>

namespace ostrel {

namespace {

// The runtime of the step calls. Each node's call runs only while `__ostrelOn` holds: a trace,
// a breakpoint or a step command turns it on. It is a variable of the function around the whole
// program, set by the runtime through `bind`, so a free run pays one cheap test a node. The first
// node of a loop or function body also counts down `__ostrelCount`, a variable of its function,
// and every 10,000 rounds asks the host for news, so that a pause reaches a busy loop. `want(i)`
// says what to do at node i: 0 nothing, 1 report a traced step, 2 pause after a step command,
// 3 pause at a breakpoint, 4 pause on request. `want` also keeps, for each depth of the stack, the
// last node asked about there and a function that reads its names, so that a pause can show the
// variables of the frames that called the current one as they stand. `stop(i)` hands the step, with
// the values of the names of each frame, innermost first, to the host.
const char kRuntime[] = R"JS(
var __ostrel = (function (host, nodeNames, trace, breakpointList, startMode) {
    var mode = startMode, base = 0, bp = {}, hasBreakpoints = false, kind = 0;
    var on = false, setOn = function () {};
    var seen = [], current = null;
    function update() { on = trace || mode !== 0 || hasBreakpoints; setOn(on); }
    function setBreakpoints(list) {
        bp = {};
        for (var k = 0; k < list.length; ++k)
            bp[list[k]] = true;
        hasBreakpoints = list.length > 0;
        update();
    }
    setBreakpoints(breakpointList);
    function depth() { return new Error().stack.split('\n').length; }
    function text(v) {
        if (typeof v === 'string' || (v !== null && typeof v === 'object')) {
            try { var s = JSON.stringify(v); if (s !== undefined) return s; } catch (e) {}
        }
        return String(v);
    }
    function type(v) { return v === null ? 'null' : Array.isArray(v) ? 'array' : typeof v; }
    function news() {
        var m = host.poll();
        if (m >= 0) { mode = m; base = depth() - 1; }
        if (host.breakpointsChanged()) setBreakpoints(host.breakpoints());
        update();
        return on;
    }
    return {
        bind: function (setter) { setOn = setter; setOn(on); },
        news: news,
        want: function (i, values) {
            var d = depth();
            seen.length = d + 1;
            seen[d] = current = [i, values];
            kind = 0;
            if (bp[i] === true) kind = 3;
            else if (mode === 1) kind = 2;
            else if (mode === 4) kind = 4;
            else if (mode === 2 && depth() <= base) kind = 2;
            else if (mode === 3 && depth() < base) kind = 2;
            else if (trace) kind = 1;
            return kind !== 0;
        },
        stop: function (i) {
            // The current frame first, then the frames below it that a node was asked about.
            var frames = [], entries = [current];
            for (var d = seen.length - 2; d >= 0; --d)
                if (seen[d] !== undefined) entries.push(seen[d]);
            for (var e = 0; e < entries.length; ++e) {
                var node = entries[e][0], names = nodeNames[node] || [], values = [], vars = [];
                try { values = entries[e][1](); } catch (x) {}
                for (var k = 0; k < names.length && k < values.length; ++k) {
                    var v = values[k];
                    if (v === undefined || typeof v === 'function') continue;
                    vars.push([names[k], text(v), type(v)]);
                }
                frames.push([node, vars]);
            }
            var m = host.stop(i, kind, frames, new Error().stack);
            if (m >= 0) { mode = m; base = depth(); }
            if (host.breakpointsChanged()) setBreakpoints(host.breakpoints());
            update();
        },
        text: text
    };
})(__ostrelHost, __ostrelNames, __ostrelTrace, __ostrelBreakpoints, __ostrelStartMode);
var console = {
    log: function () {
        var parts = [];
        for (var k = 0; k < arguments.length; ++k)
            parts.push(typeof arguments[k] === 'string' ? arguments[k] : __ostrel.text(arguments[k]));
        __ostrelHost.print(parts.join(' ') + '\n', false);
    }
};
console.info = console.log;
console.warn = function () { console.log.apply(null, arguments); };
console.error = function () {
    var parts = [];
    for (var k = 0; k < arguments.length; ++k) parts.push(String(arguments[k]));
    __ostrelHost.print(parts.join(' ') + '\n', true);
};
var document = {
    write: function () { __ostrelHost.print(Array.prototype.join.call(arguments, ''), false); },
    writeln: function () { __ostrelHost.print(Array.prototype.join.call(arguments, '') + '\n', false); }
};
function alert(message) { __ostrelHost.print(String(message) + '\n', false); }
function prompt(message) {
    if (message !== undefined) __ostrelHost.print(String(message), false);
    return __ostrelHost.readLine();
}
function readline() { return __ostrelHost.readLine(); }
)JS";

const QString kProgramName = QStringLiteral("program.js");

enum Mode
{
    ModeRun = 0,
    ModeInto = 1,
    ModeOver = 2,
    ModeOut = 3,
    ModePause = 4
};

// The frames of an Error's stack that belong to the program, innermost first: "name@file:line".
QList<RunFrame> programFrames(const QString& stack)
{
    static const QRegularExpression frameLine(QStringLiteral(R"(^(.*)@(.*):(\d+)(?::\d+)?$)"));
    QList<RunFrame> frames;
    for (const QString& l : stack.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = frameLine.match(l.trimmed());
        if (!m.hasMatch() || !m.captured(2).endsWith(kProgramName))
            continue;
        RunFrame f;
        f.function = m.captured(1);
        // The function around the program is its main level; the script's own level, which only
        // calls it, is no frame of the program.
        if (f.function == QLatin1String("%entry") || f.function == QLatin1String("global code"))
            continue;
        if (f.function.isEmpty())
            f.function = QStringLiteral("<main>");
        f.line = m.captured(3).toInt();
        frames << f;
    }
    return frames;
}

} // namespace

// The object the runtime calls, living on the worker thread.
class JavaScriptHost : public QObject
{
    Q_OBJECT

public:
    explicit JavaScriptHost(JavaScriptRunner* runner) : m_runner(runner) {}

    Q_INVOKABLE int poll() { return m_runner->m_poll.exchange(-1); }
    Q_INVOKABLE bool breakpointsChanged() { return m_runner->m_breakpointsChanged.load(); }
    Q_INVOKABLE QJSValue breakpoints()
    {
        m_runner->m_breakpointsChanged = false;
        QList<NodePath> paths;
        {
            QMutexLocker lock(&m_runner->m_mutex);
            paths = m_runner->m_breakpoints;
        }
        return indexesOf(paths);
    }

    QJSValue indexesOf(const QList<NodePath>& paths)
    {
        QJSValue list = m_engine->newArray();
        quint32 n = 0;
        const auto& nodes = m_runner->m_lineMap.nodes();
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (paths.contains(nodes[i]))
                list.setProperty(n++, int(i));
        }
        return list;
    }

    Q_INVOKABLE int stop(int node, int kind, const QJSValue& frames, const QString& stack)
    {
        RunStep step;
        const auto& nodes = m_runner->m_lineMap.nodes();
        if (node >= 0 && size_t(node) < nodes.size()) {
            step.path = nodes[size_t(node)];
            step.line = m_runner->m_plan.stepLines[size_t(node)];
        }
        step.stack = programFrames(stack);
        for (qsizetype i = 0; i < step.stack.size(); ++i) {
            RunFrame& f = step.stack[i];
            f.id = step.stack.size() - i; // the depth: the same for the frame as long as it lives
            if (const NodePath* p = m_runner->m_lineMap.nodeAt(f.line)) {
                f.path = *p;
                f.hasNode = true;
            }
        }
        // The first entry holds the current frame's variables; the others, innermost first, those
        // of calling frames, each given to the frame that stands at its node (an entry of a frame
        // that has since returned stands nowhere and is left out).
        const int entries = frames.property(QStringLiteral("length")).toInt();
        qsizetype nextFrame = 0;
        for (int e = 0; e < entries && nextFrame < step.stack.size(); ++e) {
            const QJSValue entry = frames.property(quint32(e));
            const int entryNode = entry.property(0).toInt();
            qsizetype target = nextFrame;
            if (e > 0) {
                while (target < step.stack.size() &&
                       !(step.stack[target].hasNode && entryNode >= 0 && size_t(entryNode) < nodes.size() &&
                         step.stack[target].path == nodes[size_t(entryNode)]))
                    ++target;
                if (target == step.stack.size())
                    continue;
            }
            const QJSValue vars = entry.property(1);
            const int count = vars.property(QStringLiteral("length")).toInt();
            for (int i = 0; i < count; ++i) {
                const QJSValue v = vars.property(quint32(i));
                step.stack[target].variables.append(
                    {v.property(0).toString(), v.property(1).toString(), v.property(2).toString()});
            }
            nextFrame = target + 1;
        }
        static const char* const reasons[] = {"", "", "step", "breakpoint", "pause"};
        step.reason = QLatin1String(reasons[qBound(0, kind, 4)]);
        JavaScriptRunner* r = m_runner;
        if (kind == 1) {
            QMetaObject::invokeMethod(
                r, [r, step] { r->reportStep(step); }, Qt::QueuedConnection);
            return -1;
        }
        QMutexLocker lock(&r->m_mutex);
        r->m_command = -1;
        QMetaObject::invokeMethod(
            r, [r, step] { r->reportStopped(step); }, Qt::QueuedConnection);
        while (r->m_command < 0 && !r->m_stopRequested)
            r->m_wake.wait(&r->m_mutex);
        return r->m_stopRequested ? -1 : r->m_command;
    }

    Q_INVOKABLE void print(const QString& text, bool isError)
    {
        JavaScriptRunner* r = m_runner;
        const QByteArray bytes = text.toUtf8();
        QMetaObject::invokeMethod(
            r, [r, bytes, isError] { r->reportOutput(bytes, isError); }, Qt::QueuedConnection);
    }

    // The next line of input without its line break; null at the end of the input or on Stop.
    Q_INVOKABLE QJSValue readLine()
    {
        JavaScriptRunner* r = m_runner;
        QMutexLocker lock(&r->m_mutex);
        for (;;) {
            if (r->m_stopRequested)
                return QJSValue(QJSValue::NullValue);
            const qsizetype end = r->m_input.indexOf('\n');
            if (end >= 0 || (r->m_inputClosed && !r->m_input.isEmpty())) {
                QByteArray line = end >= 0 ? r->m_input.left(end) : r->m_input;
                r->m_input.remove(0, end >= 0 ? end + 1 : r->m_input.size());
                if (line.endsWith('\r'))
                    line.chop(1);
                return QJSValue(QString::fromUtf8(line));
            }
            if (r->m_inputClosed)
                return QJSValue(QJSValue::NullValue);
            if (r->options().forwardInput) {
                // Ostrel's own standard input, read in small waits so that Stop is seen.
                lock.unlock();
                struct pollfd p = {0, POLLIN, 0};
                QByteArray chunk;
                if (::poll(&p, 1, 50) > 0) {
                    char buffer[4096];
                    const ssize_t n = ::read(0, buffer, sizeof buffer);
                    chunk = n > 0 ? QByteArray(buffer, n) : QByteArray();
                    lock.relock();
                    if (n <= 0)
                        r->m_inputClosed = true;
                    r->m_input += chunk;
                } else {
                    lock.relock();
                }
                continue;
            }
            r->m_wake.wait(&r->m_mutex);
        }
    }

    void setEngine(QJSEngine* engine) { m_engine = engine; }

private:
    JavaScriptRunner* m_runner;
    QJSEngine* m_engine = nullptr;
};

JavaScriptRunner::JavaScriptRunner(std::string code, LineMap lineMap, JavaScriptPlan plan, RunOptions options,
                                   QObject* parent)
    : Runner(std::move(options), parent), m_code(std::move(code)), m_lineMap(std::move(lineMap)),
      m_plan(std::move(plan))
{
}

JavaScriptRunner::~JavaScriptRunner()
{
    if (m_thread) {
        {
            QMutexLocker lock(&m_mutex);
            m_stopRequested = true;
            if (m_engine)
                m_engine->setInterrupted(true);
            m_wake.wakeAll();
        }
        m_thread->wait();
        delete m_thread;
    }
}

QString JavaScriptRunner::instrumented(const std::string& code, const JavaScriptPlan& plan)
{
    // The lines of the generated text, joined with LF so that the engine counts them alike.
    std::vector<std::string> lines;
    for (std::string_view line : textLines(code))
        lines.emplace_back(line);
    // The script element around the code is for a web page, not for the engine.
    for (std::string& l : lines) {
        if (l.rfind("<script", 0) == 0 || l == "</script>")
            l.clear();
    }
    // Each call goes in front of its line, so that the line numbers stay those of the map.
    for (size_t node = 0; node < plan.stepLines.size(); ++node) {
        const int line = plan.stepLines[node];
        if (line < 1 || size_t(line) > lines.size())
            continue;
        const std::string n = std::to_string(node);
        std::string values;
        for (const QString& name : plan.names[node]) {
            const std::string v = name.toStdString();
            values += (values.empty() ? "" : ", ") + std::string("typeof ") + v +
                      " === 'undefined' ? void 0 : " + v;
        }
        // The count starts undefined, which asks for news at once.
        const char* test =
            plan.checksPause[node]
                ? "var __ostrelCount; if ((__ostrelOn || !(--__ostrelCount > 0) && (__ostrelCount = 10000, "
                  "__ostrel.news()))"
                : "if (__ostrelOn";
        lines[size_t(line - 1)].insert(0, std::string(test) + " && __ostrel.want(" + n +
                                              ", function () { return [" + values + "]; })) __ostrel.stop(" +
                                              n + "); ");
    }
    // The program runs inside a function, which holds the step switch where a test of it is
    // cheap; it opens on the script element's line, so that the lines keep their numbers.
    const std::string head =
        "(function () { var __ostrelOn = false; __ostrel.bind(function (on) { __ostrelOn = on; }); ";
    if (lines.front().empty())
        lines.front() = head;
    else
        lines.front().insert(0, head);
    lines.emplace_back("})();");
    std::string out;
    for (const std::string& l : lines) {
        out += l;
        out += '\n';
    }
    return QString::fromStdString(out);
}

QString JavaScriptRunner::scriptText(const std::string& code)
{
    QString text = QString::fromStdString(code);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines) {
        if (l.startsWith(QLatin1String("<script")) || l == QLatin1String("</script>"))
            l.clear();
    }
    return lines.join(QLatin1Char('\n'));
}

void JavaScriptRunner::doStart()
{
    if (!options().inputFile.isEmpty()) {
        QFile f(options().inputFile);
        if (!f.open(QIODevice::ReadOnly)) {
            reportError(
                runErrorText(QStringLiteral("Cannot read %1: %2").arg(f.fileName(), f.errorString())));
            reportFinished(1);
            return;
        }
        m_input = f.readAll();
        m_inputClosed = true;
    }
    m_breakpoints = options().breakpoints;
    m_thread = QThread::create([this] { work(); });
    // The engine's own stack for deep recursion.
    m_thread->setStackSize(64 * 1024 * 1024);
    m_thread->start();
}

void JavaScriptRunner::work()
{
    JavaScriptHost host(this);
    QJSEngine engine;
    host.setEngine(&engine);
    {
        QMutexLocker lock(&m_mutex);
        m_engine = &engine;
        if (m_stopRequested)
            engine.setInterrupted(true);
    }
    const QString program = instrumented(m_code, m_plan);
    QJSValue global = engine.globalObject();
    QJSEngine::setObjectOwnership(&host, QJSEngine::CppOwnership);
    global.setProperty(QStringLiteral("__ostrelHost"), engine.newQObject(&host));
    QJSValue names = engine.newArray();
    for (size_t k = 0; k < m_plan.names.size(); ++k)
        names.setProperty(quint32(k), engine.toScriptValue(m_plan.names[k]));
    global.setProperty(QStringLiteral("__ostrelNames"), names);
    global.setProperty(QStringLiteral("__ostrelTrace"), options().traceAll);
    global.setProperty(QStringLiteral("__ostrelBreakpoints"), host.indexesOf(m_breakpoints));
    global.setProperty(QStringLiteral("__ostrelStartMode"), options().stopOnEntry ? ModeInto : ModeRun);
    engine.evaluate(QString::fromLatin1(kRuntime), QStringLiteral("ostrel-run.js"));
    const QJSValue result = engine.evaluate(program, kProgramName, 1);

    RunError error;
    bool failed = false;
    bool stopped;
    {
        QMutexLocker lock(&m_mutex);
        m_engine = nullptr;
        stopped = m_stopRequested;
    }
    if (!stopped && result.isError()) {
        failed = true;
        error.message = result.toString();
        error.line = result.property(QStringLiteral("lineNumber")).toInt();
        if (const NodePath* p = m_lineMap.nodeAt(error.line)) {
            error.path = *p;
            error.hasNode = true;
        }
    }
    QMetaObject::invokeMethod(
        this,
        [this, failed, stopped, error] {
            m_thread->wait();
            if (failed)
                reportError(error);
            reportFinished(failed || stopped ? 1 : 0);
        },
        Qt::QueuedConnection);
}

void JavaScriptRunner::doCommand(Command command)
{
    static const int modes[] = {ModeRun, ModeInto, ModeOver, ModeOut};
    QMutexLocker lock(&m_mutex);
    m_command = modes[int(command)];
    m_wake.wakeAll();
}

void JavaScriptRunner::doPause()
{
    m_poll = ModePause;
}

void JavaScriptRunner::doStop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopRequested = true;
        if (m_engine)
            m_engine->setInterrupted(true);
        m_wake.wakeAll();
    }
    if (!m_thread || m_thread->isFinished())
        reportFinished(1);
}

void JavaScriptRunner::doBreakpoints()
{
    QMutexLocker lock(&m_mutex);
    m_breakpoints = options().breakpoints;
    m_breakpointsChanged = true;
}

void JavaScriptRunner::writeInput(const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    m_input += bytes;
    m_wake.wakeAll();
}

void JavaScriptRunner::closeInput()
{
    QMutexLocker lock(&m_mutex);
    m_inputClosed = true;
    m_wake.wakeAll();
}

} // namespace ostrel

#include "JavaScriptRunner.moc"
