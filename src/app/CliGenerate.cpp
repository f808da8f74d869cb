/*
 * Runs the generate subcommand: it checks the arguments, loads the settings and the one project
 * FILE, picks a language, generates the code and writes it to -o.
 */
#include "app/CliCommands.h"
#include "app/CliSupport.h"
#include "codegen/CodeGenerator.h"
#include "codegen/Languages.h"
#include "model/XmlAttributes.h"

namespace ostrel {

int runGenerate(const QStringList& rawArgs)
{
    const QString cmd = QStringLiteral("generate");
    const CliArguments args = parseCliArguments(
        rawArgs, {QStringLiteral("language"), QStringLiteral("settings"), QStringLiteral("o")});
    if (!args.error.isEmpty())
        return usageError(cmd, args.error);
    if (args.positional.size() != 1)
        return usageError(cmd, args.positional.isEmpty() ? QStringLiteral("missing project FILE")
                                                         : QStringLiteral("too many arguments"));

    const LanguageItem* language = nullptr;
    if (!languageOption(args, cmd, language))
        return ExitUsage;

    const QString out = args.option(QStringLiteral("o")).value_or(QString());
    // Checked before anything is read, so an -o that names the project FILE stops the command
    // before the file could be written over.
    if (refuseOutputOverInput(out, args.positional.first()))
        return ExitFailure;

    TVornConfig settings;
    if (!loadSettings(args, settings))
        return ExitFailure;
    ProjectDocument document;
    if (!loadProject(document, args.positional.first()))
        return ExitFailure;

    // Order of choice: --language, then the project's Language attribute, then the default entry
    // of the language table.
    if (!language)
        language = findLanguageByText(attrQString(document.root(), "Language"));
    if (!language)
        language = &languageItems()[DefaultLanguageIndex];

    // Only these three settings reach the generator; every other option keeps the default of
    // TCodeGenOptions.
    TCodeGenOptions options;
    options.AddCaption = settings.AddCaption;
    options.AddComment = settings.AddComment;
    options.Indent = settings.Indent;
    std::string code;
    if (Result r = GenerateCode(document.root(), language->unit, options, code); !r) {
        // Generation errors are prefixed with the project file as the command line named it.
        printError(QStringLiteral("%1: %2").arg(args.positional.first(), r.error()));
        return ExitFailure;
    }
    if (!writeOutput(out, QByteArray(code.data(), qsizetype(code.size()))))
        return ExitFailure;
    return ExitSuccess;
}

} // namespace ostrel
