#pragma once

#include "codegen/Languages.h"
#include "codegen/TCodeGenOptions.h"
#include "run/Runner.h"

#include <pugixml.hpp>

#include <memory>

namespace ostrel {

// The runner for a project in a language: its code is generated with the line map that ties
// each line to its node, then handed to the runner of the language (python3 under Ostrel's
// tracer, QJSEngine on a worker thread, or a compiler and the program it makes). Null, with
// `error` set, when the project's code cannot be generated. The runner starts on start().
std::unique_ptr<Runner> createRunner(pugi::xml_node root, const LanguageItem& language,
                                     const TCodeGenOptions& codeOptions, const RunOptions& options,
                                     QString& error);

} // namespace ostrel
