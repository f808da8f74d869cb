#pragma once

#include "../common/FixedPitchLayout.h"
#include "../common/TestDocuments.h"
#include "settings/TVornConfig.h"

#include <QString>
#include <pugixml.hpp>

#include <memory>

namespace ostrel::test {

// A fresh empty folder for files a test writes.
QString scratchFolder(const char* name);

} // namespace ostrel::test
