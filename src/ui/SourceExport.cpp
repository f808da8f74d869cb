#include "ui/SourceExport.h"

#include "ui/CodePage.h"

#include <memory>

namespace ostrel {

QString onlyOneNodeMessage()
{
    return QStringLiteral("Can not export to file when only one node! ");
}

SourceExportOutcome exportToSourceFile(int treeNodeCount, const CodePage& page,
                                       const AskSourceFileName& askFileName,
                                       const GenerateSourceCode& generate)
{
    SourceExportOutcome outcome;
    if (treeNodeCount <= 1) {
        outcome.kind = SourceExportOutcome::OnlyOneNode;
        outcome.message = onlyOneNodeMessage();
        return outcome;
    }
    if (page.isBlank()) {
        outcome.generatedFirst = true;
        if (Result r = generate(); !r) {
            outcome.kind = SourceExportOutcome::Failed;
            outcome.message = r.error();
            return outcome;
        }
    }
    outcome.path = askFileName();
    if (outcome.path.isEmpty()) {
        outcome.kind = SourceExportOutcome::Cancelled;
        return outcome;
    }
    if (Result r = page.saveText(outcome.path); !r) {
        outcome.kind = SourceExportOutcome::Failed;
        outcome.message = r.error();
        return outcome;
    }
    outcome.kind = SourceExportOutcome::Saved;
    return outcome;
}

QString sourceFileSuffix(const QString& languageText)
{
    const struct
    {
        const char* language;
        const char* suffix;
    } suffixes[] = {
        {"Java", "java"}, {"C/Cpp", "cpp"}, {"CSharp", "cs"}, {"Delphi", "pas"}, {"JavaScript", "js"}};
    for (const auto& s : suffixes) {
        if (languageText.compare(QLatin1String(s.language), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.suffix);
    }
    return QStringLiteral("txt");
}

} // namespace ostrel
