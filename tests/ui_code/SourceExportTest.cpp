// "Export to source code file": the refusal for a tree of one node, a fresh generation of the
// document written whatever the Code page shows, the language's line breaks, cancelling, failures,
// and the save dialog with its question before a file is replaced.
#include "ui/SourceExport.h"
#include "codegen/CodeGenerator.h"
#include "model/ProjectDocument.h"
#include "ui/WindowPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace ostrel {
namespace {

// Returns the file's raw bytes so that line breaks are compared exactly. A file that cannot be
// opened fails the test with its path in the message.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Each test gets its own temporary folder and a freshly loaded document. target is a file name
// inside that folder which no test creates beforehand, so whether it exists afterwards shows
// whether anything was written.
class SourceExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path below lives in this folder, so without a valid folder the test stops here.
        ASSERT_TRUE(dir.isValid());
        // load reports through a result object; only ok() is checked before the tests use
        // document.root().
        ASSERT_TRUE(document.load(QStringLiteral(OSTREL_FIXTURES "/function-with-if.xml")).ok());
        target = dir.filePath(QStringLiteral("NewFunction.c"));
    }

    // Runs the export with two counting callbacks. The generator callback increments generated and
    // builds code from the document root for the named language. The dialog callback increments
    // asked and returns answer. Which counters moved tells a test how far the export got.
    // languageText must be a text that findLanguageByText knows, because its result is used
    // without a check.
    SourceExportOutcome run(int nodeCount, const char* languageText = "C/Cpp")
    {
        const LanguageItem* language = findLanguageByText(QLatin1String(languageText));
        return exportToSourceFile(
            nodeCount,
            [this, language](std::string& code) {
                // The counter goes up before generation starts, so a failing generation still
                // counts as having been tried.
                ++generated;
                return GenerateCode(document.root(), language->unit, TCodeGenOptions(), code);
            },
            [this] {
                // One count per time the export asks for a file name.
                ++asked;
                return answer;
            },
            language->lineBreak);
    }

    QTemporaryDir dir;
    ProjectDocument document;
    QString target;
    QString answer; // what the file dialog answers; empty is Cancel
    // Number of times the file dialog was asked for a name.
    int asked = 0;
    // Number of code generations the export requested.
    int generated = 0;
};

