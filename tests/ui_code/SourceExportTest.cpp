// "Export to source code file": the refusal for a tree of one node, generation first for a blank
// editor only, the text saved as shown, cancelling, and the save dialog with its question before a
// file is replaced.
#include "ui/SourceExport.h"
#include "model/ProjectDocument.h"
#include "ui/CodePage.h"
#include "ui/WindowPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

#include <memory>

namespace ostrel {
namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class SourceExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(document.load(QStringLiteral(OSTREL_FIXTURES "/function-with-if.xml")).ok());
        target = dir.filePath(QStringLiteral("NewFunction.c"));
    }

    SourceExportOutcome run(int nodeCount)
    {
        return exportToSourceFile(
            nodeCount, page,
            [this] {
                ++asked;
                return answer;
            },
            [this] {
                ++generated;
                return page.generate(document.root(), *findLanguageByText(QStringLiteral("C/Cpp")),
                                     TVornConfig());
            });
    }

    QTemporaryDir dir;
    ProjectDocument document;
    CodePage page;
    QString target;
    QString answer; // what the file dialog answers; empty is Cancel
    int asked = 0;
    int generated = 0;
};

TEST_F(SourceExportTest, TreeOfTheTopNodeAloneIsRefusedBeforeAnythingElse)
{
    answer = target;
    const SourceExportOutcome outcome = run(1);
    EXPECT_EQ(outcome.kind, SourceExportOutcome::OnlyOneNode);
    EXPECT_EQ(outcome.message, QStringLiteral("Can not export to file when only one node! "));
    EXPECT_EQ(generated, 0);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(SourceExportTest, BlankEditorIsGeneratedFirstThenSaved)
{
    page.editor()->setText(QStringLiteral("  \r\n\r\n\t"));
    answer = target;
    const SourceExportOutcome outcome = run(2); // the top node and one function
    EXPECT_EQ(outcome.kind, SourceExportOutcome::Saved);
    EXPECT_TRUE(outcome.generatedFirst);
    EXPECT_EQ(generated, 1);
    EXPECT_EQ(outcome.path, target);
    const QByteArray saved = readFile(target);
    EXPECT_TRUE(saved.contains("void NewFunction();\r\n")) << saved.toStdString();
    EXPECT_EQ(saved, page.editor()->text().toUtf8());
}

TEST_F(SourceExportTest, TextInTheEditorIsSavedAsShownWithoutRegenerating)
{
    // Hand-edited text, or code of an earlier generation in another language, stays what it is.
    page.editor()->setText(QStringLiteral("program Edited;\nbegin\nend."));
    answer = target;
    const SourceExportOutcome outcome = run(5);
    EXPECT_EQ(outcome.kind, SourceExportOutcome::Saved);
    EXPECT_FALSE(outcome.generatedFirst);
    EXPECT_EQ(generated, 0);
    EXPECT_EQ(readFile(target), QByteArray("program Edited;\r\nbegin\r\nend."));
}

TEST_F(SourceExportTest, CancelledDialogWritesNothing)
{
    page.editor()->setText(QStringLiteral("int x;"));
    answer.clear();
    const SourceExportOutcome outcome = run(3);
    EXPECT_EQ(outcome.kind, SourceExportOutcome::Cancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(SourceExportTest, FailedGenerationStopsBeforeTheDialog)
{
    pugi::xml_node root = document.root();
    root.remove_children();
    root.append_child("IF").append_attribute("Mode") = "301"; // no branches to generate
    answer = target;
    const SourceExportOutcome outcome = run(2);
    EXPECT_EQ(outcome.kind, SourceExportOutcome::Failed);
    EXPECT_FALSE(outcome.message.isEmpty());
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(SourceExportTest, UnwritableFileIsReportedWithItsName)
{
    page.editor()->setText(QStringLiteral("int x;"));
    answer = dir.path(); // a folder
    const SourceExportOutcome outcome = run(2);
    EXPECT_EQ(outcome.kind, SourceExportOutcome::Failed);
    EXPECT_TRUE(outcome.message.contains(dir.path()));
}

TEST(SourceFileDialog, OffersEveryFileAddsNoExtensionAndAsksBeforeReplacing)
{
    std::unique_ptr<QFileDialog> dialog(
        createSaveFileDialog(nullptr, QStringLiteral("Ostrel file(*.*)"), QString()));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Ostrel file(*.*)")});
    EXPECT_TRUE(dialog->defaultSuffix().isEmpty());
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(SourceFileDialog, ChoosingAnExistingFileAsksAndNoKeepsTheDialogOpen)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("main.c"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    std::unique_ptr<QFileDialog> dialog(
        createSaveFileDialog(nullptr, QStringLiteral("Ostrel file(*.*)"), QString()));
    // The platform's own dialog cannot be driven here; Qt's asks the same question.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setDirectory(dir.path());
    dialog->selectFile(existing);
    dialog->open();

    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString question;
        // Answers the question once it is up; the timer dies with this round, asked or not.
        QTimer answerer;
        answerer.setSingleShot(true);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question = box->text();
                box->button(answer)->click();
            }
        });
        answerer.start(0);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Save)->click();
        EXPECT_TRUE(question.contains(QStringLiteral("main.c"))) << question.toStdString();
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
