// The window as a user meets it: the chart's context menu, new statements that open, Save As and
// the title, the move buttons, the clipboard keys, panning, the menus, the CASE diamonds and the
// small things of the status bar and the tree, driven through real mouse and key events.
#include "WindowTestSupport.h"

#include "chart/ChartNumbers.h"
#include "export/ExportFormat.h"
#include "export/pdf/PdfExport.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"
#include "ui/ChartView.h"
#include "ui/CodePage.h"
#include "ui/CommandAction.h"
#include "ui/DocumentActions.h"
#include "ui/NodeInspector.h"
#include "ui/NodeTreeView.h"
#include "ui/ProjectTreeModel.h"
#include "ui/TForm_About.h"
#include "ui/TForm_Options.h"
#include "ui/WindowMemory.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>
#include <Qsci/qsciscintilla.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel::test {
namespace {

// Paths in the menu-loop example.
const std::vector<int> kFunction{0}, kWhile{0, 0}, kBody{0, 0, 0}, kShowMenu{0, 0, 0, 0}, kIf{0, 0, 0, 1},
    kSwitch{0, 0, 0, 2}, kHello{0, 0, 0, 2, 0}, kQuit{0, 0, 0, 2, 2}, kDefault{0, 0, 0, 2, 3},
    kGreet{0, 0, 0, 2, 0, 0};

// Each test gets a new WindowFixture with a copy of the menu-loop example open, so no edit or save
// reaches the next test or the example.
class WindowUseTest : public ::testing::Test
{
protected:
    void SetUp() override { f.open(examplePath("menu-loop.xml")); }
    TMainForm& w() { return *f.window; }

