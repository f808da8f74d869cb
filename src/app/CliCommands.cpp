/*
 * Maps each subcommand name to the function that runs it; the table is built once, on first call.
 */
#include "app/CliCommands.h"

namespace ostrel {

const std::vector<CliCommand>& cliCommands()
{
    static const std::vector<CliCommand> commands = {
        {"generate", runGenerate}, {"export", runExport}, {"layout", runLayout},
        {"import", runImport},     {"run", runRun},
    };
    return commands;
}

} // namespace ostrel
