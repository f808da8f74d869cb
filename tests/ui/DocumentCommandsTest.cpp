// New, Open, Save, the question before unsaved changes are lost, and the chart exports of the
// window, with the dialogs answered from a script.
#include "WindowTestSupport.h"

#include "codegen/CodeGenerator.h"
#include "codegen/Languages.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"
#include "ui/ChartView.h"
#include "ui/CodePage.h"
#include "ui/DocumentActions.h"
#include "ui/ExportActions.h"
#include "ui/NodeInspector.h"
#include "ui/NodeTreeView.h"
#include "ui/ProjectTreeModel.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using Answer = WindowPrompts::Answer;
// The exact question the window asks before unsaved changes are lost; the tests compare the
// recorded questions against it.
const QString kQuestion = QStringLiteral("The file has been modified, do you save it ?");

class DocumentCommandsTest : public ::testing::Test
{
protected:
    TMainForm& w() { return *f.window; }
    // Typing into the inspector's caption editor changes the current node's caption, which marks
    // the document modified.
    void modify() { w().inspector()->captionEditor()->setPlainText(QStringLiteral("changed")); }
    WindowFixture f;
};

TEST_F(DocumentCommandsTest, StartsWithTheStartupDocumentDrawn)
{
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Pyrvane"));
    ASSERT_EQ(w().treeModel()->rowCount(), 1);
    // At start the tree has one top item, the startup document's root, with no children.
    EXPECT_EQ(w().treeView()->topIndex().data().toString(), QStringLiteral("New file"));
    EXPECT_EQ(w().treeModel()->rowCount(w().treeView()->topIndex()), 0);
    EXPECT_EQ(w().inspector()->values().caption, QStringLiteral("New file"));
    EXPECT_EQ(w().languageText(), QStringLiteral("C/Cpp"));
    EXPECT_FALSE(w().chartView()->image().isNull());
    // The startup root has no BaseWidth, whereas NewDocument gives its root BaseWidth 50.
    EXPECT_FALSE(hasAttr(w().document().root(), "BaseWidth"));
}

TEST_F(DocumentCommandsTest, CloseAsksAndOnlyASaveThatWroteLetsItGo)
{
    f.open(examplePath("factorial.xml"));
    // Never write into the examples: the document has no file yet.
    w().document().setFileName(QString());
    modify();
    ASSERT_TRUE(w().document().isModified());

    // Scripted answers are used in order; Cancel stops the close, so close returns false.
    f.prompts->answers = {Answer::Cancel};
    EXPECT_FALSE(w().close());
    // Yes, then the save dialog is cancelled: the changes must not be lost.
    f.prompts->answers = {Answer::Yes};
    // Yes with no save name queued leaves the save dialog unanswered, which counts as cancelled,
    // so the window stays open.
    EXPECT_FALSE(w().close());
    EXPECT_TRUE(w().document().isModified());
    // Each of the two close attempts asked the question once.
    EXPECT_EQ(f.prompts->questions, QStringList({kQuestion, kQuestion}));

    // Yes with a file name: written, then closed.
    const QString saved = f.dir.filePath(QStringLiteral("kept.xml"));
    f.prompts->answers = {Answer::Yes};
    f.prompts->saveNames = {saved};
    // This time the save dialog gets a name, the file is written and only then does the window
    // close.
    EXPECT_TRUE(w().close());
    ProjectDocument reread;
    ASSERT_TRUE(reread.load(saved).ok());
    EXPECT_EQ(attrQString(reread.root(), "Caption"), QStringLiteral("changed"));
    // Saving also writes the FileType and the window's current language into the root.
    EXPECT_EQ(attrQString(reread.root(), "FileType"), QStringLiteral("Ostrel"));
    EXPECT_EQ(attrQString(reread.root(), "Language"), w().languageText());
}

TEST_F(DocumentCommandsTest, NoClosesWithoutSavingAndAnUnmodifiedDocumentAsksNothing)
{
    // An unmodified document closes without asking anything.
    EXPECT_TRUE(w().close());
    EXPECT_TRUE(f.prompts->questions.isEmpty());
    // The first close hid the window; it is shown again before the second attempt.
    w().show();
    modify();
    // No lets the close go ahead without writing the changes.
    f.prompts->answers = {Answer::No};
    EXPECT_TRUE(w().close());
    EXPECT_EQ(f.prompts->questions, QStringList({kQuestion}));
}

