#pragma once

#include <QStringList>

#include <vector>

namespace ostrel {

// The subcommands of the command line; each gets the arguments after its name.
struct CliCommand
{
    const char* name;
    int (*run)(const QStringList& args);
};

const std::vector<CliCommand>& cliCommands();

int runGenerate(const QStringList& args);
int runExport(const QStringList& args);
int runLayout(const QStringList& args);
int runImport(const QStringList& args);
int runRun(const QStringList& args);

} // namespace ostrel
