#include "ui/LiveCode.h"

#include "codegen/CodeGenerator.h"
#include "codegen/LineMap.h"
#include "editing/ChangeEvent.h"
#include "editing/ProjectSession.h"
#include "editing/StatementMerge.h"
#include "import/ImportSource.h"
#include "model/NodeTree.h"
#include "settings/TVornConfig.h"
#include "ui/CodePage.h"
#include "ui/SourceExport.h"
#include "ui/WindowPrompts.h"

#include <QElapsedTimer>
#include <QEvent>

#include <QFileInfo>
#include <QRegularExpression>
#include <ctime>

namespace ostrel {

namespace {

// A generation that costs more than a quarter of a frame is held back while changes keep coming.
constexpr std::chrono::milliseconds kSlowGeneration(4);
constexpr std::chrono::milliseconds kTypingPause(250);

// The processor time of this thread, which other programs on a busy machine do not inflate; the
// time since start where there is no such clock.
double threadCpuMilliseconds()
{
#ifdef CLOCK_THREAD_CPUTIME_ID
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
#else
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return double(clock.nsecsElapsed()) * 1e-6;
#endif
}

TCodeGenOptions codeOptions(const TVornConfig& settings)
{
    TCodeGenOptions options;
    options.AddCaption = settings.AddCaption;
    options.AddComment = settings.AddComment;
    options.Indent = settings.Indent;
    return options;
}

} // namespace

LiveCode::LiveCode(ProjectSession& session, CodePage& page, const TVornConfig& settings,
                   std::function<WindowPrompts&()> prompts, QWidget* parent)
    : QObject(parent), m_session(session), m_page(page), m_settings(settings), m_prompts(std::move(prompts)),
      m_parent(parent), m_language(&languageItems()[DefaultLanguageIndex])
{
    // One generation after a batch of changes: typing in the inspector or an edit of many steps
    // costs one, when the events are through.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LiveCode::regenerateIfStale);
    connect(&m_session, &ProjectSession::changed, this, &LiveCode::sessionChanged);
    connect(&m_page, &CodePage::lineChosen, this, &LiveCode::lineChosen);
    connect(&m_page, &CodePage::applyRequested, this, [this] {
        // A reading error is on the page already.
        apply();
    });
    connect(&m_page, &CodePage::editedChanged, this, [this](bool edited) {
        // Discarded edits: what changed meanwhile comes in now.
        if (!edited && m_stale)
            schedule();
    });
    m_page.installEventFilter(this);
    m_page.setLanguage(*m_language);
}

void LiveCode::setLanguage(const LanguageItem& language)
{
    if (m_language == &language)
        return;
    m_language = &language;
    m_page.setLanguage(language);
    schedule();
}

void LiveCode::sessionChanged(const ChangeEvent& event)
{
    using Type = ChangeEvent::Type;
    switch (event.type) {
    case Type::Inserted:
    case Type::Removed:
    case Type::Moved:
    case Type::AttributeChanged:
        schedule();
        break;
    case Type::Reset:
        // Edits of the code belong to the document that is gone (the window asked before).
        m_page.discardEdits();
        schedule();
        break;
    case Type::CurrentChanged:
        // An edit shows its selection once it is done (SelectionRestored).
        if (!m_session.isEditing())
            highlightCurrent(!m_choosing);
        break;
    case Type::SelectionRestored:
        highlightCurrent(true);
        break;
    default:
        break;
    }
}

void LiveCode::schedule()
{
    m_stale = true;
    // A page out of view catches up when it is shown; an edited one when its edits are done.
    if (!m_page.isVisible() || m_page.isEdited())
        return;
    // Code that takes a good part of a frame to generate waits until the typing pauses, so that
    // every keystroke is not followed by a generation of the whole program.
    m_timer.start(m_lastCost > kSlowGeneration ? kTypingPause : std::chrono::milliseconds(0));
}

bool LiveCode::eventFilter(QObject* watched, QEvent* event)
{
    // Generated before it paints, so that it never shows old code.
    if (watched == &m_page && event->type() == QEvent::Show)
        regenerateIfStale();
    return QObject::eventFilter(watched, event);
}

void LiveCode::regenerateIfStale()
{
    m_timer.stop();
    if (m_stale && !m_page.isEdited())
        regenerate();
}

Result LiveCode::generateText(const LanguageItem& language, std::string& out) const
{
    return GenerateCode(m_session.root(), language.unit, codeOptions(m_settings), out);
}

Result LiveCode::regenerate()
{
    m_timer.stop();
    const double started = threadCpuMilliseconds();
    std::string code;
    LineMap lineMap;
    const Result r =
        GenerateCode(m_session.root(), m_language->unit, codeOptions(m_settings), code, &lineMap);
    if (!r) {
        // The page says why rather than showing code of an earlier state.
        code = "/* " + r.error().toStdString() + " */";
        lineMap.clear();
    }
    m_page.showCode(code, std::move(lineMap));
    m_stale = false;
    highlightCurrent(m_scrollPending);
    m_lastCost = std::chrono::milliseconds(qint64(threadCpuMilliseconds() - started));
    emit regenerated();
    return r;
}

bool LiveCode::isCurrent() const
{
    return !m_stale && !m_page.isEdited();
}

void LiveCode::highlightCurrent(bool scroll)
{
    if (m_stale || m_page.isEdited()) {
        // The lines come with the next generation, and into view then if they should now.
        m_scrollPending = m_scrollPending || scroll;
        return;
    }
    m_scrollPending = false;
    const pugi::xml_node current = m_session.currentNode();
    m_page.highlightNode(current ? std::optional(pathFromRoot(current)) : std::nullopt, scroll);
}

void LiveCode::lineChosen(int line)
{
    if (!isCurrent())
        return;
    const std::vector<int>* path = m_page.lineMap().nodeAt(line);
    if (!path)
        return;
    const pugi::xml_node element = m_session.elementAt(*path);
    if (!element)
        return;
    m_choosing = true;
    m_session.setCurrentNode(element);
    m_choosing = false;
}

QString LiveCode::sourceName() const
{
    const QString file = m_session.document().fileName();
    const QString base = file.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(file).completeBaseName();
    return QStringLiteral("%1.%2").arg(base, sourceFileSuffix(QString::fromLatin1(m_language->text)));
}

Result LiveCode::apply()
{
    if (!m_page.isEdited())
        return Result::success();
    if (!canImportLanguage(*m_language))
        return Result::failure(QStringLiteral("Code in %1 cannot be read back into the tree.")
                                   .arg(QString::fromLatin1(m_language->text)));
    const QString baseName = QFileInfo(sourceName()).completeBaseName();
    pugi::xml_document edited;
    if (Result r = importSource(m_page.text(), *m_language, baseName, edited); !r) {
        const QString message = QStringLiteral("%1:%2").arg(sourceName(), r.error());
        static const QRegularExpression place(QStringLiteral("^(\\d+):(\\d+):"));
        const QRegularExpressionMatch at = place.match(r.error());
        m_page.showEditError(at.hasMatch() ? at.captured(1).toInt() : 1,
                             at.hasMatch() ? at.captured(2).toInt() : 1, message);
        return Result::failure(message);
    }
    // What the reader makes of the code as generated tells which differences are the user's.
    pugi::xml_document baseline;
    if (!importSource(QString::fromStdString(m_page.generatedCode()), *m_language, baseName, baseline))
        baseline.reset();
    std::vector<std::string> shown{"Source"};
    if (m_settings.AddCaption)
        shown.emplace_back("Caption");
    if (m_settings.AddComment)
        shown.emplace_back("Comment");
    applyEditedStatements(m_session, baseline.document_element(), edited.document_element(), shown);
    // The page shows the tree's code again, as generated from what was applied.
    regenerate();
    return Result::success();
}

QString LiveCode::leaveEditsQuestion()
{
    return QStringLiteral("The code on the Code page has been edited. Apply the edits to the tree first?");
}

bool LiveCode::confirmLeaveEdits()
{
    if (!m_page.isEdited())
        return true;
    switch (m_prompts().askYesNoCancel(m_parent, leaveEditsQuestion())) {
    case WindowPrompts::Answer::Yes:
        return apply().ok();
    case WindowPrompts::Answer::No:
        m_page.discardEdits();
        return true;
    case WindowPrompts::Answer::Cancel:
        break;
    }
    return false;
}

} // namespace ostrel
