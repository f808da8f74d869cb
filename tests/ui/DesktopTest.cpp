// What a desktop program on Linux is expected to offer besides the chart itself: PDF output and
// printing, an install that desktops pick up, a memory of the last session, zooming with the
// wheel and moving through the tree with the keys.
#include "WindowTestSupport.h"

#include "export/pdf/PdfExport.h"
#include "model/XmlAttributes.h"
#include "ui/ChartView.h"
#include "ui/DocumentActions.h"
#include "ui/ExportActions.h"
#include "ui/NodeInspector.h"
#include "ui/NodeTreeView.h"
#include "ui/WindowMemory.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdio>

namespace ostrel::test {
namespace {

// Runs a tool and gives its standard output; nothing when the tool is not installed.
std::optional<QString> runTool(const QString& tool, const QStringList& args, int* exitCode = nullptr)
{
    // QStandardPaths::findExecutable searches the PATH and returns an empty string when the tool
    // is not there, so callers get std::nullopt and can skip their check instead of failing.
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(path, args);
    // Waits up to one minute; the output is read afterwards either way, and the exit code comes
    // from QProcess::exitCode.
    process.waitForFinished(60000);
    // exitCode is only written when the tool was found, so a caller's starting value (such as
    // status = -1 in the install test) survives when it was not.
    if (exitCode)
        *exitCode = process.exitCode();
    // Standard output and standard error are joined into one text, so whatever a tool says on
    // either stream can be searched or printed when an expectation fails.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

void skipping(const char* tool)
{
    // Only prints, so the test still passes on a machine without the tool; the note shows up in
    // the test log.
    std::printf("skipped: %s is not installed\n", tool);
}

TEST(PdfOutput, CarriesEveryCaptionAsTextOnAPageOfTheChartsSize)
{
    WindowFixture f;
    f.open(examplePath("menu-loop.xml"));
    const QString path = f.dir.filePath(QStringLiteral("chart.pdf"));
    // The scripted prompts answer SaveToPdf's dialogs: the first choice picks the page size, the
    // first save name picks the file.
    f.prompts->choices = {QStringLiteral("The chart's own size")};
    f.prompts->saveNames = {path};
    f.window->exportActions().SaveToPdf();
    ASSERT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join(QLatin1Char(' ')).toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // "%PDF-" is the signature every PDF file starts with, checked before any outside tool so the
    // type is tested even when pdftotext is missing.
    EXPECT_TRUE(file.read(5) == "%PDF-");
    // The output name "-" makes pdftotext write the text to standard output, which runTool
    // returns.
    const std::optional<QString> text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!text) {
        skipping("pdftotext");
        return;
    }
    QString flat = *text;
    // pdftotext can break a long caption over several lines; turning line breaks into spaces lets
    // multi-word captions such as "Until the user" still match.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (const char* caption : {"START", "END", "Until the user", "Show the menu", "Nothing typed?", "Hello",
                                "Tell the time", "Anything else", "Say goodbye", "Main program"})
        EXPECT_TRUE(flat.contains(QString::fromLatin1(caption))) << caption;
    const std::optional<QString> info = runTool(QStringLiteral("pdfinfo"), {path});
    if (info) {
        // One chart pixel is three quarters of a point.
        const QSize image = f.window->drawing().image.size();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts")).match(*info);
        ASSERT_TRUE(m.hasMatch()) << info->toStdString();
        EXPECT_NEAR(m.captured(1).toDouble(), image.width() * 0.75, 1.0);
        EXPECT_NEAR(m.captured(2).toDouble(), image.height() * 0.75, 1.0);
    }
}

