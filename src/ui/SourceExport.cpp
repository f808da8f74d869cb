/*
 * Exports generated source code to a file the user picks: it checks that the tree holds more than
 * its top node, generates the text, asks for a path and then writes it, stopping at the first step
 * that fails. writeSourceText turns every line break into the caller's sequence and writes through
 * QSaveFile.
 */
#include "ui/SourceExport.h"

#include <QByteArray>
#include <QSaveFile>

namespace ostrel {

QString onlyOneNodeMessage()
{
    return QStringLiteral("Can not export to file when only one node! ");
}

SourceExportOutcome exportToSourceFile(int treeNodeCount, const GenerateSourceText& generate,
                                       const AskSourceFileName& askFileName, const char* lineBreak)
{
    SourceExportOutcome outcome;
    // A count of 0 or 1 stops here, before the generator or the file dialog is called.
    if (treeNodeCount <= 1) {
        outcome.kind = SourceExportOutcome::OnlyOneNode;
        outcome.message = onlyOneNodeMessage();
        return outcome;
    }
    std::string code;
    if (Result r = generate(code); !r) {
        outcome.kind = SourceExportOutcome::Failed;
        outcome.message = r.error();
        return outcome;
    }
    // The dialog comes only after generation succeeded, so a generation error never asks for a
    // file name.
    outcome.path = askFileName();
    if (outcome.path.isEmpty()) {
        outcome.kind = SourceExportOutcome::Cancelled;
        return outcome;
    }
    if (Result r = writeSourceText(outcome.path, code, lineBreak); !r) {
        outcome.kind = SourceExportOutcome::Failed;
        outcome.message = r.error();
        return outcome;
    }
    outcome.kind = SourceExportOutcome::Saved;
    return outcome;
}

Result writeSourceText(const QString& path, std::string_view text, const char* lineBreak)
{
    const QByteArray breakBytes(lineBreak);
    QByteArray out;
    // About a sixteenth of extra room, for breaks that grow when written as a longer sequence.
    out.reserve(qsizetype(text.size() + text.size() / 16));
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        out.append(text.data() + start, qsizetype(i - start));
        out.append(breakBytes);
        // A CR right before an LF is one break: with lineBreak "\r\n", the text "a\r\nb\rc"
        // becomes "a\r\nb\r\nc".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    out.append(text.data() + start, qsizetype(text.size() - start));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result::failure(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    // On a short write or a failed commit, an existing file at the path stays as it was, because
    // QSaveFile replaces it only on commit.
    if (file.write(out) != out.size() || !file.commit())
        return Result::failure(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    return Result::success();
}

QString sourceFileSuffix(const QString& languageText)
{
    const struct
    {
        const char* language;
        const char* suffix;
    } suffixes[] = {{"Java", "java"},  {"C/Cpp", "cpp"},     {"CSharp", "cs"},
                    {"Delphi", "pas"}, {"JavaScript", "js"}, {"Python", "py"}};
    for (const auto& s : suffixes) {
        // Case is ignored, so "python" gives "py"; any other name, an empty one too, gives "txt".
        if (languageText.compare(QLatin1String(s.language), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.suffix);
    }
    return QStringLiteral("txt");
}

} // namespace ostrel