TEST_F(DocumentCommandsTest, NewReplacesTheDocumentAndKeepsTheLanguage)
{
    f.open(examplePath("menu-loop.xml"));
    modify();
    f.prompts->answers = {Answer::No};
    // The No queued above answers the question about the modified menu-loop document.
    w().documentActions().NewDocument();
    const pugi::xml_node root = w().document().root();
    EXPECT_EQ(w().chartRoot(), root);
    EXPECT_EQ(w().currentNode(), root);
    EXPECT_EQ(attrInt(root, "BaseWidth"), 50);
    EXPECT_TRUE(w().document().fileName().isEmpty());
    EXPECT_FALSE(w().document().isModified());
    EXPECT_EQ(w().treeView()->topIndex().data().toString(), QStringLiteral("New file"));
    EXPECT_EQ(w().treeModel()->rowCount(w().treeView()->topIndex()), 0);
    EXPECT_EQ(w().inspector()->values().caption, QStringLiteral("New file"));
    // The language shown before New stays; here it is Delphi.
    EXPECT_EQ(w().languageText(), QStringLiteral("Delphi"));
}

TEST_F(DocumentCommandsTest, AFileThatCannotBeOpenedLeavesDocumentTreeAndChartAlone)
{
    f.open(examplePath("menu-loop.xml"));
    // Snapshots of the document text and the chart picture, compared after each failed open.
    const QByteArray text = w().document().toText();
    const QImage image = w().chartView()->image();
    // Three files failing in different ways: XML that is not well formed, a root without Mode, and
    // a Mode that is not an integer.
    for (const char* bad :
         {"bad-not-well-formed.xml", "bad-root-without-mode.xml", "bad-mode-not-integer.xml"}) {
        f.prompts->openNames = {fixturePath(bad)};
        w().documentActions().OpenDocument();
        EXPECT_EQ(w().document().toText(), text) << bad;
        EXPECT_EQ(w().treeView()->topIndex().data().toString(), QStringLiteral("Menu loop"));
        EXPECT_EQ(f.rowText({0}), QStringLiteral("RunMenu"));
        EXPECT_EQ(w().chartView()->image(), image);
    }
    // One error per file, and the message names the file that failed.
    ASSERT_EQ(f.prompts->errors.size(), 3);
    EXPECT_TRUE(f.prompts->errors[0].contains(QStringLiteral("bad-not-well-formed.xml")));
    // A file that does not exist is a fourth way to fail and adds one more error.
    f.prompts->openNames = {f.dir.filePath(QStringLiteral("missing.xml"))};
    w().documentActions().OpenDocument();
    EXPECT_EQ(f.prompts->errors.size(), 4);
    // The window still works on the old document.
    f.clickTreeItem(f.itemAt({0}));
    EXPECT_EQ(w().inspector()->values().caption, QStringLiteral("RunMenu"));
}

TEST_F(DocumentCommandsTest, SaveAsksForANameOnceAndAFailedWriteKeepsTheFlag)
{
    modify();
    const QString path = f.dir.filePath(QStringLiteral("first.xml"));
    f.prompts->saveNames = {path};
    // The document has no file name yet, so the first save takes the queued name from the save
    // dialog.
    EXPECT_TRUE(w().documentActions().SaveDocument());
    EXPECT_FALSE(w().document().isModified());
    EXPECT_EQ(w().document().fileName(), path);
    // The second save writes to the same file without a dialog.
    modify();
    w().inspector()->captionEditor()->setPlainText(QStringLiteral("again"));
    // Succeeding with an empty queue of save names shows no dialog was needed, since an unanswered
    // dialog counts as cancelled.
    EXPECT_TRUE(w().documentActions().SaveDocument());
    EXPECT_TRUE(f.prompts->saveNames.empty());
    ProjectDocument reread;
    ASSERT_TRUE(reread.load(path).ok());
    EXPECT_EQ(attrQString(reread.root(), "Caption"), QStringLiteral("again"));

    // A folder that does not exist cannot be written: the reason is shown, the flag stays.
    w().inspector()->captionEditor()->setPlainText(QStringLiteral("unsaved"));
    // Clearing the file name makes the next save ask for a name again, this time one inside a
    // folder that does not exist.
    w().document().setFileName(QString());
    f.prompts->saveNames = {f.dir.filePath(QStringLiteral("no/such/folder/x.xml"))};
    EXPECT_FALSE(w().documentActions().SaveDocument());
    EXPECT_TRUE(w().document().isModified());
    ASSERT_EQ(f.prompts->errors.size(), 1);
    // The error names the file that could not be written.
    EXPECT_TRUE(f.prompts->errors[0].contains(QStringLiteral("x.xml")));
}