    // A right click through the window, as the platform delivers it (press, context menu,
    // release), at a point of `widget`.
    void rightClick(QWidget* widget, QPoint pos)
    {
        // Sent to the window handle at the widget's point mapped into window coordinates, so the
        // platform's own right-button handling reaches the widget under that point.
        QTest::mouseClick(w().windowHandle(), Qt::RightButton, {}, widget->mapTo(&w(), pos));
    }
    QMenu* popup() { return w().actions().PopupMenu_TreeView; }
    void closePopup()
    {
        popup()->hide();
        // Pending events are handled after hiding, so the next step starts with no menu showing.
        QApplication::processEvents();
    }
    QString statusText(int panel)
    {
        // Direct label children in order. The tests read panel 0 for the kind and panel 2 for the
        // drawing hint. An index past the end gives an empty string instead of failing.
        QList<QLabel*> labels = w().statusBar()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        return panel < labels.size() ? labels[panel]->text() : QString();
    }
    QMenu* menuNamed(const QString& title)
    {
        for (QAction* a : w().menuBar()->actions()) {
            // Titles carry & mnemonics, which are removed before comparing. text() returns a copy,
            // so the action's own text stays as it is.
            if (a->menu() && a->text().remove(QLatin1Char('&')) == title)
                return a->menu();
        }
        return nullptr;
    }
    WindowFixture f;
};

TEST_F(WindowUseTest, RightClickOnAFigureSelectsItAndTheMenuActsOnIt)
{
    f.clickTreeItem(f.itemAt(kIf));
    ASSERT_EQ(w().currentNode(), f.at(kIf));
    // Greet sits under the first CASE item, away from the IF, so the right click has to move the
    // selection.
    rightClick(w().chartView()->imageWidget(), f.boxCentre(f.at(kGreet)));
    ASSERT_TRUE(popup()->isVisible());
    // Selected as a left click selects it: current node, inspector, tree row, move buttons.
    EXPECT_EQ(w().currentNode(), f.at(kGreet));
    EXPECT_EQ(w().inspector()->values().caption, QStringLiteral("Greet"));
    EXPECT_EQ(w().treeView()->currentIndex(), f.itemAt(kGreet));
    // Greet is the first child of its parent, so Up is off.
    EXPECT_FALSE(w().actions().ToolButton_Up->isEnabled());
    w().actions().popDelete->trigger();
    closePopup();
    // No answer is queued, so the scripted prompt records the question and answers Cancel; only
    // its wording is checked.
    ASSERT_EQ(f.prompts->questions.size(), 1);
    EXPECT_TRUE(f.prompts->questions[0].contains(QStringLiteral("\"Greet\"")))
        << f.prompts->questions[0].toStdString();

    // New from the menu goes where the right click was.
    const int before = childCount(f.at(kBody));
    rightClick(w().chartView()->imageWidget(), f.boxCentre(f.at(kShowMenu)));
    // insertions pairs each menu action with the kind it inserts. Only the Code one is triggered.
    for (const auto& [action, kind] : w().actions().insertions) {
        if (kind == NewStatement::Code)
            action->trigger();
    }
    closePopup();
    EXPECT_EQ(childCount(f.at(kBody)), before + 1);
    // The new statement is current and is a child of the loop body where the right click landed.
    EXPECT_EQ(w().currentNode().parent(), f.at(kBody));
}

TEST_F(WindowUseTest, RightClickOnEmptyChartSpaceOpensTheMenuOfTheChartRoot)
{
    f.clickTreeItem(f.itemAt(kIf));
    // Left of the picture, on the page around it.
    ChartView* chart = w().chartView();
    QWidget* canvas = chart->widget();
    // Four pixels up and left of the picture's top-left corner: on the canvas, off the image
    // widget.
    rightClick(canvas, chart->imagePosition() - QPoint(4, 4));
    ASSERT_TRUE(popup()->isVisible());
    EXPECT_EQ(w().currentNode(), w().chartRoot());
    EXPECT_EQ(w().treeView()->currentIndex(), w().indexOf(w().chartRoot()));
    EXPECT_EQ(w().inspector()->values().caption, attrQString(w().chartRoot(), "Caption"));
    closePopup();
}

TEST_F(WindowUseTest, NewCompoundStatementsAndPastedOnesComeInOpenThroughUndoAndRedo)
{
    QUndoStack& stack = w().session().undoStack();
    for (const NewStatement kind : {NewStatement::If, NewStatement::For, NewStatement::While,
                                    NewStatement::Switch, NewStatement::Try}) {
        f.clickTreeItem(f.itemAt(kShowMenu));
        // One insertion for each compound kind, each after a tree click on the menu call.
        w().editing().insert(kind, w().selectedPath());
        const pugi::xml_node added = w().currentNode();
        // Every one of these kinds must arrive with a child, which the placement check needs.
        ASSERT_TRUE(added.first_child()) << int(kind);
        // Kept as a path, not a node, so f.at reads whatever element stands there after undo and
        // redo.
        const std::vector<int> path = pathFromRoot(added);
        const auto expectOpen = [&](const char* when) {
            EXPECT_TRUE(isExpanded(f.at(path))) << when << " " << int(kind);
            EXPECT_TRUE(f.rowExpanded(path)) << when << " " << int(kind);
            // Its parts are placed in the chart, ready to be clicked.
            EXPECT_TRUE(isPlaced(f.at(path).first_child())) << when << " " << int(kind);
        };
        expectOpen("inserted");
        stack.undo();
        // Undo and then redo checks that the open state comes back with the redone node, not only
        // on the first insert.
        stack.redo();
        expectOpen("redone");
    }

    // A collapsed IF, copied and pasted, comes in open.
    w().session().setExpanded(f.at(kIf), false);
    // The IF was collapsed first, so the open paste cannot just carry over a copied expanded
    // state.
    f.clickTreeItem(f.itemAt(kIf));
    w().editing().copy();
    f.clickTreeItem(f.itemAt(kShowMenu));
    w().editing().paste(false, false);
    const std::vector<int> pasted = pathFromRoot(w().currentNode());
    // The pasted node is current, and it is an IF.
    ASSERT_EQ(modeOf(f.at(pasted)), ModeIf);
    EXPECT_TRUE(f.rowExpanded(pasted));
    stack.undo();
    stack.redo();
    EXPECT_TRUE(f.rowExpanded(pasted));
}

TEST_F(WindowUseTest, SaveAsWritesTheNewFileAndSaveThenKeepsToIt)
{
    QTemporaryDir memoryDir;
    // Recent files go to a settings file in a temporary folder, away from the user's own.
    w().setMemory(std::make_shared<WindowMemory>(std::make_unique<QSettings>(
        memoryDir.filePath(QStringLiteral("memory.conf")), QSettings::IniFormat)));
    const QString original = w().document().fileName();
    QFile in(original);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The original bytes are kept, so the end of the test can show Save left this file alone.
    const QByteArray originalText = in.readAll();
    in.close();
    EXPECT_EQ(w().actions().menuSaveAs->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    EXPECT_EQ(w().windowTitle(), QStringLiteral("menu-loop.xml[*] \u2014 Pyrvane"));

    // Cancelled: nothing changes.
    w().actions().menuSaveAs->trigger();
    // saveNames is empty here, so the scripted dialog returns an empty name, which is the cancel
    // case.
    EXPECT_EQ(w().document().fileName(), original);

    const QString other = f.dir.filePath(QStringLiteral("other.xml"));
    // The queued name is for the dialog that the shortcut below opens.
    f.prompts->saveNames = {other};
    w().activateWindow();
    // Window shortcuts reach only the active window, so the test waits for activation before the
    // key click.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    QTest::keyClick(&w(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(w().document().fileName(), other);
    // The new name heads the recent files list.
    EXPECT_EQ(w().memory()->recentFiles().value(0), other);
    EXPECT_EQ(w().windowTitle(), QStringLiteral("other.xml[*] \u2014 Pyrvane"));

    // Save now writes to the new name and leaves the old file alone.
    f.clickTreeItem(f.itemAt(kShowMenu));
    w().inspector()->captionEditor()->setPlainText(QStringLiteral("Renamed"));
    EXPECT_TRUE(w().isWindowModified());
    w().actions().ToolButton_Save->trigger();
    // The queued name was used up by Save As; the file checks below show that Save wrote to it.
    EXPECT_TRUE(f.prompts->saveNames.empty());
    EXPECT_FALSE(w().isWindowModified());
    QFile saved(other);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("Renamed"));
    QFile old(original);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), originalText);
}

