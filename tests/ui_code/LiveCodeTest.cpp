// The Code page in the window: it is always the code of the document in the chosen language (as
// `ostrel generate` writes it), the export writes that code whatever the page shows, lines and
// nodes select each other, and edited code goes back into the tree as one undo step.
#include "ui/LiveCode.h"
#include "../common/CliTestSupport.h"
#include "codegen/CodeGenerator.h"
#include "editing/EditCommand.h"
#include "editing/ProjectSession.h"
#include "editing/TreeEditing.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"
#include "ui/CodePage.h"
#include "ui/DocumentActions.h"
#include "ui/NodeInspector.h"
#include "ui/NodeTreeView.h"
#include "ui/TMainForm.h"
#include "ui/TreePane.h"
#include "ui/WindowPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <deque>
#include <functional>
#include <memory>
#include <random>

namespace ostrel {
namespace {

using test::examplePath;
using test::readFile;
using test::runOstrel;

// Drives the main window with the code page in view and checks that the page always shows the
// document's code. That code is taken either from the ostrel command line, run on a saved copy of
// the document with the same settings file, or from GenerateCode run on the session root. Prompts
// stands in for the window's dialogs: it answers questions from a queue, returns queued save names
// and records every question and error, so a test can steer the dialogs and then inspect them. The
// fixture writes an empty settings file, opens copies of examples and offers helpers that scroll,
// click, retype and find lines in the Scintilla editor. The tests cover changes of every kind,
// random edit runs, catching up while hidden, export, selection between lines and nodes, applying
// edits as one undo step, unreadable code and the question asked before edits are dropped.
class Prompts : public WindowPrompts
{
public:
    // Answers are used front first, one per question.
    std::deque<Answer> answers;
    // Names given in turn to save dialogs; an empty queue gives an empty name.
    std::deque<QString> saveNames;
    // Every question in the order asked, including those that come through askYesNo, so tests can
    // check them by index.
    QStringList questions;
    QStringList errors;

    Answer askYesNoCancel(QWidget*, const QString& text) override
    {
        questions << text;
        // An unscripted question gets Cancel.
        if (answers.empty())
            return Answer::Cancel;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    bool askYesNo(QWidget* parent, const QString& text) override
    {
        // Takes from the same queue and records the question too; only Yes counts as true, so No
        // and Cancel both give false.
        return askYesNoCancel(parent, text) == Answer::Yes;
    }
    // Returns the path set with willOpen on every call until it is changed.
    QString openFileName(QWidget*, const QString&) override { return m_open; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        if (saveNames.empty())
            return QString();
        const QString name = saveNames.front();
        saveNames.pop_front();
        return name;
    }
    void information(QWidget*, const QString&) override {}
    void error(QWidget*, const QString& text) override { errors << text; }
    // Always returns an empty string.
    QString chooseItem(QWidget*, const QString&, const QString&, const QStringList&) override { return {}; }
    void willOpen(const QString& path) { m_open = path; }

private:
    QString m_open;
};

void settle()
{
    // Several passes, because handlers run in one pass may post further events, such as a
    // regeneration, for the next.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

class LiveCodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window and the command line read the same (default) settings.
        test::writeFile(dir, QStringLiteral("Options.ini"), "[Main]\n");
        // The window reads the settings file written just above, which cliCode also hands to the
        // command line.
        window = std::make_unique<TMainForm>(dir.filePath(QStringLiteral("Options.ini")));
        auto scripted = std::make_unique<Prompts>();
        // The window owns the prompts after the move; this raw pointer stays valid while the
        // window lives.
        prompts = scripted.get();
        window->setPrompts(std::move(scripted));
        // A fixed size, so the number of lines on screen and the click positions are the same on
        // every run.
        window->resize(1040, 754);
        window->show();
        // The window must be exposed before mouse clicks and on-screen line counts mean anything.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Index 1 is the code page, as the out-of-view test relies on.
        window->pages()->setCurrentIndex(1);
        settle();
    }
    void TearDown() override
    {
        // Marking the document and undo stack clean keeps the close from asking to save.
        window->document().setModified(false);
        window->session().undoStack().setClean();
        // Nothing may ask on the way out.
        prompts->answers.assign(4, WindowPrompts::Answer::No);
        window->close();
    }

