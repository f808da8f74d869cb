#pragma once

#include "settings/TVornConfig.h"

#include <QString>
#include <pugixml.hpp>

#include <memory>

namespace ostrel::test {

// A chart document from XML text or from a file in the fixtures folder; fails the test when it
// does not parse.
std::unique_ptr<pugi::xml_document> parseChart(const char* xml);
std::unique_ptr<pugi::xml_document> loadFixture(const char* fileName);

// Lays the chart out the way the refresh does at scale settings.Zoom (metrics with the chart's
// defaults for zero lengths, the root at (SH + E + BW, 2·SV + BH), placement), keeping the
// elements' own `Expanded`. Texts measure 7 units per character and 10 per line.
void layOut(pugi::xml_node root, const TVornConfig& settings);

// A fresh empty folder for files a test writes.
QString scratchFolder(const char* name);

} // namespace ostrel::test