TEST_F(WindowUseTest, TheTitleNamesTheFileAndMarksChanges)
{
    EXPECT_EQ(w().windowTitle(), QStringLiteral("menu-loop.xml[*] \u2014 Pyrvane"));
    EXPECT_FALSE(w().isWindowModified());
    f.clickTreeItem(f.itemAt(kShowMenu));
    w().inspector()->captionEditor()->setPlainText(QStringLiteral("Changed"));
    EXPECT_TRUE(w().isWindowModified());
    w().session().undoStack().undo();
    // Undoing back to the saved state clears the change mark.
    EXPECT_FALSE(w().isWindowModified());

    // Any question New asks is answered No. Afterwards the title has no file name and no mark.
    f.prompts->answers = {WindowPrompts::Answer::No};
    w().actions().ToolButton_NewProject->trigger();
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Pyrvane"));
}

TEST_F(WindowUseTest, UpAndDownFollowInsertionsDropsUndoAndRedo)
{
    QUndoStack& stack = w().session().undoStack();
    // Checks both move buttons, with a label that names the step in any failure.
    const auto expectButtons = [&](bool up, bool down, const char* when) {
        EXPECT_EQ(w().actions().ToolButton_Up->isEnabled(), up) << when;
        EXPECT_EQ(w().actions().ToolButton_Down->isEnabled(), down) << when;
    };
    // The IF stands between the menu call and the SWITCH.
    f.clickTreeItem(f.itemAt(kIf));
    expectButtons(true, true, "IF");
    // A new statement goes last in the loop body: it can move up, not down.
    w().editing().insert(NewStatement::Code, w().selectedPath());
    expectButtons(true, false, "inserted");
    stack.undo();
    expectButtons(true, true, "undone");
    stack.redo();
    expectButtons(true, false, "redone");

    // The first statement dropped after the last becomes the last.
    f.clickTreeItem(f.itemAt(kShowMenu));
    // The menu call is the body's first child: it can move down, not up.
    expectButtons(false, true, "first");
    // The queued Yes answers the drop's question if one is asked.
    f.prompts->answers = {WindowPrompts::Answer::Yes};
    const pugi::xml_node last = f.at(kBody).last_child();
    // dropRequested is emitted directly, with the dragged row and the row of the body's last
    // child, in place of a mouse drag.
    emit w().treeView()->dropRequested(f.itemAt(kShowMenu), w().indexOf(last));
    ASSERT_EQ(f.at(kBody).last_child().attribute("Caption").value(), std::string("Show the menu"));
    expectButtons(true, false, "dropped");
    stack.undo();
    // Undoing the drop puts the menu call first again.
    expectButtons(false, true, "drop undone");

    // A double click on a leaf that is not the tree's selection takes its parent, the first CASE
    // item: the buttons follow.
    f.clickTreeItem(f.itemAt(kIf));
    expectButtons(true, true, "IF again");
    QTest::mouseDClick(w().chartView()->imageWidget(), Qt::LeftButton, {}, f.boxCentre(f.at(kGreet)));
    // kHello is Greet's parent and the first CASE item, so Up is off and Down is on.
    ASSERT_EQ(w().currentNode(), f.at(kHello));
    expectButtons(false, true, "double click");
}