    // Opens a copy of an example, so that nothing here can touch the examples.
    void open(const QString& path)
    {
        const QString copy = dir.filePath(QFileInfo(path).fileName());
        // QFile::copy does not overwrite an existing file, so a copy from an earlier open is
        // removed first.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        const Result r = window->documentActions().openFile(copy);
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        settle();
    }

    CodePage& page() const { return *window->codePage(); }
    // The page's full text, for byte comparison with generated code.
    std::string shown() const { return page().text().toStdString(); }
    bool shows(const char* text) const { return shown().find(text) != std::string::npos; }
    ProjectSession& session() const { return window->session(); }

    // What the command line generates from the document as it stands, saved to a file.
    std::string cliCode()
    {
        // A new numbered file on each call, so earlier saves are never reused.
        const QString path = dir.filePath(QStringLiteral("saved-%1.xml").arg(++saves));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(window->document().toText());
        file.close();
        // The same language and settings file the window uses; the code is read from the command's
        // standard output.
        const test::CliResult r =
            runOstrel({QStringLiteral("generate"), path, QStringLiteral("--language"), window->languageText(),
                       QStringLiteral("--settings"), dir.filePath(QStringLiteral("Options.ini"))});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return r.out.toStdString();
    }

    // The code of the document in the window's language, generated here.
    std::string ownCode() const
    {
        std::string code;
        const LanguageItem* language = findLanguageByText(window->languageText());
        // Default options, so this matches the page only while the code options keep their
        // defaults.
        EXPECT_TRUE(GenerateCode(session().root(), language->unit, TCodeGenOptions(), code).ok());
        return code;
    }

    // A mouse click at the start of `line` (from 1), scrolled into view first. Returns the first
    // line in view before the click.
    int clickLine(int line)
    {
        QsciScintilla* e = page().editor();
        e->setFirstVisibleLine(std::max(0, line - 3));
        settle();
        // Read back after scrolling, since Scintilla may clamp the requested line.
        const int firstVisible = e->firstVisibleLine();
        const long pos = long(
            e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line - 1)));
        // One pixel right of the line's start, so the click lands inside the text and not in the
        // margin.
        const int x = int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)) + 1;
        // Halfway down the line's height, so the click cannot fall on a neighbouring line.
        const int y =
            int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)) +
            int(e->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, static_cast<unsigned long>(line - 1))) /
                2;
        QTest::mouseClick(e->viewport(), Qt::LeftButton, {}, QPoint(x, y));
        settle();
        return firstVisible;
    }

    // Types `text` over the whole of `line` (from 1, without its line break).
    void retypeLine(int line, const QString& text)
    {
        QsciScintilla* e = page().editor();
        // Selects from column 0 to the end of the text, without the line break: for "  x :=
        // 1;\r\n" that is columns 0 to 9.
        e->setSelection(line - 1, 0, line - 1,
                        e->text(line - 1).remove(QRegularExpression(QStringLiteral("[\r\n]+$"))).size());
        // Focus first, so the key clicks reach the editor and count as typing on the page.
        e->setFocus();
        e->removeSelectedText();
        QTest::keyClicks(e, text);
        settle();
    }

    // The first line (from 1) that holds `needle`.
    int lineOf(const char* needle) const
    {
        // Splitting on LF alone still works for CR LF text, since a trailing CR does not affect
        // contains().
        const QStringList lines = page().text().split(QStringLiteral("\n"));
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(QLatin1String(needle)))
                return i + 1;
        }
        // A failure is recorded and 1 is returned, so the caller carries on with a usable line
        // number.
        ADD_FAILURE() << "no line holds " << needle;
        return 1;
    }

    // Declared before the window, so the window is destroyed first, while the files it uses still
    // exist.
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> window;
    Prompts* prompts = nullptr;
    // Counter giving each cliCode save its own file name.
    int saves = 0;
};

