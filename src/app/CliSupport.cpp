/*
 * Shared helpers for the subcommands: an argument parser, error and usage messages on standard
 * error, the --language lookup, project and settings loading, a guard against writing over the
 * project file, and output writing. Each helper prints its own reason on failure, so a caller only
 * has to turn a false result into an exit status.
 */
#include "app/CliSupport.h"

#include "model/InputFile.h"
#include "model/OutputStream.h"
#include "model/RepairNode.h"
#include "settings/IniFile.h"

#include <QFileInfo>

#include <cstdio>

namespace ostrel {

CliArguments parseCliArguments(const QStringList& args, const QStringList& valueOptions,
                               const QStringList& flagOptions)
{
    CliArguments result;
    bool onlyPositional = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // After "--", any argument not starting with '-', and a bare "-" (standard input or
        // output) are all positional.
        if (onlyPositional || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            result.positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            onlyPositional = true;
            continue;
        }
        // One dash and two dashes give the same name, so "-language" works like "--language".
        QString name = a.startsWith(QLatin1String("--")) ? a.mid(2) : a.mid(1);
        std::optional<QString> inlineValue;
        // "--trace=out.jsonl" gives the name "trace" and the value "out.jsonl"; only the first '='
        // splits.
        if (const qsizetype eq = name.indexOf(QLatin1Char('=')); eq >= 0) {
            inlineValue = name.mid(eq + 1);
            name = name.left(eq);
        }
        if (name == QLatin1String("output"))
            name = QStringLiteral("o");
        // A flag given with "=value" falls through and is then rejected as unknown unless it is
        // also a value option.
        if (flagOptions.contains(name) && !inlineValue) {
            result.flags << name;
            continue;
        }
        if (!valueOptions.contains(name)) {
            result.error = QStringLiteral("unknown option '%1'").arg(a);
            return result;
        }
        // "options" keeps the last value given, while "repeated" keeps every value in order.
        if (inlineValue) {
            result.options[name] = *inlineValue;
            result.repeated[name] << *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value even when it starts with '-': "--trace
            // --break" makes "--break" the trace path.
            result.options[name] = args[++i];
            result.repeated[name] << result.options[name];
        } else {
            result.error = QStringLiteral("option '%1' needs a value").arg(a);
            return result;
        }
    }
    return result;
}

void printError(const QString& message)
{
    const QByteArray text = message.toLocal8Bit() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

bool languageOption(const CliArguments& args, const QString& command, const LanguageItem*& language)
{
    language = nullptr;
    const std::optional<QString> name = args.option(QStringLiteral("language"));
    if (!name)
        return true;
    language = findLanguageByName(*name);
    // usageError's return value is dropped; the false result makes the caller return ExitUsage.
    if (!language)
        usageError(command, QStringLiteral("unknown language '%1' (use one of: %2)")
                                .arg(*name, languageTexts().join(QStringLiteral(", "))));
    return language != nullptr;
}

int usageError(const QString& command, const QString& message)
{
    printError(command.isEmpty() ? QStringLiteral("ostrel: %1").arg(message)
                                 : QStringLiteral("ostrel %1: %2").arg(command, message));
    printError(QStringLiteral("Try 'ostrel --help' for more information."));
    return ExitUsage;
}

bool loadProject(ProjectDocument& document, const QString& path)
{
    // On failure the file name is not set and no repair is done.
    if (Result r = document.load(path); !r) {
        printError(r.error());
        return false;
    }
    document.setFileName(path);
    RepairNode(document.root());
    return true;
}

bool loadSettings(const CliArguments& args, TVornConfig& settings)
{
    if (auto ini = args.option(QStringLiteral("settings"))) {
        QByteArray text;
        if (Result r = readSettingsBytes(*ini, text, true); !r) {
            printError(r.error());
            return false;
        }
        settings = ReadSettings(IniFile::parse(text));
        return true;
    }
    // The program's own settings file is a convenience: one that cannot be used leaves the
    // defaults, and the user hears why.
    Result status = Result::success();
    // Problems with the default settings file are reported but not fatal, so this branch always
    // returns true.
    settings = ReadSettings(settingsFilePath(), status);
    if (!status)
        printError(QStringLiteral("%1; the default settings are used.").arg(status.error()));
    return true;
}

bool refuseOutputOverInput(const QString& output, const QString& input)
{
    // An empty path or "-" means standard output, which cannot overwrite the project.
    if (output.isEmpty() || output == QLatin1String("-"))
        return false;
    const QFileInfo in(input), out(output);
    // Only a regular file is lost by being written over; canonical paths see through links.
    if (!in.isFile() || !out.exists() || in.canonicalFilePath() != out.canonicalFilePath())
        return false;
    printError(QStringLiteral("Cannot write %1: it is the project file %2, which would be lost; name another "
                              "output file.")
                   .arg(output, input));
    return true;
}

bool writeOutput(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty() || path == QLatin1String("-")) {
        // Success needs the full byte count written and a successful flush.
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
            std::fflush(stdout) != 0) {
            printError(QStringLiteral("Cannot write to standard output."));
            return false;
        }
        return true;
    }
    if (Result r = writeOutputFile(path, bytes); !r) {
        printError(r.error());
        return false;
    }
    return true;
}

} // namespace ostrel