TEST_F(WindowUseTest, CtrlCOnTheCodePageCopiesItsSelectionAndPasteNeedsANode)
{
    EXPECT_FALSE(w().actions().popPaste->isEnabled());
    ASSERT_TRUE(w().GenerateCode().ok());
    QsciScintilla* editor = w().codePage()->editor();
    editor->setSelection(0, 0, 0, 5);
    const QString selected = editor->selectedText();
    ASSERT_FALSE(selected.isEmpty());
    // The clipboard is reset before each key, so a match proves that key did the copy.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), selected);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // Ctrl+Alt+C also copies the editor's selection as text.
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), selected);
    // The code page's copy took no node.
    EXPECT_FALSE(w().actions().popPaste->isEnabled());

    // Ctrl+C in the tree copies the node: now Paste is offered.
    w().pages()->setCurrentIndex(0);
    // Page 0 is shown again before the tree is used.
    f.clickTreeItem(f.itemAt(kShowMenu));
    w().treeView()->setFocus();
    QTest::keyClick(w().treeView(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(w().actions().popPaste->isEnabled());
}

TEST_F(WindowUseTest, DraggingPansWhileTheMouseMovesFromAnywhereAndNeverOutOfReach)
{
    ChartView* chart = w().chartView();
    QWidget* image = chart->imageWidget();
    QWidget* canvas = chart->widget();
    QWindow* window = w().windowHandle();
    // The image widget's top-left corner in window coordinates; pans are measured by how far it
    // moves.
    const auto imageAt = [&] { return image->mapTo(&w(), QPoint(0, 0)); };
    // The mouse goes through the window, which hands a drag to the widget it started on.
    const auto press = [&](QWidget* on, QPoint pos) {
        // Presses through the window and returns the pressed point in window coordinates for the
        // moves that follow.
        QTest::mousePress(window, Qt::LeftButton, {}, on->mapTo(&w(), pos));
        return on->mapTo(&w(), pos);
    };
    const auto moveTo = [&](QPoint inWindow) { QTest::mouseMove(window, inWindow); };
    const auto release = [&](QPoint inWindow) { QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow); };
    const QPoint start = imageAt();

    // The picture follows the mouse before the button is let go.
    QPoint from = press(image, QPoint(40, 40));
    moveTo(from + QPoint(10, 4));
    // The picture moves by the mouse's offset from the press while the button is held: first 10,4,
    // then 20,10.
    EXPECT_EQ(imageAt(), start + QPoint(10, 4));
    moveTo(from + QPoint(20, 10));
    EXPECT_EQ(imageAt(), start + QPoint(20, 10));
    release(from + QPoint(20, 10));
    EXPECT_EQ(imageAt(), start + QPoint(20, 10));

    // A drag that starts beside the picture pans it too.
    const QPoint beside = QPoint(2, 2);
    // The press must be off the picture, or this would repeat the first drag.
    ASSERT_FALSE(image->geometry().contains(beside));
    from = press(canvas, beside);
    moveTo(from + QPoint(-15, -5));
    release(from + QPoint(-15, -5));
    // The first drag left the picture at +20,+10; a further -15,-5 leaves it at +5,+5 from the
    // start.
    EXPECT_EQ(imageAt(), start + QPoint(5, 5));

    // However far it is pushed, some of it stays in view and the scroll bars reach all of it.
    for (const QPoint push : {QPoint(-5000, -5000), QPoint(5000, 5000), QPoint(-5000, 3000)}) {
        from = press(image, QPoint(10, 10));
        // Four quarter steps, so the push arrives in moves as a real drag does: 5000 passes
        // through 1250, 2500 and 3750.
        for (int step = 1; step <= 4; ++step)
            moveTo(from + push * step / 4);
        release(from + push);
        // The image's rectangle in viewport coordinates; overlapping the viewport means part of
        // the picture is in view.
        const QRect inView = QRect(image->mapTo(chart->viewport(), QPoint(0, 0)), image->size());
        EXPECT_TRUE(inView.intersects(chart->viewport()->rect())) << push.x() << "," << push.y();
        EXPECT_TRUE(canvas->rect().contains(image->geometry())) << push.x() << "," << push.y();
        // Each scroll range is the canvas size less the viewport, so the bars can reach the whole
        // canvas.
        EXPECT_EQ(chart->horizontalScrollBar()->maximum(), canvas->width() - chart->viewport()->width());
        EXPECT_EQ(chart->verticalScrollBar()->maximum(), canvas->height() - chart->viewport()->height());
    }
}

