/*
 * Runs the import subcommand: it reads a source file, or standard input when FILE is '-' or
 * absent, turns the bytes into a project with importSourceBytes, prints the importer's warnings
 * under the input's name and writes the project text to -o. The language comes from --language or,
 * for a file, from its extension; standard input has no extension, so it must be named.
 */
#include "app/CliCommands.h"
#include "app/CliSupport.h"
#include "codegen/Languages.h"
#include "import/ImportSource.h"
#include "model/InputFile.h"
#include "model/ProjectDocument.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

namespace {

// Standard input, read to its end (or to the limit every input file has). A closed standard
// input, a folder or a read that fails is an error: an empty project in its place would pass for
// the import of an empty file.
bool readStandardInput(QByteArray& bytes)
{
    struct stat st;
    // fstat fails on a closed descriptor, which is reported here instead of being read as no
    // bytes.
    if (::fstat(STDIN_FILENO, &st) != 0) {
        printError(QStringLiteral("standard input: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        printError(QStringLiteral("standard input: is a folder, not a file"));
        return false;
    }
    QFile in;
    if (!in.open(STDIN_FILENO, QIODevice::ReadOnly)) {
        printError(QStringLiteral("standard input: %1").arg(in.errorString()));
        return false;
    }
    // One byte past the limit is asked for, so an oversize input shows up as size limit + 1 rather
    // than being cut silently at the limit.
    bytes = in.read(MaxInputFileSize + 1);
    if (in.error() != QFileDevice::NoError) {
        printError(QStringLiteral("standard input: %1").arg(in.errorString()));
        return false;
    }
    if (bytes.size() > MaxInputFileSize) {
        printError(QStringLiteral("standard input: more than 1 GiB; refused"));
        return false;
    }
    return true;
}

} // namespace

int runImport(const QStringList& rawArgs)
{
    const QString cmd = QStringLiteral("import");
    const CliArguments args = parseCliArguments(rawArgs, {QStringLiteral("language"), QStringLiteral("o")});
    if (!args.error.isEmpty())
        return usageError(cmd, args.error);
    if (args.positional.size() > 1)
        return usageError(cmd, QStringLiteral("too many arguments"));
    // No positional argument means standard input, the same as '-'.
    const QString source = args.positional.value(0, QStringLiteral("-"));
    const bool standardInput = source == QLatin1String("-");

    const LanguageItem* language = nullptr;
    if (!languageOption(args, cmd, language))
        return ExitUsage;
    if (!language && standardInput) {
        return usageError(cmd, QStringLiteral("reading standard input needs --language"));
    } else if (!language) {
        language = languageForFileName(source);
        if (!language)
            return usageError(
                cmd, QStringLiteral("cannot tell the language of '%1' from its extension; use --language")
                         .arg(source));
    }

    const QString out = args.option(QStringLiteral("o")).value_or(QString());
    // Standard input has no file that -o could overwrite, so the check applies to a named file
    // only.
    if (!standardInput && refuseOutputOverInput(out, source))
        return ExitFailure;

    QByteArray bytes;
    if (standardInput) {
        if (!readStandardInput(bytes))
            return ExitFailure;
    } else if (Result r = readInputFile(source, bytes); !r) {
        printError(r.error());
        return ExitFailure;
    }

    const QString name = standardInput ? QStringLiteral("<stdin>") : source;
    // completeBaseName drops only the last suffix: "sort.test.py" gives "sort.test".
    const QString baseName = standardInput ? QStringLiteral("stdin") : QFileInfo(source).completeBaseName();
    ProjectDocument document;
    QStringList warnings;
    if (Result r = importSourceBytes(bytes, *language, baseName, document.xml(), &warnings); !r) {
        printError(name + QLatin1Char(':') + r.error());
        return ExitFailure;
    }
    for (const QString& w : warnings)
        printError(QStringLiteral("%1: warning: %2").arg(name, w));
    // Stamped after the import so the file info names the language actually used.
    document.stampFileInfo(QString::fromLatin1(language->text));
    if (!writeOutput(out, document.toText()))
        return ExitFailure;
    return ExitSuccess;
}

} // namespace ostrel
