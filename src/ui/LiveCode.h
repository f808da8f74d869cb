#pragma once

#include "codegen/Languages.h"
#include "model/Result.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>

class QWidget;

namespace ostrel {

class CodePage;
class ProjectSession;
class WindowPrompts;
struct ChangeEvent;
struct TVornConfig;

// Keeps the Code page the code of the session's document: every change, a new or opened
// document and a change of language or code options generate it anew, once per batch of changes
// (a timer of no delay collects them; for a program whose code takes a good part of a frame to
// generate, the timer waits for a pause in the changes) and only while the page is in view (it
// catches up when it is shown). The page's lines and the tree's nodes are linked both ways: the current
// node's lines are marked, and a line the user puts the caret on makes its node current. Code edited on the
// page is held back from regeneration until it is applied to the tree (one undo step) or thrown
// away.
class LiveCode : public QObject
{
    Q_OBJECT
public:
    LiveCode(ProjectSession& session, CodePage& page, const TVornConfig& settings,
             std::function<WindowPrompts&()> prompts, QWidget* parent);

    // The language of the page's code. The page follows it with its highlighting and new code.
    void setLanguage(const LanguageItem& language);
    const LanguageItem& language() const { return *m_language; }
    // The code options may have changed.
    void settingsChanged() { schedule(); }

    // Generates the page's code now (the Generate command); edits on the page are replaced.
    Result regenerate();
    // The code of the document in `language`, as Generate would show it, without touching the page.
    Result generateText(const LanguageItem& language, std::string& out) const;
    // Whether the page shows the document's current code: not waiting for a new generation, and
    // not edited.
    bool isCurrent() const;

    // Reads the page's edited code into the tree as one undo step. A reading error is marked on
    // its line of the page ("FILE:LINE:COLUMN: message") and changes nothing; the result carries
    // the same message.
    Result apply();
    // Before the page's edits would be lost (another document, another language, Generate): asks
    // whether to apply them. Yes applies them (false when that fails), No throws them away, Cancel
    // gives false. True at once when nothing is edited.
    bool confirmLeaveEdits();
    // The question it asks.
    static QString leaveEditsQuestion();
    // The name the code goes by in messages: the project's with the language's extension.
    QString sourceName() const;

signals:
    // The page shows a new generation.
    void regenerated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sessionChanged(const ChangeEvent& event);
    void schedule();
    void regenerateIfStale();
    void highlightCurrent(bool scroll);
    void lineChosen(int line);

    ProjectSession& m_session;
    CodePage& m_page;
    const TVornConfig& m_settings;
    std::function<WindowPrompts&()> m_prompts;
    QWidget* m_parent;
    const LanguageItem* m_language;
    QTimer m_timer;
    // The document changed since the page's code was generated.
    bool m_stale = true;
    // The page itself is making a node current: its lines are in view already.
    bool m_choosing = false;
    // The current node's lines are to be brought into view once the page shows the new code.
    bool m_scrollPending = false;
    // What the last generation took: a slow one waits for a pause in the changes.
    std::chrono::milliseconds m_lastCost{0};
};

} // namespace ostrel
