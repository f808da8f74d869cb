#pragma once

#include "codegen/TCodeGenOptions.h"
#include "model/Result.h"

#include <pugixml.hpp>

#include <string>

namespace ostrel {

class LineMap;

// The Python text of the whole tree. Python makes its blocks by indentation alone, so this walk
// has rules of its own beside the shared ones (disabled nodes left out, captions and comments as
// comment lines when the options say so):
// - four spaces per level whatever `Indent` says, LF line breaks;
// - every block holds at least one statement: `pass` stands in where it would hold nothing but
//   comments, and the NO branch of an IF that would hold no statement is left out with its
//   `else:`;
// - REPEAT tests its condition at the end of a `while True:` body; SWITCH is a `match` whose
//   last part is `case _:`; a BREAK whose nearest SWITCH or loop is a SWITCH is only a comment,
//   since `match` cases do not fall through.
// Failures are those of the other languages: a missing child that the construct needs, a Mode
// that is not an integer. `out` is left empty then.
// With a line map, it is filled with the node that wrote each line.
Result GeneratePython(pugi::xml_node documentElement, const TCodeGenOptions& options, std::string& out,
                      LineMap* lineMap = nullptr);

} // namespace ostrel
