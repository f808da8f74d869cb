#pragma once

#include "settings/TVornConfig.h"

#include <QStringList>
#include <pugixml.hpp>

namespace ostrel {

// How the text diagrams draw one element of the chart.
enum class OutlineShape
{
    Sequence, // no figure of its own: its children in order (file, function, branches, bodies)
    Box,      // one box: Code, a jump, a collapsed statement
    If,
    Loop,   // WHILE and FOR: the test first
    Repeat, // the test last
    Switch,
    Try,
};

struct OutlineElement
{
    OutlineShape shape;
    QStringList lines; // what its figure says (boxes and decisions)
};

// The element as the chart shows it: collapsed compound statements are one box with their
// kind's name; empty sequences draw nothing.
OutlineElement outlineElement(pugi::xml_node node, const TVornConfig& settings);

} // namespace ostrel