TEST_F(LiveCodeTest, PageIsTheGeneratedCodeOfTheDocumentAfterEveryKindOfChange)
{
    TreeEditing& editing = window->editing();
    const struct
    {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"open", [&] { open(examplePath("bubble-sort.xml")); }},
        {"insert", [&] { editing.insert(NewStatement::If, {0}); }},
        {"typing in the inspector",
         [&] {
             // Opens the first child of the first top-level node in the inspector, then types into
             // its source editor.
             window->ShowNodeInInspector(window->indexOf(session().elementAt({0, 0})));
             QPlainTextEdit* source = window->inspector()->sourceEditor();
             source->setFocus();
             QTest::keyClicks(source, QStringLiteral(" /* typed */"));
         }},
        {"delete",
         [&] {
             session().setCurrentNode(session().elementAt({0, 1}));
             // The delete asks a question, answered Yes here.
             prompts->answers.push_back(WindowPrompts::Answer::Yes);
             editing.deleteCurrent();
         }},
        {"move",
         [&] {
             session().setCurrentNode(session().elementAt({0, 1}));
             editing.moveDown();
         }},
        {"undo", [&] { session().undoStack().undo(); }},
        {"redo", [&] { session().undoStack().redo(); }},
        {"language", [&] { window->selectLanguage(findLanguageByText(QStringLiteral("Java"))->index); }},
        {"new",
         [&] {
             // The new document follows unsaved changes, so the save question is answered No.
             prompts->answers.push_back(WindowPrompts::Answer::No);
             window->documentActions().NewDocument();
         }},
        {"open another", [&] { open(examplePath("menu-loop.xml")); }},
        {"code options",
         [&] {
             // Changed in memory only; the settings file keeps its defaults, which is why this
             // step is checked against GenerateCode instead of the command line.
             window->settings().AddCaption = !window->settings().AddCaption;
             window->liveCode().settingsChanged();
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        settle();
        if (std::string_view(step.what) == "code options") {
            // The command line reads the options from the settings file.
            std::string code;
            TCodeGenOptions options;
            options.AddCaption = window->settings().AddCaption;
            ASSERT_TRUE(
                GenerateCode(session().root(), window->liveCode().language().unit, options, code).ok());
            EXPECT_EQ(shown(), code);
            continue;
        }
        EXPECT_EQ(shown(), cliCode());
        // Regeneration must never leave the page counted as edited.
        EXPECT_FALSE(page().isEdited());
    }
    EXPECT_EQ(window->languageText(), QStringLiteral("Delphi")) << "the opened project's language";
}

TEST_F(LiveCodeTest, RandomEditSequencesLeaveThePageShowingTheDocumentsCode)
{
    // A fixed seed makes each run take the same edit sequence.
    std::mt19937 random(33);
    const NewStatement kinds[] = {NewStatement::Function, NewStatement::Code,  NewStatement::If,
                                  NewStatement::For,      NewStatement::While, NewStatement::Repeat,
                                  NewStatement::Switch,   NewStatement::Try,   NewStatement::Set,
                                  NewStatement::Break,    NewStatement::Exit};
    for (int round = 0; round < 3; ++round) {
        open(examplePath(round == 0 ? "primes.xml" : round == 1 ? "factorial.xml" : "file-reader.xml"));
        for (int step = 0; step < 40; ++step) {
            // Any node of the document, by a walk from the top.
            std::vector<pugi::xml_node> nodes;
            // Every node in document order, walked with nextInSubtree from the root.
            for (pugi::xml_node n = session().root(); n; n = nextInSubtree(n, session().root()))
                nodes.push_back(n);
            const pugi::xml_node target = nodes[random() % nodes.size()];
            session().setCurrentNode(target);
            // Six cases, two of them insert, so inserts come about twice as often as any other
            // change.
            switch (random() % 6) {
            case 0:
            case 1:
                window->editing().insert(kinds[random() % std::size(kinds)], pathFromRoot(target));
                break;
            case 2:
                // The root is never deleted, so that step does nothing for it.
                if (target != session().root()) {
                    prompts->answers.push_back(WindowPrompts::Answer::Yes);
                    window->editing().deleteCurrent();
                }
                break;
            case 3:
                // Pushed straight onto the undo stack, as an edit from outside the tree view would
                // be.
                session().undoStack().push(
                    new AttributeCommand(session(), target, "Source", "step" + std::to_string(step) + "();"));
                break;
            case 4:
                window->editing().moveUp();
                break;
            case 5:
                session().undoStack().undo();
                break;
            }
            // Half the time a second change comes in the same batch.
            if (random() % 2)
                session().undoStack().push(new AttributeCommand(session(), target, "Comment", "c"));
            settle();
            // Fatal, so a round stops at the first step where page and document differ.
            ASSERT_EQ(shown(), ownCode()) << "round " << round << ", step " << step;
        }
        // At the end of each round the command line must agree as well.
        EXPECT_EQ(shown(), cliCode());
    }
}

TEST_F(LiveCodeTest, PageOutOfViewCatchesUpBeforeItIsShown)
{
    open(examplePath("factorial.xml"));
    // Index 0 takes the code page out of view before the change.
    window->pages()->setCurrentIndex(0);
    settle();
    window->editing().insert(NewStatement::While, {0});
    settle();
    // While hidden, the page is not brought up to date.
    EXPECT_FALSE(window->liveCode().isCurrent());
    window->pages()->setCurrentIndex(1);
    // No settle() after switching back: the page must already be up to date when it is shown.
    EXPECT_EQ(shown(), ownCode());
}

TEST_F(LiveCodeTest, ExportWritesTheCurrentDocumentNotTheCodeOfAnEarlierOne)
{
    // A Python source made a project, then another project opened: the export is that project's
    // code in the language chosen now.
    const QString py = dir.filePath(QStringLiteral("primes.py"));
    // The command line writes the Python code to a file, which the window then imports.
    const test::CliResult made =
        runOstrel({QStringLiteral("generate"), examplePath("python-primes.xml"), QStringLiteral("--language"),
                   QStringLiteral("Python"), QStringLiteral("-o"), py});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    ASSERT_TRUE(window->importSourceFile(py).ok());
    settle();
    EXPECT_EQ(window->languageText(), QStringLiteral("Python"));
    prompts->answers.push_back(WindowPrompts::Answer::No); // the imported project is not saved
    // OpenDocument takes this path from the scripted open dialog.
    prompts->willOpen(examplePath("menu-loop.xml"));
    window->documentActions().OpenDocument();
    window->pages()->setCurrentIndex(0); // the export does not depend on the page being in view
    window->selectLanguage(findLanguageByText(QStringLiteral("Delphi"))->index);
    const QString pas = dir.filePath(QStringLiteral("menu-loop.pas"));
    prompts->saveNames.push_back(pas);
    // The export takes its file name from the queue of save names.
    window->ExportToFile();
    ASSERT_TRUE(QFile::exists(pas));
    const test::CliResult delphi =
        runOstrel({QStringLiteral("generate"), examplePath("menu-loop.xml"), QStringLiteral("--language"),
                   QStringLiteral("Delphi"), QStringLiteral("--settings"),
                   dir.filePath(QStringLiteral("Options.ini"))});
    ASSERT_EQ(delphi.status, 0);
    // Byte comparison with the command line's Delphi output for the opened project.
    EXPECT_EQ(readFile(pas).toStdString(), delphi.out.toStdString());

    // Edits on the page that are not applied are not exported either.
    window->pages()->setCurrentIndex(1);
    settle();
    // An edit that is not applied; the export below must ignore it.
    retypeLine(1, QStringLiteral("program Edited;"));
    ASSERT_TRUE(page().isEdited());
    prompts->saveNames.push_back(pas);
    window->ExportToFile();
    EXPECT_EQ(readFile(pas).toStdString(), delphi.out.toStdString());
}

TEST_F(LiveCodeTest, EveryLineSelectsTheNodeThatWroteItAndEveryNodeMarksItsLines)
{
    const QDir examples(QStringLiteral(OSTREL_EXAMPLES));
    // Every example in the examples folder.
    for (const QString& name : examples.entryList({QStringLiteral("*.xml")})) {
        SCOPED_TRACE(name.toStdString());
        open(examples.filePath(name));
        const LineMap map = page().lineMap();
        ASSERT_GT(map.lineCount(), 0);
        // The map never covers more lines than the editor holds.
        ASSERT_LE(map.lineCount(), page().editor()->lines());
        // From the last line, so that the first click moves the caret too.
        page().editor()->setCursorPosition(page().editor()->lines() - 1, 0);
        settle();
        for (int line = 1; line <= map.lineCount(); ++line) {
            // Null for lines that no node wrote.
            const std::vector<int>* path = map.nodeAt(line);
            const pugi::xml_node before = session().currentNode();
            const int firstVisible = clickLine(line);
            if (!path) {
                // Clicking such a line leaves the current node unchanged.
                EXPECT_EQ(session().currentNode(), before) << "line " << line;
                continue;
            }
            ASSERT_EQ(pathFromRoot(session().currentNode()), *path) << "line " << line;
            // The tree follows; the page stays where it was clicked.
            EXPECT_EQ(window->elementOf(window->treeView()->currentIndex()), session().currentNode());
            EXPECT_EQ(page().editor()->firstVisibleLine(), firstVisible) << "line " << line;
        }
        // Selecting a node marks exactly the lines it wrote and brings them into view.
        for (const std::vector<int>& path : map.nodes()) {
            // Selects the root first, so each tree selection below is a real change.
            session().setCurrentNode(session().elementAt({}));
            // Starts from the top, so the node's lines must be scrolled into view.
            page().editor()->setFirstVisibleLine(0);
            window->treeView()->setCurrentIndex(window->indexOf(session().elementAt(path)));
            window->TreeViewClick();
            settle();
            const std::vector<int> lines = map.linesOf(path);
            EXPECT_EQ(page().highlightedLines(), lines);
            const int first = page().editor()->firstVisibleLine();
            const int onScreen = int(page().editor()->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
            // The node's first line, 0-based, must fall within the visible rows.
            EXPECT_TRUE(lines.front() - 1 >= first && lines.front() - 1 < first + onScreen)
                << "line " << lines.front() << " not in view from " << first;
        }
    }
}

TEST_F(LiveCodeTest, ApplyingAnEditedLineChangesThatNodeAloneInOneStepThatUndoTakesBack)
{
    // Statements at the front, in the middle and in a function after which the reader structures
    // the code differently from the project (its main program is one CODE statement there).
    const struct
    {
        const char* example;
        const char* line;
        const char* edited;
    } cases[] = {
        {"bubble-sort.xml", "Swapped := False;", "Swapped := A[0] > 0;"},
        {"menu-loop.xml", "WriteLn('Hello!');", "WriteLn('Hi!');"},
        {"factorial.xml", "Result := 1;", "Result := 2;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.example);
        open(examplePath(c.example));
        const QByteArray before = window->document().toText();
        // Undo count before the edit, so the test can check that applying adds exactly one step.
        const int steps = session().undoStack().count();
        const int line = lineOf(c.line);
        // The node that wrote the line; its Caption is kept to check it survives the apply.
        const std::vector<int> path = *page().lineMap().nodeAt(line);
        const std::string caption(attrTextOrEmpty(session().elementAt(path), "Caption"));
        const QString text = page().editor()->text(line - 1);
        // The leading whitespace before the statement, kept so only the statement's text changes.
        const QString indent = text.left(text.indexOf(QLatin1String(c.line)));

        retypeLine(line, indent + QLatin1String(c.edited));
        EXPECT_TRUE(page().isEdited());
        // The edit bar appears once the page holds unapplied edits.
        EXPECT_TRUE(page().findChild<QWidget*>(QStringLiteral("CodeEditBar"))->isVisible());
        // Held back while edited: a change of the tree does not replace the typing.
        session().undoStack().push(new AttributeCommand(session(), session().root(), "Comment", "meanwhile"));
        settle();
        EXPECT_TRUE(shows(c.edited));
        // Removes the interim comment again before applying.
        session().undoStack().undo();

        // Ctrl+Return applies the edited code.
        QTest::keyClick(page().editor(), Qt::Key_Return, Qt::ControlModifier);
        settle();
        EXPECT_FALSE(page().isEdited());
        EXPECT_EQ(session().undoStack().count(), steps + 1);
        EXPECT_EQ(session().undoStack().undoText(), QStringLiteral("Apply code"));
        // Only that node's Source changed: with it set back, the document is what it was.
        const pugi::xml_node changed = session().elementAt(path);
        EXPECT_EQ(attrTextOrEmpty(changed, "Source"), c.edited);
        EXPECT_EQ(attrTextOrEmpty(changed, "Caption"), caption);
        // Setting the old Source back must give the document exactly as it was, proving nothing
        // else changed; this step is then undone.
        session().undoStack().push(new AttributeCommand(session(), changed, "Source", c.line));
        EXPECT_EQ(window->document().toText().toStdString(), before.toStdString());
        session().undoStack().undo();
        EXPECT_EQ(shown(), ownCode());

        // Undoing the apply step restores the document.
        session().undoStack().undo();
        settle();
        EXPECT_EQ(window->document().toText(), before) << "undo gives the document back byte for byte";
        EXPECT_EQ(shown(), ownCode());
    }
}

TEST_F(LiveCodeTest, UnchangedStatementsKeepCaptionsAndCommentsTheCodeDoesNotShow)
{
    open(examplePath("primes.xml"));
    // Captions and comments are left out of the code, so the apply has nothing in the code to
    // rebuild them from.
    window->settings().AddCaption = false;
    window->settings().AddComment = false;
    window->liveCode().settingsChanged();
    settle();
    const QByteArray before = window->document().toText();
    // A new statement typed at the start of a loop's body.
    const int line = lineOf("if n mod d = 0");
    QsciScintilla* e = page().editor();
    e->setCursorPosition(line - 1, 0);
    e->setFocus();
    // The trailing carriage return ends the typed statement, leaving it on its own line before the
    // if.
    QTest::keyClicks(e, QStringLiteral("WriteLn(n);\r"));
    settle();
    ASSERT_TRUE(page().isEdited());
    ASSERT_TRUE(window->liveCode().apply().ok());
    settle();
    EXPECT_FALSE(page().isEdited());
    EXPECT_TRUE(shows("WriteLn(n);"));
    // Everything the document had is still there, captions and comments included; one statement
    // came in.
    pugi::xml_document old;
    // The document before the edit, parsed again to count and compare its nodes.
    ASSERT_TRUE(old.load_buffer(before.constData(), size_t(before.size())));
    int oldCount = 0, newCount = 0;
    for (pugi::xml_node n = old.document_element(); n; n = nextInSubtree(n, old.document_element()))
        ++oldCount;
    for (pugi::xml_node n = session().root(); n; n = nextInSubtree(n, session().root()))
        ++newCount;
    EXPECT_EQ(newCount, oldCount + 1);
    std::string oldCaptions, newCaptions;
    for (pugi::xml_node n = old.document_element(); n; n = nextInSubtree(n, old.document_element()))
        oldCaptions += std::string(attrTextOrEmpty(n, "Caption")) + "|" +
                       std::string(attrTextOrEmpty(n, "Comment")) + "\n";
    for (pugi::xml_node n = session().root(); n; n = nextInSubtree(n, session().root())) {
        // The new statement is skipped, so every other node's Caption and Comment must match the
        // old document in order.
        if (attrTextOrEmpty(n, "Source") != "WriteLn(n);")
            newCaptions += std::string(attrTextOrEmpty(n, "Caption")) + "|" +
                           std::string(attrTextOrEmpty(n, "Comment")) + "\n";
    }
    EXPECT_EQ(newCaptions, oldCaptions);
    // One undo returns the document to its exact earlier text.
    session().undoStack().undo();
    EXPECT_EQ(window->document().toText().toStdString(), before.toStdString());
}

TEST_F(LiveCodeTest, CodeThatCannotBeReadIsMarkedOnItsLineAndChangesNothing)
{
    open(examplePath("menu-loop.xml"));
    const QByteArray before = window->document().toText();
    const int steps = session().undoStack().count();
    const int line = lineOf("while");
    // An unclosed parenthesis, so the reader cannot parse the code.
    retypeLine(line, QStringLiteral("while (x > 0 {"));
    QPushButton* apply = page().findChild<QPushButton*>(QStringLiteral("CodeApply"));
    ASSERT_NE(apply, nullptr);
    apply->click();
    settle();
    // The failed apply leaves the page edited, the document unchanged and no new undo step.
    EXPECT_TRUE(page().isEdited());
    EXPECT_EQ(window->document().toText(), before);
    EXPECT_EQ(session().undoStack().count(), steps);
    EXPECT_GT(page().editErrorLine(), 0);
    const QString message = page().editErrorMessage();
    // The message reads file:line:column: reason, using the project's .pas name.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^menu-loop\\.pas:\\d+:\\d+: .+")).match(message).hasMatch())
        << message.toStdString();
    // The line in the message is the one the page marks.
    EXPECT_TRUE(message.startsWith(QStringLiteral("menu-loop.pas:%1:").arg(page().editErrorLine())));

    // Discard puts the document's code back.
    page().findChild<QPushButton*>(QStringLiteral("CodeDiscard"))->click();
    settle();
    EXPECT_FALSE(page().isEdited());
    EXPECT_EQ(page().editErrorLine(), 0);
    EXPECT_EQ(shown(), ownCode());
}

TEST_F(LiveCodeTest, LeavingUnappliedEditsAsksFirst)
{
    open(examplePath("factorial.xml"));
    const int delphi = window->languageIndex();
    const int java = findLanguageByText(QStringLiteral("Java"))->index;
    const int line = lineOf("Result := 1;");
    // Everything before the first 'R' of the line, i.e. its indentation.
    const QString indent = page().editor()->text(line - 1).section(QLatin1Char('R'), 0, 0);

    // Cancel: the language stays, and so do the edits.
    retypeLine(line, indent + QStringLiteral("Result := 42;"));
    prompts->answers.push_back(WindowPrompts::Answer::Cancel);
    window->selectLanguage(java);
    settle();
    // The first question asked is whether to leave the edits.
    EXPECT_EQ(prompts->questions.value(0), LiveCode::leaveEditsQuestion());
    EXPECT_EQ(window->languageIndex(), delphi);
    EXPECT_TRUE(page().isEdited());

    // No: the edits go, the new language's code comes.
    prompts->answers.push_back(WindowPrompts::Answer::No);
    // A second language change asks again; No drops the edits.
    window->selectLanguage(java);
    settle();
    EXPECT_EQ(window->languageIndex(), java);
    EXPECT_FALSE(page().isEdited());
    EXPECT_EQ(shown(), ownCode());

    // Yes before opening another project: the edits are applied first, then the save question.
    const int javaLine = lineOf("Result := 1;");
    const QString javaIndent = page().editor()->text(javaLine - 1).section(QLatin1Char('R'), 0, 0);
    retypeLine(javaLine, javaIndent + QStringLiteral("Result := 42;"));
    // Yes applies the edits, then Cancel answers the save question, so the open is called off
    // after the apply.
    prompts->answers = {WindowPrompts::Answer::Yes, WindowPrompts::Answer::Cancel};
    prompts->willOpen(examplePath("primes.xml"));
    window->documentActions().OpenDocument();
    settle();
    // Four questions in all: one for each language change, then the edits question and the save
    // question for the open.
    ASSERT_EQ(prompts->questions.size(), 4);
    EXPECT_EQ(prompts->questions.value(2), LiveCode::leaveEditsQuestion());
    EXPECT_EQ(prompts->questions.value(3), QStringLiteral("The file has been modified, do you save it ?"));
    // The apply happened even though the open was cancelled afterwards.
    EXPECT_EQ(session().undoStack().undoText(), QStringLiteral("Apply code"));
    EXPECT_TRUE(shows("Result := 42;"));
    EXPECT_FALSE(page().isEdited());
}

} // namespace
} // namespace ostrel
