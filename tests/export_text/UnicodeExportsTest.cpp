// Captions from all over Unicode reach the drawn exports as they are written: every line a figure
// shows is found, character for character, in the text of the SVG, the Word document and the Visio
// drawing that `ostrel export` writes (read back with an XML reader, so escapes count as what they
// stand for).
#include "../common/CliTestSupport.h"
#include "../common/UnicodeText.h"

#include "export/ZipPackage.h"
#include "export/textdiagram/TextDiagram.h"
#include "model/NodeKinds.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <random>

namespace ostrel::test {
namespace {

// The text of the elements named `element` (and, for Word, its tabs), one line per element.
QString textOf(const QByteArray& xml, const QString& element)
{
    QString text;
    QXmlStreamReader reader(xml);
    int inside = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.qualifiedName() == element)
                ++inside;
            else if (reader.qualifiedName() == QLatin1String("w:tab") && inside == 0)
                text += QLatin1Char('\t');
        } else if (reader.isEndElement() && reader.qualifiedName() == element) {
            --inside;
        } else if (reader.isEndElement() && reader.qualifiedName() == QLatin1String("w:p")) {
            text += QLatin1Char('\n');
        } else if (reader.isCharacters() && inside > 0) {
            text += reader.text();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return text;
}

QByteArray packagePart(const QString& path, const QString& name)
{
    std::vector<std::pair<QString, QByteArray>> parts;
    const Result r = ZipPackage::read(path, parts);
    EXPECT_TRUE(r.ok()) << r.error().toStdString();
    for (const auto& [partName, bytes] : parts) {
        if (partName == name)
            return bytes;
    }
    ADD_FAILURE() << "no part " << name.toStdString() << " in " << path.toStdString();
    return {};
}

TEST(UnicodeExports, SvgWordAndVisioKeepEveryCharacterOfRandomCaptions)
{
    QTemporaryDir dir;
    for (unsigned seed : {3u, 17u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("Root");
        root.append_attribute("Mode") = ModeFile;
        root.append_attribute("Caption") = "u";
        root.append_attribute("Source") = "";
        root.append_attribute("FileType") = "Ostrel";
        QStringList lines;
        for (int i = 0; i < 30; ++i) {
            pugi::xml_node c = root.append_child("CODE");
            c.append_attribute("Mode") = ModeCode;
            c.append_attribute("Caption") = randomUnicodeText(random).toUtf8().constData();
            c.append_attribute("Source") = "x = 1;";
            lines << figureLines(c, TVornConfig());
        }
        const QString project = dir.filePath(QStringLiteral("unicode-%1.xml").arg(seed));
        ASSERT_TRUE(doc.save_file(project.toLocal8Bit().constData()));

        const struct
        {
            const char* file;
            const char* part; // inside the package; none for SVG
            const char* element;
        } formats[] = {{"u.svg", nullptr, "text"},
                       {"u.docx", "word/document.xml", "w:t"},
                       {"u.vsdx", "visio/pages/page1.xml", "Text"}};
        for (const auto& format : formats) {
            SCOPED_TRACE(format.file);
            const QString out = dir.filePath(QString::fromLatin1(format.file));
            const CliResult r = runOstrel({QStringLiteral("export"), project, QStringLiteral("-o"), out});
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
            const QByteArray xml =
                format.part ? packagePart(out, QString::fromLatin1(format.part)) : readFile(out);
            const QString text = textOf(xml, QString::fromLatin1(format.element));
            for (const QString& line : lines)
                EXPECT_TRUE(text.contains(line)) << line.toStdString();
        }
    }
}

} // namespace
} // namespace ostrel::test
