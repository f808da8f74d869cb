#pragma once

#include "codegen/Languages.h"
#include "model/ProjectDocument.h"
#include "settings/TVornConfig.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

enum ExitStatus
{
    ExitSuccess = 0,
    ExitFailure = 1,
    ExitUsage = 2
};

// The arguments of one subcommand: positional arguments and "--name value" / "-o value" options.
struct CliArguments
{
    QStringList positional;
    QMap<QString, QString> options;      // keyed by the long name without dashes ("o" for -o)
    QMap<QString, QStringList> repeated; // every value of each option, for those given more than once
    QStringList flags;                   // options without a value that were given
    QString error;                       // set when the arguments could not be parsed

    bool flag(const QString& name) const { return flags.contains(name); }

    std::optional<QString> option(const QString& name) const
    {
        auto it = options.find(name);
        return it == options.end() ? std::nullopt : std::optional<QString>(*it);
    }
};

// Parses `args`; every option in `valueOptions` takes a value ("o" stands for -o and --output),
// those in `flagOptions` take none.
CliArguments parseCliArguments(const QStringList& args, const QStringList& valueOptions,
                               const QStringList& flagOptions = {});

// One line on standard error.
void printError(const QString& message);
// A usage error: the message and a hint to --help on standard error; returns ExitUsage. An empty
// command stands for the program itself (an unknown command or option).
int usageError(const QString& command, const QString& message);

// The language named by --language, or null when the option is absent. An unknown name is a usage
// error, reported here: returns false.
bool languageOption(const CliArguments& args, const QString& command, const LanguageItem*& language);

// Loads and repairs a project file; prints the reason and returns false when it is unusable.
bool loadProject(ProjectDocument& document, const QString& path);
// The settings from --settings INI, or from the program's own "Options.ini". A settings file
// named on the command line must exist and be readable; prints the reason and returns false.
bool loadSettings(const CliArguments& args, TVornConfig& settings);
// True, after printing why, when OUT is the project file itself (by any name): writing code or a
// picture there would destroy the project.
bool refuseOutputOverInput(const QString& output, const QString& input);
// Writes bytes to OUT, or to standard output when `path` is empty; prints the reason on failure.
bool writeOutput(const QString& path, const QByteArray& bytes);

} // namespace ostrel