TEST_F(SourceExportTest, TreeOfTheTopNodeAloneIsRefusedBeforeAnythingElse)
{
    // The dialog would hand back a real path. A missing file therefore shows the refusal itself,
    // not a cancelled dialog.
    answer = target;
    const SourceExportOutcome outcome = run(1);
    EXPECT_EQ(outcome.kind, SourceExportOutcome::OnlyOneNode);
    EXPECT_EQ(outcome.message, QStringLiteral("Can not export to file when only one node! "));
    // Both counters at zero: the one-node check comes before generation and before the dialog.
    EXPECT_EQ(generated, 0);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(SourceExportTest, FileHoldsAFreshGenerationWithTheLanguagesLineBreaks)
{
    // Every round writes to the same target. Each comparison therefore reads only the file that
    // round wrote.
    for (const char* text : {"C/Cpp", "Delphi", "Python"}) {
        SCOPED_TRACE(text);
        const LanguageItem* language = findLanguageByText(QLatin1String(text));
        answer = target;
        const SourceExportOutcome outcome = run(2, text); // the top node and one function
        EXPECT_EQ(outcome.kind, SourceExportOutcome::Saved);
        EXPECT_EQ(outcome.path, target);
        std::string expected;
        // The test generates the expected text itself. This call is not counted in generated.
        ASSERT_TRUE(GenerateCode(document.root(), language->unit, TCodeGenOptions(), expected).ok());
        const QByteArray saved = readFile(target);
        // The saved bytes equal the generator's output exactly, so nothing is added or dropped on
        // the way to the file.
        EXPECT_EQ(saved, QByteArray::fromStdString(expected));
        // A language whose break is "\r\n" must leave at least one CRLF in the file; any other
        // language must leave none.
        EXPECT_EQ(saved.contains("\r\n"), QByteArray(language->lineBreak) == "\r\n");
    }
    // Three exports, three generations: each export generates the code again instead of reusing
    // earlier text.
    EXPECT_EQ(generated, 3);
}

// writeSourceText is exercised on its own, without a dialog or a document.
TEST_F(SourceExportTest, LineBreaksOfAnyKindAreWrittenAsTheLanguagesOwn)
{
    // Every "\r\n", "\n" or lone "\r" becomes the given break. For example, "a\r\nb\nc\rd" with
    // "\r\n" gives three CRLFs. A final break stays a single break, and "x = 1\r\ny = 2\r" with
    // "\n" ends with exactly two LFs. Empty text gives an empty file.
    const struct
    {
        const char* text;
        const char* lineBreak;
        QByteArray file;
    } cases[] = {
        {"a\r\nb\nc\rd", "\r\n", "a\r\nb\r\nc\r\nd"},
        {"last line ends\n", "\r\n", "last line ends\r\n"},
        {"\n\n", "\r\n", "\r\n\r\n"},
        {"", "\r\n", ""},
        {"x = 1\r\ny = 2\r", "\n", "x = 1\ny = 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case replaces the previous case's file; the write must report ok().
        ASSERT_TRUE(writeSourceText(target, c.text, c.lineBreak).ok());
        EXPECT_EQ(readFile(target), c.file);
    }
}

TEST_F(SourceExportTest, CancelledDialogWritesNothing)
{
    // An empty answer plays the part of the Cancel button.
    answer.clear();
    // Three nodes, so the one-node refusal does not apply and the dialog is reached.
    const SourceExportOutcome outcome = run(3);
    EXPECT_EQ(outcome.kind, SourceExportOutcome::Cancelled);
    EXPECT_EQ(asked, 1);
    // The folder stays completely empty: no target file and no other file left behind.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(SourceExportTest, FailedGenerationStopsBeforeTheDialog)
{
    // All of the document's children are replaced by a single IF node, which GenerateCode cannot
    // turn into code.
    pugi::xml_node root = document.root();
    root.remove_children();
    root.append_child("IF").append_attribute("Mode") = "301"; // no branches to generate
    answer = target;
    // The node count is passed separately from the document, so 2 only has to get past the
    // one-node check.
    const SourceExportOutcome outcome = run(2);
    EXPECT_EQ(outcome.kind, SourceExportOutcome::Failed);
    EXPECT_FALSE(outcome.message.isEmpty());
    // asked at zero: generation runs before the dialog, so a failed generation never shows it.
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(SourceExportTest, UnwritableFileIsReportedWithItsName)
{
    // The dialog answers with the temporary folder itself, which cannot be opened as a file for
    // writing.
    answer = dir.path(); // a folder
    const SourceExportOutcome outcome = run(2);
    EXPECT_EQ(outcome.kind, SourceExportOutcome::Failed);
    // The failure message must name the path that could not be written.
    EXPECT_TRUE(outcome.message.contains(dir.path()));
}

// Checks how createSaveFileDialog sets up the dialog, without showing it.
TEST(SourceFileDialog, OffersEveryFileAddsNoExtensionAndAsksBeforeReplacing)
{
    // The dialog has no parent, so the unique_ptr is its only owner and deletes it.
    std::unique_ptr<QFileDialog> dialog(
        createSaveFileDialog(nullptr, QStringLiteral("Ostrel file(*.*)"), QString()));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Ostrel file(*.*)")});
    // With no default suffix, a name typed without an extension is kept exactly as typed.
    EXPECT_TRUE(dialog->defaultSuffix().isEmpty());
    // The overwrite confirmation is left switched on, so Qt asks before replacing a file.
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(SourceFileDialog, ChoosingAnExistingFileAsksAndNoKeepsTheDialogOpen)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("main.c"));
    QFile file(existing);
    // An empty main.c is created so that the dialog finds an existing file under the chosen name.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    std::unique_ptr<QFileDialog> dialog(
        createSaveFileDialog(nullptr, QStringLiteral("Ostrel file(*.*)"), QString()));
    // The platform's own dialog cannot be driven here; Qt's asks the same question.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setDirectory(dir.path());
    dialog->selectFile(existing);
    // open() shows the dialog without blocking, unlike exec(), so the test keeps control and can
    // press its buttons.
    dialog->open();

    // No comes first, because Yes accepts the dialog. After a No the same open dialog is still
    // there for the second round.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString question;
        // Answers the question once it is up; the timer dies with this round, asked or not.
        QTimer answerer;
        // start(0) makes the timer fire from the first event loop that runs next. That loop is the
        // confirmation box's own modal loop, started by the Save click below.
        answerer.setSingleShot(true);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            // Only a message box on top is answered. If none is up, question stays empty and the
            // check after the click fails.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question = box->text();
                box->button(answer)->click();
            }
        });
        answerer.start(0);
        // The non-native dialog's button box holds the Save button that triggers the overwrite
        // question.
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        // The click returns only after the question box has been answered inside its modal loop.
        buttons->button(QDialogButtonBox::Save)->click();
        EXPECT_TRUE(question.contains(QStringLiteral("main.c"))) << question.toStdString();
        // No leaves the dialog open and unaccepted. Yes accepts it with the existing file as the
        // selection.
        if (answer == QMessageBox::No) {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_NE(dialog->result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_EQ(dialog->selectedFiles(), QStringList{existing});
        }
    }
}

} // namespace
} // namespace ostrel
