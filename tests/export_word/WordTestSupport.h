#pragma once

#include "../common/FixedPitchLayout.h"
#include "../common/TestDocuments.h"
#include "settings/TVornConfig.h"

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

#include <map>
#include <memory>

namespace ostrel::test {

// Every part of a written package by name; fails the test when the package does not open.
std::map<QString, QByteArray> readPackage(const QString& path);

// The number of elements with this qualified name anywhere in the document.
int countElements(const pugi::xml_document& xml, const char* name);
// The text of the paragraphs directly inside `root` (a text box's content), one line each.
QString paragraphTexts(pugi::xml_node root);

} // namespace ostrel::test