TEST_F(DocumentCommandsTest, BitmapExportWritesThePictureAsShown)
{
    f.open(examplePath("factorial.xml"));
    // A node is selected first, so the compared picture is the one shown with that selection.
    f.clickTreeItem(f.itemAt({0}));
    for (const char* name : {"chart.png", "chart.bmp"}) {
        const QString path = f.dir.filePath(QString::fromLatin1(name));
        f.prompts->saveNames = {path};
        w().exportActions().SaveToBitmap();
        const QImage written(path);
        ASSERT_FALSE(written.isNull()) << name;
        // Both sides are converted to RGB32, so the comparison is pixel by pixel whatever format
        // each file was loaded in.
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
                  w().drawing().image.convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_TRUE(f.prompts->errors.isEmpty());
}

TEST_F(DocumentCommandsTest, VectorExportsWriteTheirFilesAndSaySo)
{
    f.open(examplePath("file-reader.xml"));
    const struct
    {
        const char* id;
        const char* file;
    } formats[] = {{"svg", "chart.svg"}, {"docx", "chart.docx"}, {"vsdx", "chart.vsdx"}};
    for (const auto& fmt : formats) {
        const QString path = f.dir.filePath(QString::fromLatin1(fmt.file));
        f.prompts->saveNames = {path};
        // Each format is chosen by its id; the file name comes from the scripted save dialog.
        w().exportActions().SaveToFormat(QString::fromLatin1(fmt.id));
        // More than 200 bytes shows the exporter wrote real content, not an empty file.
        EXPECT_GT(QFileInfo(path).size(), 200) << fmt.file;
    }
    EXPECT_TRUE(f.prompts->errors.isEmpty());
    ASSERT_EQ(f.prompts->informations.size(), 3);
    // One information message per export; the first is for SVG and keeps its carriage returns.
    EXPECT_EQ(f.prompts->informations[0], QStringLiteral("\r   ---   Export SVG successfully!   ---   \r"));
}

TEST_F(DocumentCommandsTest, GenerateFillsTheCodePageInTheSelectedLanguage)
{
    f.open(examplePath("factorial.xml"));
    w().selectLanguage(0);
    w().GenerateCode();
    // Generating switches the window to the code page, index 1.
    EXPECT_EQ(w().pages()->currentIndex(), 1);
    EXPECT_TRUE(w().codePage()->editor()->text().contains(QStringLiteral("function Factorial")));
    // Generating code does not mark the document modified.
    EXPECT_FALSE(w().document().isModified());
}

TEST_F(DocumentCommandsTest, SourceExportNeedsMoreThanTheFileNodeAndSavesTheDocumentsCode)
{
    // At start the document is only the file node, so the export is refused with an information
    // message and no save dialog.
    w().ExportToFile();
    EXPECT_EQ(f.prompts->informations,
              QStringList({QStringLiteral("Can not export to file when only one node! ")}));
    f.open(examplePath("factorial.xml"));
    const QString path = f.dir.filePath(QStringLiteral("factorial.pas"));
    f.prompts->saveNames = {path};
    w().ExportToFile();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("function Factorial"));
    // The written source uses CR LF line endings.
    EXPECT_TRUE(text.contains("\r\n"));
}