TEST(PdfOutput, FitsAPaperSizeOrSpreadsOverPagesAtFullSize)
{
    WindowFixture f;
    f.open(examplePath("menu-loop.xml"));
    const ExportInput input = f.window->exportActions().input();
    const QString a4 = f.dir.filePath(QStringLiteral("a4.pdf"));
    // With a named paper size the chart is fitted onto that paper; pdfinfo adds the standard name
    // in brackets when the page matches it.
    ASSERT_TRUE(writeChartPdf(input, a4, paperSizeNamed(QStringLiteral("a4"))).ok());
    if (const std::optional<QString> info = runTool(QStringLiteral("pdfinfo"), {a4})) {
        EXPECT_TRUE(info->contains(QStringLiteral("(A4)"))) << info->toStdString();
    }
    // paperSizeNamed gives an empty optional for a name it does not know, and B7 must be one of
    // those.
    EXPECT_FALSE(paperSizeNamed(QStringLiteral("B7")));

    // Pages of 200 by 300 chart pixels: the chart is cut into columns and rows of them.
    QFile sink(f.dir.filePath(QStringLiteral("tiles.pdf")));
    ASSERT_TRUE(sink.open(QIODevice::WriteOnly));
    QPdfWriter pdf(&sink);
    pdf.setResolution(96);
    // Starts at one because the writer already has its first page; the callback runs only for each
    // further page, so afterwards pages holds the total.
    int pages = 1;
    // The callback both counts and opens the next page, handing QPdfWriter::newPage's result back
    // to paintChartPages.
    paintChartPages(input, pdf, QRectF(0, 0, 200, 300), 1.0, false, [&] {
        ++pages;
        return pdf.newPage();
    });
    const QSize chart = input.image.size();
    // Ceiling division in each direction: a 450 by 700 pixel chart needs (450+199)/200 = 3 columns
    // and (700+299)/300 = 3 rows, so 9 pages.
    EXPECT_EQ(pages, ((chart.width() + 199) / 200) * ((chart.height() + 299) / 300));

    // A chart that was never laid out is refused with a reason.
    ExportInput empty;
    // A default ExportInput and no paper size: the call must return a failed Result rather than
    // write a file.
    EXPECT_FALSE(writeChartPdf(empty, f.dir.filePath(QStringLiteral("none.pdf")), std::nullopt).ok());
}

TEST(DesktopInstall, PutsProgramMenuEntryIconsMimeTypeAndManualWhereDesktopsLook)
{
    QTemporaryDir prefix;
    QProcess install;
    // Installs the build tree into a temporary prefix, so the test never writes into the system's
    // own folders.
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(OSTREL_BUILD_DIR),
                                            QStringLiteral("--prefix"), prefix.path()});
    // Two minutes at most; a hung install fails the test here instead of blocking it.
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    const QDir root(prefix.path());
    for (const char* file :
         {"bin/ostrel", "share/applications/ostrel.desktop", "share/mime/packages/ostrel.xml",
          "share/man/man1/ostrel.1", "share/icons/hicolor/scalable/apps/ostrel.svg",
          "share/icons/hicolor/48x48/apps/ostrel.png", "share/icons/hicolor/256x256/apps/ostrel.png",
          "share/icons/hicolor/48x48/mimetypes/application-x-ostrel-project.png"})
        EXPECT_TRUE(QFileInfo::exists(root.filePath(QString::fromLatin1(file)))) << file;
    // Loading the 48 by 48 icon checks that the file is a readable image of that size, not only
    // that a file of that name exists.
    EXPECT_EQ(QImage(root.filePath(QStringLiteral("share/icons/hicolor/48x48/apps/ostrel.png"))).size(),
              QSize(48, 48));

    int status = -1;
    if (auto out = runTool(QStringLiteral("desktop-file-validate"),
                           {root.filePath(QStringLiteral("share/applications/ostrel.desktop"))}, &status)) {
        EXPECT_EQ(status, 0) << out->toStdString();
    } else {
        skipping("desktop-file-validate");
    }
    // update-mime-database builds a file per type from the installed package; that
    // application/x-ostrel-project.xml appears afterwards shows the package declares the type.
    if (auto out = runTool(QStringLiteral("update-mime-database"),
                           {root.filePath(QStringLiteral("share/mime"))}, &status)) {
        EXPECT_EQ(status, 0) << out->toStdString();
        EXPECT_TRUE(
            QFileInfo::exists(root.filePath(QStringLiteral("share/mime/application/x-ostrel-project.xml"))));
    } else {
        skipping("update-mime-database");
    }
}

TEST(WindowMemoryTest, KeepsRecentFilesFolderAndLayout)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("memory.conf"));
    {
        // The inner block destroys this WindowMemory and its QSettings, which writes the ini file
        // before the second instance reads it.
        WindowMemory memory(std::make_unique<QSettings>(ini, QSettings::IniFormat));
        // Ten different files, then p5 again: the list is kept newest first, capped at
        // MaxRecentFiles, and a re-added file moves to the front instead of appearing twice.
        for (int i = 0; i < 10; ++i)
            memory.addRecentFile(dir.filePath(QStringLiteral("p%1.xml").arg(i)));
        memory.addRecentFile(dir.filePath(QStringLiteral("p5.xml")));
        memory.setLastFolder(dir.path());
    }
    WindowMemory memory(std::make_unique<QSettings>(ini, QSettings::IniFormat));
    const QStringList files = memory.recentFiles();
    ASSERT_EQ(files.size(), WindowMemory::MaxRecentFiles);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("p5.xml")));
    EXPECT_TRUE(files[1].endsWith(QStringLiteral("p9.xml")));
    EXPECT_EQ(files.filter(QStringLiteral("p5.xml")).size(), 1);
    EXPECT_EQ(memory.lastFolder(), dir.path());
}

