// Text on its way through the command line: every export of a caption holding characters XML
// forbids reads with a strict parser, a project in another encoding keeps its letters or is
// refused with where and why, and what surrounds the project element survives a layout.
#include "../common/CliTestSupport.h"

#include "export/ZipPackage.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ostrel::test {
namespace {

// Reads the whole text with a strict parser; the error, or an empty string.
QString strictError(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? reader.errorString() : QString();
}

TEST(CliText, EveryExportOfCharactersXmlForbidsReadsWithAStrictParser)
{
    QTemporaryDir dir;
    // U+FFFE and U+FFFF are well-formed UTF-8 that no XML 1.0 file may hold, not even as references.
    const QString project = writeFile(dir, QStringLiteral("odd.xml"),
                                      "<Root Mode='0' Caption='odd'><FUNCTION Mode='1201' Caption='f'>"
                                      "<CODE Mode='210' Caption='a\xef\xbf\xbe"
                                      "b\xef\xbf\xbf"
                                      "c' Source='s;'/></FUNCTION></Root>");
    for (const char* format : {"svg", "docx", "vsdx"}) {
        SCOPED_TRACE(format);
        const QString out = dir.filePath(QStringLiteral("chart.") + QLatin1String(format));
        const CliResult r = runOstrel({QStringLiteral("export"), project, QStringLiteral("-o"), out});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        std::vector<std::pair<QString, QByteArray>> parts;
        if (QLatin1String(format) == QLatin1String("svg")) {
            parts.emplace_back(out, readFile(out));
        } else {
            const Result read = ZipPackage::read(out, parts);
            ASSERT_TRUE(read.ok()) << read.error().toStdString();
        }
        bool captionSeen = false;
        for (const auto& [name, bytes] : parts) {
            if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")) &&
                !name.endsWith(QLatin1String(".svg")))
                continue;
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(strictError(bytes), QString());
            // (Visio sets a text box's lines apart with line breaks.)
            captionSeen = captionSeen || bytes.contains(">abc<") || bytes.contains(">\nabc\n<");
        }
        EXPECT_TRUE(captionSeen) << "the caption is there without the characters left out";
    }
}

TEST(CliText, AProjectInAnotherEncodingKeepsItsLettersOrIsRefusedWithWhereAndWhy)
{
    QTemporaryDir dir;
    // Declared: read in its encoding, written back as UTF-8 with every letter.
    const QString declared =
        writeFile(dir, QStringLiteral("declared.xml"),
                  "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Root Mode=\"0\" Caption=\"Gr\xf6\xdf"
                  "e \x80\"/>\r\n");
    CliResult r = runOstrel({QStringLiteral("layout"), declared});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Caption=\"Gr\xc3\xb6\xc3\x9f"
                               "e \xe2\x82\xac\""))
        << r.out.toStdString();

    // Undeclared and not UTF-8 (Latin-1 from another program): refused, and nothing is written.
    const QString latin1 = writeFile(dir, QStringLiteral("latin1.xml"),
                                     "<Root Mode=\"0\">\n<CODE Mode=\"210\" Caption=\"Gr\xf6\xdf"
                                     "e\"/>\n</Root>\n");
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    r = runOstrel({QStringLiteral("layout"), latin1, QStringLiteral("-o"), out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              QStringLiteral("%1: the byte at line 2, column 29 is not UTF-8. If the file is in another "
                             "encoding, declare it on its first line, such as <?xml version=\"1.0\" "
                             "encoding=\"windows-1252\"?>.\n")
                  .arg(latin1));
    EXPECT_FALSE(QFile::exists(out));
}

TEST(CliText, CommentsAndProcessingInstructionsAroundTheProjectSurviveALayout)
{
    QTemporaryDir dir;
    const QString project = writeFile(dir, QStringLiteral("p.xml"),
                                      "<?xml version=\"1.0\"?>\n<!-- written by hand -->\n"
                                      "<?xml-stylesheet href=\"view.xsl\" type=\"text/xsl\"?>\n"
                                      "<Root Mode=\"0\"/>\n<!-- last line -->\n");
    const CliResult r = runOstrel({QStringLiteral("layout"), project});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- written by hand -->\n"
                                 "<?xml-stylesheet href=\"view.xsl\" type=\"text/xsl\"?>\n<Root "))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith("</Root>\n<!-- last line -->\n") || r.out.endsWith("/>\n<!-- last line -->\n"))
        << r.out.toStdString();
}

} // namespace
} // namespace ostrel::test
