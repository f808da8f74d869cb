/*
 * Helpers for tests that check a written Word package. readPackage opens the zip and maps each
 * part name to its bytes. The two XPath helpers then count elements or gather paragraph text in
 * XML that the test has already parsed.
 */
#include "WordTestSupport.h"

#include "export/ZipPackage.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace ostrel::test {

std::map<QString, QByteArray> readPackage(const QString& path)
{
    std::vector<std::pair<QString, QByteArray>> parts;
    const Result read = ZipPackage::read(path, parts);
    // EXPECT rather than ASSERT: a package that fails to open marks the test failed, yet the map
    // of whatever parts were read is still returned.
    EXPECT_TRUE(read.ok()) << read.error().toStdString();
    return {parts.begin(), parts.end()};
}

int countElements(const pugi::xml_document& xml, const char* name)
{
    return int(xml.select_nodes((std::string("//") + name).c_str()).size());
}

QString paragraphTexts(pugi::xml_node root)
{
    QStringList paragraphs;
    // "w:p" is relative, so only paragraphs directly under root count, while ".//w:t" gathers
    // every text run nested anywhere inside each paragraph.
    for (const pugi::xpath_node& p : root.select_nodes("w:p")) {
        QString text;
        for (const pugi::xpath_node& t : p.node().select_nodes(".//w:t"))
            text += QString::fromUtf8(t.node().text().get());
        paragraphs << text;
    }
    return paragraphs.join(QLatin1Char('\n'));
}

} // namespace ostrel::test
