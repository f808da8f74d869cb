/*
 * Turns chart text or a fixture file into a newly owned pugixml document. A parse failure is a
 * non-fatal test failure that carries pugixml's description, and the document is still returned so
 * the test can go on.
 */
#include "TestDocuments.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace ostrel::test {

std::unique_ptr<pugi::xml_document> parseChart(const char* xml)
{
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result r = doc->load_string(xml);
    EXPECT_TRUE(r) << r.description();
    return doc;
}

std::unique_ptr<pugi::xml_document> loadFixture(const char* fileName)
{
    auto doc = std::make_unique<pugi::xml_document>();
    // encodeName converts the fixture directory plus the name into the local file-system encoding
    // that load_file expects.
    const QByteArray path =
        QFile::encodeName(QStringLiteral(OSTREL_FIXTURES "/") + QString::fromUtf8(fileName));
    const pugi::xml_parse_result r = doc->load_file(path.constData());
    EXPECT_TRUE(r) << fileName << ": " << r.description();
    return doc;
}

} // namespace ostrel::test
