#pragma once

#include "settings/TVornConfig.h"

#include <QImage>
#include <pugixml.hpp>

namespace ostrel {

// The little chart the options dialog shows beside its fields: a file holding one IF with its
// YES and NO branches.

// Fills an empty document with the sample: `Root` > `IF` > `YES`, `NO`, all expanded.
void buildOptionsSample(pugi::xml_document& document);

// Draws a fresh sample with `settings` at zoom 1.0 and frames its NO branch the way the chart
// page frames the selected node. A null image when the sample cannot be drawn.
QImage drawOptionsPreview(const TVornConfig& settings);

} // namespace ostrel