TEST(WindowMemoryTest, TheWindowListsOpenedFilesAndRestoresItsSplitters)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("memory.conf"));
    {
        WindowFixture f;
        // On a memory file that is still empty setMemory returns false; the second window, given
        // the file the first one wrote, gets true.
        EXPECT_FALSE(f.window->setMemory(
            std::make_shared<WindowMemory>(std::make_unique<QSettings>(ini, QSettings::IniFormat))));
        // Opening through documentActions is what records the file in the memory and fills the
        // recent-files menu.
        ASSERT_TRUE(f.window->documentActions().openFile(examplePath("primes.xml")).ok());
        ASSERT_EQ(f.window->memory()->recentFiles().size(), 1);
        EXPECT_TRUE(f.window->memory()->recentFiles()[0].endsWith(QStringLiteral("primes.xml")));
        EXPECT_TRUE(f.window->actions().menuRecentFiles->isEnabled());
        EXPECT_EQ(f.window->actions().menuRecentFiles->actions().size(), 1);
    }
    WindowFixture g;
    EXPECT_TRUE(g.window->setMemory(
        std::make_shared<WindowMemory>(std::make_unique<QSettings>(ini, QSettings::IniFormat))));
    // QList::value(0) gives nullptr when the menu has no actions, so a missing entry fails the
    // assertion instead of crashing.
    QAction* recent = g.window->actions().menuRecentFiles->actions().value(0);
    ASSERT_TRUE(recent);
    // Triggering the entry opens primes.xml in the second window; the root caption below shows it
    // was loaded.
    recent->trigger();
    EXPECT_EQ(attrQString(g.window->document().root(), "Caption"), QStringLiteral("Primes"));
}