TEST_F(DocumentCommandsTest, TheTextDiagramsAreWrittenFromTheExportMenu)
{
    f.open(examplePath("menu-loop.xml"));
    const struct
    {
        QAction* action;
        const char* name;
        const char* start;
    } cases[] = {{w().actions().exportAction(QStringLiteral("mermaid")), "chart.mmd", "flowchart TD"},
                 {w().actions().exportAction(QStringLiteral("plantuml")), "chart.puml", "@startuml"}};
    for (const auto& c : cases) {
        const QString path = f.dir.filePath(QString::fromLatin1(c.name));
        f.prompts->saveNames = {path};
        c.action->trigger();
        EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join(QLatin1Char('\n')).toStdString();
        const QByteArray text = readFile(path);
        EXPECT_TRUE(text.startsWith(c.start)) << text.left(80).toStdString();
        // "Which choice" is a caption in menu-loop.xml, so its presence shows the chart's content
        // was written.
        EXPECT_TRUE(text.contains("Which choice")) << c.name;
    }
}

TEST_F(DocumentCommandsTest, ImportingSourceOpensANewUnsavedProjectInTheFilesLanguage)
{
    const QString source = fixturePath("import/BubbleSort.java");
    f.prompts->openNames = {source};
    w().ImportSource();
    ASSERT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w().languageText(), QStringLiteral("Java"));
    EXPECT_TRUE(w().document().fileName().isEmpty());
    // The import is modified and has no file name, so closing must ask before it is lost.
    EXPECT_TRUE(w().session().isModified()) << "closing must ask before the import is lost";
    EXPECT_EQ(w().currentNode(), w().document().root());
    EXPECT_GT(w().treeModel()->rowCount(w().treeView()->topIndex()), 0);
    EXPECT_FALSE(w().chartView()->image().isNull());

    // A file the reader cannot structure leaves the document as it was and says where.
    const QByteArray before = w().document().toText();
    // A block opened and never closed, which the reader cannot structure.
    const QString broken = writeFile(f.dir, QStringLiteral("broken.c"), "int main() { if (x) {\n");
    // The previous import left the session modified, so the question before replacing it is
    // answered No.
    f.prompts->answers = {Answer::No};
    f.prompts->openNames = {broken};
    w().ImportSource();
    ASSERT_EQ(f.prompts->errors.size(), 1);
    // The error starts with the file's path and a colon, followed by the place where reading
    // failed.
    EXPECT_TRUE(f.prompts->errors.first().startsWith(broken + QLatin1Char(':')))
        << f.prompts->errors.first().toStdString();
    EXPECT_EQ(w().document().toText(), before);
}

TEST_F(DocumentCommandsTest, CancellingAnImportLeavesTheDocumentAsItWas)
{
    f.open(examplePath("factorial.xml"));
    const QByteArray before = w().document().toText();
    std::string code = "int main() {\n";
    // 100,000 lines make the reading take long enough that Cancel is pressed while it still runs.
    for (int i = 0; i < 100000; ++i)
        code += "  if (x > " + std::to_string(i) + ") { y = 1; } else { z = y; }\n";
    code += "}\n";
    const QString source = writeFile(f.dir, QStringLiteral("big.c"), QByteArray::fromStdString(code));
    // The progress dialog's Cancel, pressed as soon as the window waits for the reading.
    bool cancelled = false;
    // A zero-delay timer fires only once the event loop runs, which happens while ImportSource
    // waits behind its progress dialog.
    QTimer::singleShot(0, &w(), [&] {
        for (QProgressDialog* progress : w().findChildren<QProgressDialog*>()) {
            progress->cancel();
            cancelled = true;
        }
    });
    f.prompts->openNames = {source};
    w().ImportSource();
    EXPECT_TRUE(cancelled);
    // The reading finishes on its own; its result goes nowhere.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w().document().toText(), before);
    EXPECT_FALSE(w().session().isModified());
}

