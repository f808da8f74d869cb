/*
 * Exports every bundled example project, plus one fixture, to .vsdx through the command-line tool.
 * It then converts all the drawings to PDF in a single headless LibreOffice run and pulls each
 * PDF's text out with pdftotext. Finally it checks that every text line stored on the drawing's
 * first page appears in the rendered text. Whitespace is stripped on both sides before comparing.
 * All exports must finish before the conversion, and each PDF is found by the base name of its
 * drawing.
 */
#include "../common/MissingTool.h"
#include "VisioTestSupport.h"

#include "export/ZipPackage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Every text a page shows, line by line, as the package holds it.
QStringList pageTexts(const QString& vsdx)
{
    std::vector<std::pair<QString, QByteArray>> parts;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void; a failed read is reported and the loop runs over whatever parts were returned.
    EXPECT_TRUE(ZipPackage::read(vsdx, parts).ok());
    QStringList texts;
    for (const auto& [name, data] : parts) {
        // Only the first page part is searched, so texts on any other page are never checked.
        if (name != QLatin1String("visio/pages/page1.xml"))
            continue;
        pugi::xml_document doc;
        doc.load_buffer(data.constData(), size_t(data.size()));
        for (pugi::xpath_node t : doc.select_nodes("//Text")) {
            // pugixml's text() yields only the node's first character-data child; each of its
            // lines becomes one entry.
            for (const QString& line : QString::fromUtf8(t.node().text().get()).split(QLatin1Char('\n'))) {
                // Blank lines are dropped because an empty string would match any rendered text.
                if (!line.trimmed().isEmpty())
                    texts << line;
            }
        }
    }
    return texts;
}

QString withoutBlanks(QString text)
{
    // Every whitespace character goes, line breaks included, so text that LibreOffice wraps or
    // pdftotext spaces differently still matches, e.g. "a < b" and "a<b".
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

int run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    // Five minutes (300000 ms); a timeout or a program that fails to start both give -1.
    if (!p.waitForFinished(300000))
        return -1;
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    // A crash gives -1, since exitCode carries no meaning after an abnormal exit.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The user's road: open a project, export it from the command line, open the drawing in
// LibreOffice Draw. Every text of the drawing must come out on the rendered page.
TEST(VsdxInLibreOffice, BundledExamplesOpenInDrawWithAllTheirTexts)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (soffice.isEmpty() || pdftotext.isEmpty())
        OSTREL_SKIP_WITHOUT_TOOL("LibreOffice (soffice) and pdftotext are needed to open the drawings");

    QStringList projects;
    for (const QFileInfo& f :
         QDir(QStringLiteral(OSTREL_EXAMPLES)).entryInfoList({QStringLiteral("*.xml")}, QDir::Files))
        projects << f.absoluteFilePath();
    projects << QStringLiteral(OSTREL_FIXTURES "/visio-every-kind.xml");

    const QString out = scratchFolder("libreoffice");
    QStringList drawings;
    for (const QString& project : projects) {
        const QString vsdx =
            out + QLatin1Char('/') + QFileInfo(project).completeBaseName() + QStringLiteral(".vsdx");
        ASSERT_EQ(
            run(QStringLiteral(OSTREL_CLI), {QStringLiteral("export"), project, QStringLiteral("-o"), vsdx}),
            0)
            << project.toStdString();
        drawings << vsdx;
    }
    // A private profile under the scratch folder, given as a file URL as -env:UserInstallation
    // expects, so the run does not touch the user's own LibreOffice profile.
    const QString profile = QUrl::fromLocalFile(out + QStringLiteral("/profile")).toString();
    ASSERT_EQ(run(soffice, QStringList({QStringLiteral("-env:UserInstallation=") + profile,
                                        QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                        QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                        QStringLiteral("--outdir"), out}) +
                               drawings),
              0);

    for (const QString& vsdx : drawings) {
        const QString pdf =
            out + QLatin1Char('/') + QFileInfo(vsdx).completeBaseName() + QStringLiteral(".pdf");
        // No PDF means LibreOffice could not open that drawing.
        ASSERT_TRUE(QFileInfo::exists(pdf)) << vsdx.toStdString() << " did not open";
        QString rendered;
        // "-" sends the text to standard output, which run captures into rendered.
        ASSERT_EQ(run(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")}, &rendered), 0);
        rendered = withoutBlanks(rendered);
        const QStringList texts = pageTexts(vsdx);
        // Every exported flow is expected to carry START and END lines.
        EXPECT_TRUE(texts.contains(QStringLiteral("START")) && texts.contains(QStringLiteral("END")));
        for (const QString& t : texts)
            EXPECT_TRUE(rendered.contains(withoutBlanks(t)))
                << QFileInfo(vsdx).fileName().toStdString() << ": " << t.toStdString();
    }
}

} // namespace
} // namespace ostrel::test