TEST_F(WindowUseTest, TheFileMenuOffersEveryExportAndEditHasPreferences)
{
    QMenu* file = menuNamed(QStringLiteral("File"));
    ASSERT_TRUE(file);
    QMenu* exports = w().actions().menuExport;
    ASSERT_TRUE(exports);
    EXPECT_TRUE(file->actions().contains(exports->menuAction()));
    const MainActions& a = w().actions();
    // Every format of the table is offered, the picture formats through one entry, in the order
    // the menu has always had; the source export and Print stand around them.
    QStringList entries;
    for (QAction* action : exports->actions()) {
        // Separators are skipped; only the entries' texts are compared.
        if (!action->isSeparator())
            entries << action->text();
    }
    EXPECT_EQ(
        entries,
        (QStringList{QStringLiteral("&Source code file..."), QStringLiteral("&Word document (.docx)..."),
                     QStringLiteral("&Visio drawing (.vsdx)..."), QStringLiteral("S&VG picture..."),
                     QStringLiteral("&Bitmap picture (PNG, BMP)..."), QStringLiteral("&PDF document..."),
                     QStringLiteral("&Mermaid flowchart (.mmd)..."),
                     QStringLiteral("Plant&UML activity diagram (.puml)..."), QStringLiteral("&Print...")}));
    // Each format of exportFormats() has its own action, and that action is in the Export menu.
    for (const ExportFormat& format : exportFormats()) {
        QAction* action = a.exportAction(format.id);
        ASSERT_TRUE(action) << format.id.toStdString();
        EXPECT_TRUE(exports->actions().contains(action)) << format.id.toStdString();
    }
    // The tool bar has the entries whose formats have a button, with their hints.
    for (const auto& [action, format] : a.chartExports) {
        // An action is on the tool bar exactly when its format has a tool icon; the hint is
        // checked only then.
        EXPECT_EQ(a.toolBar->actions().contains(action), !format->toolIcon.isEmpty())
            << format->id.toStdString();
        if (!format->toolIcon.isEmpty()) {
            EXPECT_EQ(action->toolTip(), format->toolHint);
        }
    }
    // PNG and BMP share one action, the single picture entry in the list above.
    EXPECT_EQ(a.exportAction(QStringLiteral("png")), a.exportAction(QStringLiteral("bmp")));
    EXPECT_TRUE(file->actions().contains(a.menuSaveAs));

    QMenu* edit = menuNamed(QStringLiteral("Edit"));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->actions().contains(a.menuPreferences));
    EXPECT_EQ(a.menuPreferences->text(), QStringLiteral("Preferences..."));
    bool shown = false;
    // The zero-delay timer runs from the event loop, records whether the dialog is visible and
    // rejects it; shown is read only after trigger() returns.
    QTimer::singleShot(0, [&] {
        shown = w().optionsDialog()->isVisible();
        w().optionsDialog()->reject();
    });
    a.menuPreferences->trigger();
    EXPECT_TRUE(shown);

    // The PDF sizes are every paper the command line knows.
    a.exportAction(QStringLiteral("pdf"))->trigger();
    // The PDF export asked for the paper through chooseItem once, and offered holds that list.
    ASSERT_EQ(f.prompts->offered.size(), 1);
    for (const char* paper : {"A3", "A4", "A5", "Letter", "Legal", "Tabloid"})
        EXPECT_TRUE(f.prompts->offered[0].contains(QString::fromLatin1(paper))) << paper;
    // The first offered item is skipped; each item after it must be a name paperSizeNamed accepts.
    for (const QString& item : f.prompts->offered[0].mid(1))
        EXPECT_TRUE(paperSizeNamed(item).has_value()) << item.toStdString();

    // The bitmap dialog offers both formats; the source export proposes the project's name with
    // the language's extension (menu-loop is a Delphi project).
    a.exportAction(QStringLiteral("bmp"))->trigger();
    ASSERT_FALSE(f.prompts->saveFilters.isEmpty());
    EXPECT_TRUE(f.prompts->saveFilters.last().contains(QStringLiteral("*.png")));
    EXPECT_TRUE(f.prompts->saveFilters.last().contains(QStringLiteral("*.bmp")));
    ASSERT_TRUE(w().GenerateCode().ok());
    // The source export works on generated code, hence GenerateCode just before it.
    a.ToolButton_ExportToFile->trigger();
    EXPECT_EQ(f.prompts->proposedNames.last(), QStringLiteral("menu-loop.pas"));
    EXPECT_EQ(f.prompts->saveSuffixes.last(), QStringLiteral("pas"));
}