TEST(ChartZoom, CtrlWheelZoomsAboutTheMouseAndCtrlZeroResets)
{
    WindowFixture f;
    f.open(examplePath("menu-loop.xml"));
    TMainForm& w = *f.window;
    // A small window, so that the zoomed chart scrolls both ways.
    w.resize(600, 420);
    // Lets the new window size reach the chart view before its scroll offset and image position
    // are read.
    QApplication::processEvents();
    ChartView* chart = w.chartView();
    const QPoint mouse(120, 100);
    // Turns the mouse's viewport position into unscaled chart units: with no scrolling, the image
    // at x = 20 and scale 1.0, x = 120 gives (120 + 0 - 20) / 1.0 = 100.
    const QPointF before =
        QPointF(mouse + chart->scrollOffset() - chart->imagePosition()) / double(w.drawing().scale);
    // An angle delta of 120 is one notch of a standard wheel; with Ctrl held, one notch takes the
    // zoom from 1.0 to 1.2.
    QWheelEvent wheel(mouse, chart->viewport()->mapToGlobal(mouse), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers the wheel event at once, so the zoom and scroll position can be read on
    // the next line.
    QApplication::sendEvent(chart->viewport(), &wheel);
    EXPECT_FLOAT_EQ(w.settings().Zoom, 1.2f);
    const QPointF after =
        QPointF(mouse + chart->scrollOffset() - chart->imagePosition()) / double(w.drawing().scale);
    // The chart point under the mouse stays under it, within what the scroll range allows.
    EXPECT_NEAR(after.x(), before.x(), 2.0);
    EXPECT_NEAR(after.y(), before.y(), 2.0);
    // menuResetZoom is the action behind Ctrl+0 in the test's name; it puts the zoom back to 1.0.
    w.actions().menuResetZoom->trigger();
    EXPECT_FLOAT_EQ(w.settings().Zoom, 1.0f);
}

TEST(TreeKeyboard, MovingWithTheKeysShowsEachNode)
{
    WindowFixture f;
    f.open(examplePath("menu-loop.xml"));
    TMainForm& w = *f.window;
    // Key clicks go to the widget with focus, so the tree must have it before the Down keys.
    w.treeView()->setFocus();
    QTest::keyClick(w.treeView(), Qt::Key_Down);
    // The short wait lets queued signals carry the new selection to the inspector and the current
    // node.
    QTest::qWait(20);
    EXPECT_EQ(w.inspector()->values().caption, QStringLiteral("RunMenu"));
    EXPECT_EQ(attrQString(w.currentNode(), "Caption"), QStringLiteral("RunMenu"));
    QTest::keyClick(w.treeView(), Qt::Key_Down);
    QTest::qWait(20);
    EXPECT_EQ(w.inspector()->values().caption, QStringLiteral("Until the user quits"));
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

TEST(ManualPage, NamesEveryOptionOfTheHelp)
{
    QProcess help;
    // OSTREL_CLI is the command line program built with the tests; its --help text is the list the
    // manual must cover.
    help.start(QStringLiteral(OSTREL_CLI), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(30000));
    const QString usage = QString::fromUtf8(help.readAllStandardOutput());
    QFile file(QStringLiteral(OSTREL_EXAMPLES "/../src/app/resources/ostrel.1"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString manual = QString::fromUtf8(file.readAll());
    // Backslashes are dropped because the man page source may escape hyphens, writing an option as
    // \-\-name, which would not match the plain option text.
    manual.remove(QStringLiteral("\\"));
    // Captures every word that starts with two dashes and a lower-case letter, such as --help,
    // from the usage text.
    const QRegularExpression option(QStringLiteral("(--[a-z][a-z-]*)"));
    QStringList options;
    for (auto it = option.globalMatch(usage); it.hasNext();)
        options << it.next().captured(1);
    options.removeDuplicates();
    // At least eight options must be found; an empty or broken --help would otherwise let the loop
    // below pass without checking anything.
    ASSERT_GE(options.size(), 8);
    for (const QString& o : options)
        EXPECT_TRUE(manual.contains(o)) << o.toStdString();
    // ".B" is the man page macro for bold text; each sub-command must appear on such a line.
    for (const char* command : {"generate", "export", "layout"})
        EXPECT_TRUE(manual.contains(QStringLiteral(".B %1").arg(QLatin1String(command)))) << command;
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

TEST(FullSizeFromTheWindow, AShrunkChartCanBeSavedAtFullSizeAndTheScreenStaysAsItWas)
{
    WindowFixture f;
    QString xml = QStringLiteral("<Root Mode=\"0\" Caption=\"big\"><FUNCTION Mode=\"1201\" Caption=\"f\">");
    // 400 statements in a row make the chart tall enough to be shrunk on screen, which the next
    // assertion requires.
    for (int i = 0; i < 400; ++i)
        xml += QStringLiteral("<CODE Mode=\"210\" Caption=\"step %1\" ShowDetailCode=\"2\"/>").arg(i);
    xml += QStringLiteral("</FUNCTION></Root>");
    openText(f, xml.toUtf8().constData());
    TMainForm& w = *f.window;
    ASSERT_TRUE(w.exportActions().chartIsShrunk());
    // Kept so that after the full-size export the screen scale can be compared with what it was.
    const float screenScale = w.drawing().scale;

    const QString png = f.dir.filePath(QStringLiteral("full.png"));
    f.prompts->choices = {QStringLiteral("Full size (100%)")};
    f.prompts->saveNames = {png};
    w.exportActions().SaveToBitmap();
    ASSERT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join(QLatin1Char(' ')).toStdString();
    QImageReader reader(png);
    // An allocation limit of 0 turns off QImageReader's default memory limit, which would
    // otherwise refuse to read an image this tall.
    reader.setAllocationLimit(0);
    const QImage written = reader.read();
    // More than 8000 pixels high shows the file was drawn at full size, not at the shrunk screen
    // scale.
    EXPECT_GT(written.height(), 8000);

    // The screen chart and its positions are the shrunk ones again: clicks still hit.
    EXPECT_FLOAT_EQ(w.drawing().scale, screenScale);
    // A click in the centre of node 200's box must select it, which only works if the screen
    // positions are the shrunk ones again.
    f.clickChart(f.boxCentre(f.at({0, 200})));
    EXPECT_EQ(w.currentNode(), f.at({0, 200}));

    // As shown: the picture on the screen.
    const QString shown = f.dir.filePath(QStringLiteral("shown.png"));
    // The label must match the offered choice exactly; a screen scale of 0.37 gives "As shown
    // (37%)".
    f.prompts->choices = {QStringLiteral("As shown (%1%)").arg(qRound(100.0 * screenScale))};
    f.prompts->saveNames = {shown};
    w.exportActions().SaveToBitmap();
    // Exporting as shown gives a file the size of the picture on screen.
    EXPECT_EQ(QImage(shown).size(), w.drawing().image.size());
}

} // namespace
} // namespace ostrel::test
