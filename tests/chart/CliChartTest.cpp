/*
 * Runs the ostrel command line as a separate process through runOstrel and checks what its export
 * and layout commands produce: the files they write, the XML they print, their exit status and
 * their error text. Every test uses the CliChart fixture, so outputs and hand-made projects live
 * in a temporary directory that vanishes with the test. Status 0 is success, sometimes with a
 * warning on stderr. Status 2 is a usage error. Status 1 is unreadable input, an unwritable output
 * or a fault the chart refresh reported, and in those cases the tests also check that no output
 * file is left behind.
 */
#include "../common/CliTestSupport.h"
#include "model/XmlAttributes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace ostrel {
namespace {

using test::CliResult;
using test::fixturePath;
using test::runOstrel;

// Each test gets its own QTemporaryDir; path() only builds a name inside it and creates nothing,
// so QFile::exists on such a name shows whether the program wrote it.
class CliChart : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(CliChart, ExportWritesTheChartPictureAsBmpOrPng)
{
    const QString bmp = path("chart.bmp");
    // "--root 0" is a path of child indexes from Root, so only Root's first child is drawn; for
    // chart-lone-code that gives a 130 by 172 picture.
    CliResult r = runOstrel({QStringLiteral("export"), fixturePath("chart-lone-code.xml"),
                             QStringLiteral("-o"), bmp, QStringLiteral("--root"), QStringLiteral("0")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QFile f(bmp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(2) == "BM") << "a Windows bitmap";
    const QImage picture(bmp);
    EXPECT_EQ(picture.size(), QSize(130, 172));

    // --format decides over the name; the PNG holds the same picture.
    const QString png = path("chart.picture");
    // The ".picture" extension names no format, so here it is --format PNG, not the file name,
    // that picks the encoder.
    r = runOstrel({QStringLiteral("export"), fixturePath("chart-lone-code.xml"), QStringLiteral("--root"),
                   QStringLiteral("0"), QStringLiteral("-o"), png, QStringLiteral("--format"),
                   QStringLiteral("PNG")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage fromPng(png, "PNG");
    // Converting both images to RGB32 compares pixels alone, whatever pixel format each decoder
    // returns.
    EXPECT_EQ(fromPng.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
}

TEST_F(CliChart, ExportZoomsAndGoesThroughTheFormatRegistry)
{
    const QString png = path("zoomed.png");
    CliResult r = runOstrel({QStringLiteral("export"), fixturePath("chart-all-kinds.xml"),
                             QStringLiteral("-o"), png, QStringLiteral("--zoom"), QStringLiteral("1.2")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // QImage loads the file into memory, so the same file name can be overwritten by the run at
    // zoom 1 below.
    const QImage at12(png);
    r = runOstrel({QStringLiteral("export"), fixturePath("chart-all-kinds.xml"), QStringLiteral("-o"), png});
    ASSERT_EQ(r.status, 0);
    const QImage at1(png);
    // The picture at zoom 1.2 must be 1.2 times the one at the default zoom; the 0.01 allowance
    // covers rounding the size to whole pixels.
    EXPECT_NEAR(double(at12.width()) / at1.width(), 1.2, 0.01);
    EXPECT_NEAR(double(at12.height()) / at1.height(), 1.2, 0.01);

    // Any registered format works the same way; SVG is one of them.
    const QString svg = path("chart.svg");
    r = runOstrel({QStringLiteral("export"), fixturePath("chart-all-kinds.xml"), QStringLiteral("-o"), svg});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<svg"));
}

TEST_F(CliChart, LayoutWritesThePositionsOfTheRefresh)
{
    const CliResult r = runOstrel({QStringLiteral("layout"), fixturePath("chart-lone-code.xml"),
                                   QStringLiteral("--root"), QStringLiteral("0")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    pugi::xml_document doc;
    // Without -o, layout prints the laid-out project as XML on stdout.
    ASSERT_TRUE(doc.load_buffer(r.out.constData(), size_t(r.out.size())));
    pugi::xml_node root = doc.document_element();
    pugi::xml_node code = root.first_child();
    // Expected values for the lone Code statement: X 65, Y 64, a 100 by 44 box, E 0, and
    // collapsed.
    EXPECT_EQ(attrDouble(code, "X"), 65);
    EXPECT_EQ(attrDouble(code, "Y"), 64);
    EXPECT_EQ(attrDouble(code, "W"), 100);
    EXPECT_EQ(attrDouble(code, "H"), 44);
    EXPECT_EQ(attrDouble(code, "E"), 0);
    EXPECT_EQ(attrTextOrEmpty(code, "Expanded"), "False");
    // Root lies outside the chosen subtree, so it gets neither position nor Expanded attributes.
    EXPECT_FALSE(hasAttr(root, "X")) << "Root lies outside the chart";
    EXPECT_FALSE(hasAttr(root, "Expanded"));

    // The whole tree from Root, into a file, at a zoom that makes fractions.
    const QString out = path("layout.xml");
    const CliResult z =
        runOstrel({QStringLiteral("layout"), fixturePath("chart-lone-code.xml"), QStringLiteral("-o"), out,
                   QStringLiteral("--zoom"), QStringLiteral("1.2")});
    ASSERT_EQ(z.status, 0) << z.err.toStdString();
    // With -o the XML goes to the file and stdout stays empty.
    EXPECT_TRUE(z.out.isEmpty());
    ASSERT_TRUE(doc.load_file(out.toLocal8Bit().constData()));
    root = doc.document_element();
    EXPECT_EQ(attrTextOrEmpty(root, "Expanded"), "True");
    // Each length is scaled by the float 1.2f and only then widened, so the expectation carries
    // float rounding and can be compared exactly: about 18 + 60 = 78.
    EXPECT_EQ(attrDouble(root, "X"), double(15 * 1.2f) + double(50 * 1.2f));
    // Likewise about 28.8 + 24 = 52.8 for the height of Root's first child.
    EXPECT_EQ(attrDouble(root.first_child(), "H"), double(24 * 1.2f) + double(20 * 1.2f));
}

TEST_F(CliChart, UsageErrorsExitWithTwo)
{
    const QString file = fixturePath("chart-lone-code.xml");
    // Each argument list is paired with text its stderr must contain; every case must exit with 2.
    const struct
    {
        QStringList args;
        const char* message;
    } cases[] = {
        {{QStringLiteral("export"), file, QStringLiteral("-o"), path("x.gif")}, "cannot tell the format"},
        {{QStringLiteral("export"), file, QStringLiteral("-o"), path("x.png"), QStringLiteral("--format"),
          QStringLiteral("gif")},
         "unknown format 'gif'"},
        {{QStringLiteral("export"), file}, "missing -o"},
        {{QStringLiteral("export"), QStringLiteral("-o"), path("x.png")}, "missing project FILE"},
        {{QStringLiteral("layout"), file, QStringLiteral("--root"), QStringLiteral("0/0")},
         "--root '0/0' does not exist: Root/0 has 0 children"},
        {{QStringLiteral("layout"), file, QStringLiteral("--root"), QStringLiteral("3")},
         "--root '3' does not exist: Root has 1 child"},
        {{QStringLiteral("layout"), file, QStringLiteral("--root"), QStringLiteral("a/b")},
         "not a path of child indexes"},
        {{QStringLiteral("layout"), file, QStringLiteral("--zoom"), QStringLiteral("0")}, "--zoom"},
        {{QStringLiteral("layout"), file, QStringLiteral("--zoom"), QStringLiteral("big")}, "--zoom"},
        {{QStringLiteral("layout"), file, QStringLiteral("--colour"), QStringLiteral("red")},
         "unknown option"},
    };
    for (const auto& c : cases) {
        const CliResult r = runOstrel(c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
    }
    // No case may create x.png, not even the one that names it but asks for the unknown format
    // gif.
    EXPECT_FALSE(QFile::exists(path("x.png")));
}

TEST_F(CliChart, BadInputAndOutputExitWithOne)
{
    QFile broken(path("broken.xml"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The CODE element is never closed, so the project does not parse.
    broken.write("<Root Mode=\"0\"><CODE Mode=\"210\"></Root>");
    broken.close();

    CliResult r =
        runOstrel({QStringLiteral("export"), broken.fileName(), QStringLiteral("-o"), path("x.png")});
    EXPECT_EQ(r.status, 1);
    // The parse error names the project file.
    EXPECT_TRUE(r.err.contains(broken.fileName())) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("x.png")));

    // A project file that does not exist is bad input, status 1, not a usage error.
    r = runOstrel({QStringLiteral("layout"), path("missing.xml")});
    EXPECT_EQ(r.status, 1);

    // The output folder does not exist, so writing fails with 1 and the message names the file.
    r = runOstrel({QStringLiteral("export"), fixturePath("chart-lone-code.xml"), QStringLiteral("-o"),
                   path("no/such/folder/x.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("x.bmp"))) << r.err.toStdString();

    // An IF with one branch cannot be laid out: the message, and no file.
    r = runOstrel({QStringLiteral("export"), fixturePath("chart-if-one-branch.xml"), QStringLiteral("-o"),
                   path("if.png")});
    EXPECT_EQ(r.status, 1);
    // The refresh's message must appear exactly once, not once per walk over the chart.
    EXPECT_EQ(r.err.count(QStringLiteral("GetNodeWHE error! IF ChildCount = 1")), 1) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("if.png")));
}

TEST_F(CliChart, AChartShrunkToFitIsDrawnWithAWarningOfItsScaleAndTheRootOption)
{
    // 300 statements in a row are 13,200 pixels high, more than a picture may be.
    QFile flat(path("flat.xml"));
    ASSERT_TRUE(flat.open(QIODevice::WriteOnly));
    // The first function holds 300 detailed-off Code statements; the second function holds a
    // single one, which "--root 1" selects below.
    flat.write("<Root Mode=\"0\"><F Mode=\"1201\">");
    for (int i = 0; i < 300; ++i)
        flat.write("<C Mode=\"210\" ShowDetailCode=\"2\"/>");
    flat.write("</F><F Mode=\"1201\"><C Mode=\"210\"/></F></Root>");
    flat.close();

    // The warning must be all of stderr: one line that starts with the project path, gives a scale
    // below 1 and mentions --root.
    const QRegularExpression warning(
        QStringLiteral("^%1: warning: .* drawn at scale 0\\.[0-9]+; .*--root.*\n$")
            .arg(QRegularExpression::escape(flat.fileName())));
    CliResult r =
        runOstrel({QStringLiteral("export"), flat.fileName(), QStringLiteral("-o"), path("flat.png")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(warning.match(r.err).hasMatch()) << r.err.toStdString();
    // Only the picture formats offer --full-size, so only their warning names it.
    EXPECT_TRUE(r.err.contains(QLatin1String("--full-size"))) << "the picture formats can be drawn full size";
    const QImage shrunk(path("flat.png"));
    // The shrunk picture must land between 7000 and 8000 pixels high.
    EXPECT_LE(shrunk.height(), 8000);
    EXPECT_GT(shrunk.height(), 7000);
    // Layout shrinks and warns the same way, even at zoom 2, and still prints its XML.
    r = runOstrel({QStringLiteral("layout"), flat.fileName(), QStringLiteral("--zoom"), QStringLiteral("2")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(warning.match(r.err).hasMatch()) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("--full-size")));
    EXPECT_TRUE(r.out.startsWith("<?xml"));
    r = runOstrel({QStringLiteral("export"), flat.fileName(), QStringLiteral("-o"), path("flat.docx")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(warning.match(r.err).hasMatch()) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("--full-size"))) << "a Word document has no full size";

    // Drawn in full, a chart says nothing: the small function alone, or a chart zoomed out to fit.
    for (const QStringList& args : {QStringList{QStringLiteral("--root"), QStringLiteral("1")},
                                    QStringList{QStringLiteral("--zoom"), QStringLiteral("0.5")}}) {
        r = runOstrel(
            QStringList{QStringLiteral("export"), flat.fileName(), QStringLiteral("-o"), path("part.png")} +
            args);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

TEST_F(CliChart, AFaultTheRefreshReportsFailsExportAndLayoutAndWritesNothing)
{
    // The window draws these with a message; the command line must not pass the picture off as good.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<Root Mode="0"><IF Mode="301"><Y Mode="303"/><N Mode="304"/><N Mode="304"/></IF></Root>)",
         "GetNodeWHE error! IF ChildCount = 3"},
        {R"(<Root Mode="0"><TRY Mode="901"><B Mode="217"/><C Mode="903"/><F Mode="906"/><C Mode="903"/></TRY></Root>)",
         "GetNodeWHE error! TRY ChildCount = 4"},
    };
    for (const auto& [xml, message] : cases) {
        SCOPED_TRACE(message);
        QFile faulty(path("faulty.xml"));
        ASSERT_TRUE(faulty.open(QIODevice::WriteOnly | QIODevice::Truncate));
        faulty.write(xml);
        faulty.close();
        // For each format the status must be 1, stderr exactly "path: message" plus a newline, and
        // no file written.
        for (const char* format : {"png", "svg", "docx"}) {
            const QString out = path("faulty.") + QLatin1String(format);
            const CliResult r =
                runOstrel({QStringLiteral("export"), faulty.fileName(), QStringLiteral("-o"), out});
            EXPECT_EQ(r.status, 1) << format;
            EXPECT_EQ(r.err, QStringLiteral("%1: %2\n").arg(faulty.fileName(), QLatin1String(message)));
            EXPECT_FALSE(QFile::exists(out)) << format;
        }
        // Layout fails the same way and prints no partial XML.
        const CliResult r = runOstrel({QStringLiteral("layout"), faulty.fileName()});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(QLatin1String(message))) << r.err.toStdString();
    }
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {

TEST_F(CliChart, FullSizeDrawsTheWholeChartAtItsZoomWhereTheDefaultShrinksIt)
{
    // Four hundred statements: taller than the largest default picture.
    QString xml = QStringLiteral("<Root Mode=\"0\" Caption=\"r\">");
    // 400 Code statements of 44 pixels each are 17,600 pixels, more than the 8000 that the default
    // picture may be.
    for (int i = 0; i < 400; ++i)
        xml += QStringLiteral("<CODE Mode=\"210\" Caption=\"step %1\" ShowDetailCode=\"2\"/>").arg(i);
    xml += QStringLiteral("</Root>");
    const QString project = path("tall.xml");
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml.toUtf8());
    file.close();

    const QString shrunk = path("shrunk.png"), full = path("full.png"), bmp = path("full.bmp");
    ASSERT_EQ(runOstrel({QStringLiteral("export"), project, QStringLiteral("-o"), shrunk}).status, 0);
    CliResult r = runOstrel(
        {QStringLiteral("export"), project, QStringLiteral("-o"), full, QStringLiteral("--full-size")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = runOstrel(
        {QStringLiteral("export"), project, QStringLiteral("-o"), bmp, QStringLiteral("--full-size")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QImageReader reader(full);
    // 0 lifts QImageReader's allocation limit, which a picture this tall could exceed.
    reader.setAllocationLimit(0);
    const QImage big = reader.read();
    EXPECT_LE(QImage(shrunk).height(), 8000);
    EXPECT_GT(big.height(), 8000);
    QImageReader bmpReader(bmp);
    bmpReader.setAllocationLimit(0);
    // The full-size BMP and PNG must hold the same pixels.
    EXPECT_EQ(bmpReader.read().convertToFormat(QImage::Format_RGB32),
              big.convertToFormat(QImage::Format_RGB32));

    // The layout at full size places every statement one box and one gap below the last.
    r = runOstrel({QStringLiteral("layout"), project, QStringLiteral("--full-size")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    pugi::xml_document laid;
    ASSERT_TRUE(laid.load_buffer(r.out.constData(), size_t(r.out.size())));
    const pugi::xml_node first = laid.document_element().first_child();
    const pugi::xml_node last = laid.document_element().last_child();
    // 399 steps of 44 between the first and the last statement come to 17,556; a margin of 1
    // allows for rounding.
    EXPECT_NEAR(last.attribute("Y").as_double() - first.attribute("Y").as_double(), 399 * 44.0, 1.0);

    // Only the picture formats and SVG have a full size.
    r = runOstrel({QStringLiteral("export"), project, QStringLiteral("-o"), path("x.docx"),
                   QStringLiteral("--full-size")});
    // A Word document has no full size, so asking for one is a usage error that names the option.
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--full-size"))) << r.err.toStdString();
}

} // namespace
} // namespace ostrel