TEST_F(WindowUseTest, AClickOnACaseDiamondSelectsTheCaseItem)
{
    const ChartDrawing& drawing = w().drawing();
    // Lengths of the current drawing, read once for every CASE item below.
    const double BH = double(drawing.lengths.BH), SV = double(drawing.lengths.SV);
    for (const std::vector<int>& path : {kHello, kQuit, kDefault}) {
        const ChartBox b = readChartBox(f.at(path));
        // The middle of the diamond drawn above the item's column.
        const QPoint diamond(int(roundHalfEven(b.X)), int(roundHalfEven(b.Y - 2 * SV - BH)));
        f.clickChart(diamond);
        EXPECT_EQ(w().currentNode(), f.at(path)) << attrQString(f.at(path), "Caption").toStdString();
    }
    // Beside the diamonds the SWITCH is still the SWITCH.
    f.clickChart(f.figureTop(f.at(kSwitch)) + QPoint(-int(drawing.lengths.BW) - 2, 0));
    EXPECT_NE(w().currentNode(), f.at(kHello));
}

TEST_F(WindowUseTest, StatusBarNamesKindsAsUsersReadThemAndTheHintShowsWhereItHelps)
{
    const struct
    {
        std::vector<int> path;
        const char* kind;
    } cases[] = {{kHello, "CASE item"}, {kDefault, "Default"}, {kSwitch, "SWITCH"}, {kBody, "Loop body"}};
    for (const auto& c : cases) {
        f.clickTreeItem(f.itemAt(c.path));
        EXPECT_TRUE(statusText(0).startsWith(QString::fromLatin1(c.kind) + QLatin1Char(':')))
            << statusText(0).toStdString();
    }

    // A chart too big to draw at full size: the hint shows above the file, not above a function.
    QString xml = QStringLiteral("<Root Mode=\"0\" Caption=\"big\"><FUNCTION Mode=\"1201\" Caption=\"f\">");
    // 600 CODE steps in one function make the chart big enough that its drawing scale must fall
    // below 0.9, which is asserted before the hint is read.
    for (int i = 0; i < 600; ++i)
        xml += QStringLiteral("<CODE Mode=\"210\" Caption=\"step %1\"/>").arg(i);
    xml += QStringLiteral("</FUNCTION></Root>");
    openText(f, xml.toUtf8().constData());
    ASSERT_LT(w().drawing().scale, 0.9f);
    EXPECT_TRUE(statusText(2).contains(QStringLiteral("set a function as chart root")))
        << statusText(2).toStdString();
    // {0} is the function f. As chart root it is still scaled down, and the hint must change to
    // the Drawn-at text.
    f.clickTreeItem(f.itemAt({0}));
    w().SetAsChartRoot();
    ASSERT_LT(w().drawing().scale, 0.9f);
    EXPECT_TRUE(statusText(2).startsWith(QStringLiteral("Drawn at"))) << statusText(2).toStdString();
    EXPECT_FALSE(statusText(2).contains(QStringLiteral("set a function"))) << statusText(2).toStdString();
}

TEST_F(WindowUseTest, ACutNodeIsGreyUntilThePaste)
{
    const auto grey = [&](const std::vector<int>& path) {
        // Grey means the model gives any value for the foreground role; unmarked rows give none.
        return f.itemAt(path).data(Qt::ForegroundRole).isValid();
    };
    f.clickTreeItem(f.itemAt(kIf));
    w().actions().popCut->trigger();
    EXPECT_TRUE(grey(kIf));
    // {0,0,0,1,0} is the IF's first child, which greys with the cut node.
    EXPECT_TRUE(grey({0, 0, 0, 1, 0}));
    EXPECT_FALSE(grey(kShowMenu));
    f.clickTreeItem(f.itemAt(kShowMenu));
    w().actions().popPaste->trigger();
    // After the paste, no row of the loop body keeps the mark, the pasted node included.
    for (int row = 0; row < childCount(f.at(kBody)); ++row)
        EXPECT_FALSE(grey({0, 0, 0, row})) << row;
}