TEST_F(DocumentCommandsTest, CodeFromTheClipboardIsPastedAsOneSetAndOneStep)
{
    f.open(examplePath("factorial.xml"));
    // The default language's index in the language list; pasted code is read in the selected
    // language.
    w().selectLanguage(languageItems()[DefaultLanguageIndex].index); // C/Cpp
    select(f, {0});
    const std::string before = contentText(w().document().root());
    // One statement and one if block, expected to become a set holding a CODE and an IF node.
    QGuiApplication::clipboard()->setText(QStringLiteral("total = 0;\nif (n > 1) {\n  total = n;\n}\n"));
    w().PasteCode();
    ASSERT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join(QLatin1Char('\n')).toStdString();
    const pugi::xml_node set = w().currentNode();
    ASSERT_EQ(modeOf(set), ModeSet);
    EXPECT_EQ(attrQString(set, "Caption"), QStringLiteral("Pasted code"));
    ASSERT_EQ(childCount(set), 2);
    EXPECT_EQ(modeOf(set.first_child()), ModeCode);
    EXPECT_EQ(modeOf(set.last_child()), ModeIf);
    // The whole paste is one undo step, so a single undo gives back the document as it was.
    EXPECT_EQ(w().session().undoStack().count(), 1);
    w().session().undoStack().undo();
    EXPECT_EQ(contentText(w().document().root()), before);

    // Code that cannot be read is refused with the reader's place.
    QGuiApplication::clipboard()->setText(QStringLiteral("if (x) {"));
    w().PasteCode();
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors.first().contains(QStringLiteral("1:")))
        << f.prompts->errors.first().toStdString();
    EXPECT_EQ(contentText(w().document().root()), before);

    // Python lines copied from inside a block keep their indentation and still paste.
    f.prompts->errors.clear();
    w().selectLanguage(findLanguageByText(QStringLiteral("Python"))->index);
    select(f, {0});
    // Lines indented as if copied from inside a block; the for line and its body must still be
    // read as one loop.
    QGuiApplication::clipboard()->setText(QStringLiteral("        total = 0\n        for i in range(n):\n"
                                                         "            total += i\n"));
    w().PasteCode();
    ASSERT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join(QLatin1Char('\n')).toStdString();
    const pugi::xml_node pasted = w().currentNode();
    ASSERT_EQ(childCount(pasted), 2);
    EXPECT_EQ(modeOf(pasted.last_child()), ModeFor);
    // The loop's Source keeps only the part after "for" and before the colon.
    EXPECT_EQ(attrQString(pasted.last_child(), "Source"), QStringLiteral("i in range(n)"));
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

QString iniText(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty string, so the checks below fail and print nothing of the
    // file.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(LanguageChoice, IsRememberedAtOnceAndTheCodeFollows)
{
    WindowFixture f;
    const QString ini = f.window->settingsPath();
    // The code page is shown first, so choosing a language must regenerate its text at once.
    f.window->pages()->setCurrentIndex(1);
    f.window->selectLanguage(3);
    QApplication::processEvents();
    // The choice reaches the ini file straight away, before the window is closed.
    EXPECT_TRUE(iniText(ini).contains(QStringLiteral("LanguageID=3"))) << iniText(ini).toStdString();
    std::string delphi;
    // Delphi code generated directly from the document must equal the code page's text.
    ASSERT_TRUE(
        GenerateCode(f.window->document().root(), GeneratorUnit::XMLPascal, TCodeGenOptions(), delphi).ok());
    EXPECT_EQ(f.window->codePage()->editor()->text().toStdString(), delphi);
}

TEST(LanguageChoice, IsRestoredAtStartAndAnInvalidOneIsLeftAlone)
{
    // 5 is the last item (Python); 6 is one past the list.
    for (const char* stored : {"3", "5", "6", "-1"}) {
        // A fresh folder and ini file for each stored value, so no run sees another's file.
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Options.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Main]\r\nLanguageID=") + stored + "\r\n");
        file.close();
        TMainForm window(ini);
        window.show();
        // 6 and -1 are outside the list, so the window keeps the default C/Cpp.
        const QString expected = QByteArray(stored) == "3"   ? QStringLiteral("Delphi")
                                 : QByteArray(stored) == "5" ? QStringLiteral("Python")
                                                             : QStringLiteral("C/Cpp");
        EXPECT_EQ(window.languageText(), expected) << stored;
        // The invalid value is left in the file unchanged rather than overwritten.
        EXPECT_TRUE(iniText(ini).contains(QStringLiteral("LanguageID=") + QString::fromLatin1(stored)))
            << stored;
        window.close();
    }
}

} // namespace
} // namespace ostrel::test
