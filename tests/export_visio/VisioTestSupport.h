#pragma once

#include "../common/FixedPitchLayout.h"
#include "settings/TVornConfig.h"

#include <QString>
#include <pugixml.hpp>

#include <memory>

namespace ostrel::test {

// A chart document from XML text or from a file in the fixtures folder; fails the test when it
// does not parse.
std::unique_ptr<pugi::xml_document> parseChart(const char* xml);
std::unique_ptr<pugi::xml_document> loadFixture(const char* fileName);

// A fresh empty folder for files a test writes.
QString scratchFolder(const char* name);

} // namespace ostrel::test