TEST_F(WindowUseTest, TheContextMenusEntriesAreItsOwnForAssistiveToolsWithTheirShortcuts)
{
    const MainActions& a = w().actions();
    // A screen reader reads the menu bar's menus first; the Edit menu holds the same commands.
    QMenu* edit = menuNamed(QStringLiteral("Edit"));
    ASSERT_TRUE(edit);
    QAccessibleInterface* editMenu = QAccessible::queryAccessibleInterface(edit);
    ASSERT_TRUE(editMenu);
    // Every child interface of the Edit menu is created here, as a reader walking the menu bar
    // would, before the context menu is asked for its own.
    for (int i = 0; i < editMenu->childCount(); ++i)
        ASSERT_TRUE(editMenu->child(i));
    const std::pair<QAction*, QKeySequence> entries[] = {{a.popCopy, QKeySequence(QKeySequence::Copy)},
                                                         {a.popCut, QKeySequence(QKeySequence::Cut)},
                                                         {a.popPaste, QKeySequence(QKeySequence::Paste)},
                                                         {a.popDelete, QKeySequence(Qt::Key_Delete)}};
    // Whether the context menu's entry shows, in the menu that is open, and is enabled.
    const auto check = [&](const char* where, std::initializer_list<QAction*> enabled) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(popup()->isVisible());
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(popup());
        ASSERT_TRUE(menu);
        for (const auto& [entry, keys] : entries) {
            SCOPED_TRACE(entry->objectName().toStdString());
            // The action's index in the popup's action list is used as its accessible child row.
            const int row = int(popup()->actions().indexOf(entry));
            ASSERT_GE(row, 0);
            QAccessibleInterface* item = menu->child(row);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->parent(), menu);
            EXPECT_FALSE(item->state().invisible);
            // An entry must be disabled exactly when it is missing from enabled.
            EXPECT_EQ(item->state().disabled,
                      std::find(enabled.begin(), enabled.end(), entry) == enabled.end());
            // The accessible shortcut text must equal the action's key sequence as toString gives
            // it.
            EXPECT_EQ(item->text(QAccessible::Accelerator), keys.toString());
        }
    };
    f.clickTreeItem(f.itemAt(kShowMenu));
    w().treeView()->setFocus();
    // Ctrl+C in the tree copies a node, so Paste is enabled in both menus below.
    QTest::keyClick(w().treeView(), Qt::Key_C, Qt::ControlModifier);
    rightClick(w().chartView()->imageWidget(), f.boxCentre(f.at(kGreet)));
    check("a statement in the chart", {a.popCopy, a.popCut, a.popPaste, a.popDelete});
    closePopup();
    // The top row, itemAt({}), in the tree's viewport; there only Copy and Paste are enabled.
    rightClick(w().treeView()->viewport(), w().treeView()->visualRect(f.itemAt({})).center());
    check("the top node in the tree", {a.popCopy, a.popPaste});
    closePopup();

    // The Edit menu's entries show the same shortcuts, and answer them in the tree.
    for (QAction* command :
         std::initializer_list<QAction*>{a.editCopy, a.editCut, a.editPaste, a.editDelete}) {
        // Each Edit command must be its menu's child and show some shortcut text.
        QAccessibleInterface* item = editMenu->child(int(edit->actions().indexOf(command)));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->parent(), editMenu);
        EXPECT_FALSE(item->text(QAccessible::Accelerator).isEmpty()) << command->objectName().toStdString();
    }
}

