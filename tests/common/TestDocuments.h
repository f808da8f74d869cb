#pragma once

#include <pugixml.hpp>

#include <memory>

namespace ostrel::test {

// A chart document from XML text; fails the test when the text does not parse.
std::unique_ptr<pugi::xml_document> parseChart(const char* xml);
// A project file from tests/fixtures; fails the test when it does not load.
std::unique_ptr<pugi::xml_document> loadFixture(const char* fileName);

} // namespace ostrel::test
