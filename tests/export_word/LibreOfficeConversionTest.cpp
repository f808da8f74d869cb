// The written documents open in a real word processor: LibreOffice converts them to PDF, and
// every text the export put into a shape is on the single page. Runs only where `soffice` is
// installed.

#include "../common/MissingTool.h"
#include "RecordingWord.h"

#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "export/word/DocxConnection.h"
#include "export/word/ExportWord.h"
#include "model/ProjectDocument.h"
#include "model/RepairNode.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// pdftotext breaks lines and spaces text its own way. Removing all whitespace from both sides lets
// a shape's text match however the page wrapped it.
QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// One converted input: its base name, which names the .docx and .pdf, and the non-empty lines of
// text the export put into shapes.
struct Converted
{
    QString name;
    QStringList texts; // what the export wrote into shapes, line by line
};

TEST(LibreOfficeConversion, BundledExamplesOpenAsOnePageWithEveryShapeText)
{
    // Both tools are looked up on PATH. If either is missing the test is skipped rather than
    // failed.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (soffice.isEmpty() || pdftotext.isEmpty())
        OSTREL_SKIP_WITHOUT_TOOL("LibreOffice (soffice) and pdftotext are needed to check the documents");

    QStringList inputs;
    for (const QFileInfo& f :
         QDir(QStringLiteral(OSTREL_EXAMPLES)).entryInfoList({QStringLiteral("*.xml")}, QDir::Files))
        inputs << f.absoluteFilePath();
    // Every bundled example plus the fixture with one element of each kind, so each figure's text
    // reaches a real document.
    inputs << QStringLiteral(OSTREL_FIXTURES "/word-every-kind.xml");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<Converted> converted;
    QStringList documents;
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        // As the chart page shows a file right after it is opened: the whole tree expanded.
        ProjectDocument project;
        const Result loaded = project.load(input);
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        // The same steps the chart page takes on opening a file: repair the tree, expand every
        // subtree, then lay it out. The refresh's scale then becomes the export zoom.
        RepairNode(project.root());
        SyncSubtreeExpandedAll(project.root());
        TVornConfig settings;
        ChartDrawing drawing;
        ASSERT_TRUE(RefreshChart(project.root(), {}, settings, {}, drawing).ok());
        settings.Zoom = drawing.scale;

        WordRecorder recorder;
        RecordingConnection recording(recorder);
        WordExport recordingExport(recording);
        // A first export goes to the recorder only to learn the shape texts. The same settings are
        // used for the real .docx written next.
        ASSERT_TRUE(
            ExportChartWord(recordingExport, project.root(), QStringLiteral("x.docx"), settings).ok());
        Converted c{QFileInfo(input).completeBaseName(), {}};
        for (const auto& shape : recorder.shapes) {
            // Texts may hold CR LF, CR or LF line breaks. Each line is checked on its own, and
            // blank lines are dropped.
            if (shape->text)
                c.texts << shape->text->split(QRegularExpression(QStringLiteral("\r\n|\r|\n")),
                                              Qt::SkipEmptyParts);
        }
        ASSERT_FALSE(c.texts.isEmpty());

        const QString path = dir.filePath(c.name + QStringLiteral(".docx"));
        // The real document is written here through the .docx connection, into the temporary
        // directory.
        DocxConnection connection;
        WordExport exportWord(connection);
        const Result written = ExportChartWord(exportWord, project.root(), path, settings);
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
        documents << path;
        converted.push_back(c);
    }

    // One LibreOffice run converts them all; its own profile keeps it apart from any user's.
    QProcess convert;
    convert.setWorkingDirectory(dir.path());
    // The private profile under the temporary directory lets the headless run start without an
    // existing user profile and keeps it apart from any running instance. All documents are
    // converted in one call.
    convert.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=file://") +
                                           dir.filePath(QStringLiteral("profile")),
                                       QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                       QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                       QStringLiteral("--outdir"), dir.path()} +
                               documents);
    // Waits up to five minutes, since the run converts every document at once.
    ASSERT_TRUE(convert.waitForFinished(300000)) << "LibreOffice did not finish";

    for (const Converted& c : converted) {
        SCOPED_TRACE(c.name.toStdString());
        const QString pdf = dir.filePath(c.name + QStringLiteral(".pdf"));
        ASSERT_TRUE(QFileInfo::exists(pdf)) << "LibreOffice could not convert the document";
        QProcess text;
        // -raw keeps the text in content-stream order. "-" sends it to standard output.
        text.start(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString content = QString::fromUtf8(text.readAllStandardOutput());
        // pdftotext ends each page with a form feed, so exactly one means the drawing fits on a
        // single page.
        EXPECT_EQ(content.count(QLatin1Char('\f')), 1) << "the chart is one drawing on one page";
        const QString flat = withoutBlanks(content);
        for (const QString& line : c.texts)
            EXPECT_TRUE(flat.contains(withoutBlanks(line))) << line.toStdString();
    }
}

} // namespace
} // namespace ostrel::test