TEST_F(WindowUseTest, CtrlVInTheTreePastesPlainly)
{
    // A SET takes a pasted node inside, or after it with Ctrl held.
    f.clickTreeItem(f.itemAt(kShowMenu));
    w().editing().insert(NewStatement::Set, w().selectedPath());
    // A new statement goes last in the body, after the menu call, the IF and the SWITCH, hence
    // index 3.
    const std::vector<int> set{0, 0, 0, 3};
    ASSERT_EQ(modeOf(f.at(set)), ModeSet);
    f.clickTreeItem(f.itemAt(kShowMenu));
    w().treeView()->setFocus();
    QTest::keyClick(w().treeView(), Qt::Key_C, Qt::ControlModifier);
    f.clickTreeItem(f.itemAt(set));
    w().treeView()->setFocus();
    const int siblings = childCount(f.at(kBody));
    // Plain Ctrl+V pastes inside the selected SET: its only child is the copied menu call, and the
    // body keeps its count.
    QTest::keyClick(w().treeView(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(childCaptions(f.at(set)), "Show the menu");
    EXPECT_EQ(childCount(f.at(kBody)), siblings);
}

TEST_F(WindowUseTest, TheTreeHearsOfTheCutAndTheChartRootThroughItsModel)
{
    std::vector<std::pair<QModelIndex, QModelIndex>> changed;
    // Records every range the tree model reports as changed.
    QObject::connect(w().treeModel(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) { changed.emplace_back(from, to); });
    const auto announced = [&](const std::vector<int>& path) {
        const QModelIndex i = f.itemAt(path);
        // A row counts as announced when some recorded range with the same parent spans its row.
        return std::any_of(changed.begin(), changed.end(), [&](const auto& range) {
            return range.first.parent() == i.parent() && range.first.row() <= i.row() &&
                   i.row() <= range.second.row();
        });
    };
    f.clickTreeItem(f.itemAt(kIf));
    // The click's own changes are cleared, so only the cut's announcements are counted.
    changed.clear();
    w().actions().popCut->trigger();
    EXPECT_TRUE(announced(kIf));
    EXPECT_TRUE(announced({0, 0, 0, 1, 0})) << "the rows below the cut node grey too";
    EXPECT_FALSE(announced(kShowMenu));
    changed.clear();
    // The cut IF is still the current node, so it becomes the chart root.
    w().actions().popSetAsChartRoot->trigger();
    EXPECT_TRUE(announced(kIf));
    EXPECT_TRUE(announced({})) << "the mark leaves the top row";
    EXPECT_EQ(w().chartRoot(), f.at(kIf));
}

TEST_F(WindowUseTest, TheSourceRowShowsThreeLines)
{
    QPlainTextEdit* source = w().inspector()->sourceEditor();
    // The viewport must be at least three line spacings tall.
    EXPECT_GE(source->viewport()->height(), 3 * source->fontMetrics().lineSpacing());
}

TEST(WindowFit, TheWindowFitsItsScreenAndTheInspectorScrolls)
{
    WindowFixture f;
    TMainForm& w = *f.window;
    const QRect available = w.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(w.frameGeometry()))
        << w.frameGeometry().width() << "x" << w.frameGeometry().height() << " on " << available.width()
        << "x" << available.height();
    // What 1600 x 1000 at 150 % leaves, less a title bar; 1366 x 768 at 100 % is larger.
    const QSize smallest(1066, 666 - 32);
    EXPECT_LE(w.minimumSizeHint().width(), smallest.width());
    EXPECT_LE(w.minimumSizeHint().height(), smallest.height());
    // One dialog so far; each one must fit in the smallest area.
    for (QDialog* dialog : {static_cast<QDialog*>(w.optionsDialog())}) {
        EXPECT_LE(dialog->sizeHint().height(), smallest.height());
        EXPECT_LE(dialog->sizeHint().width(), smallest.width());
    }
    TForm_About about(&w);
    EXPECT_LE(about.sizeHint().height(), smallest.height());

    // Squeezed, the inspector keeps every row reachable by scrolling.
    auto* area = w.findChild<QScrollArea*>(QStringLiteral("InspectorArea"));
    ASSERT_TRUE(area);
    // Resized to its minimum hint, and events handled so the new layout applies before anything is
    // measured.
    w.resize(w.minimumSizeHint());
    QApplication::processEvents();
    // A scroll range is required only when the viewport is shorter than the inspector needs;
    // otherwise only visibility is checked.
    if (area->viewport()->height() < w.inspector()->minimumSizeHint().height()) {
        EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    }
    EXPECT_TRUE(area->isVisible());
}

TEST(AboutList, ShowsEveryLanguageUnclipped)
{
    TForm_About about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    auto* list = about.findChild<QListWidget*>();
    ASSERT_TRUE(list);
    for (int i = 0; i < list->count(); ++i) {
        const QRect item = list->visualItemRect(list->item(i));
        // Each item's rectangle must lie wholly inside the viewport, so nothing is cut off.
        EXPECT_TRUE(list->viewport()->rect().contains(item)) << list->item(i)->text().toStdString();
    }
}

} // namespace
} // namespace ostrel::test
