#include "ui/SourceExport.h"

#include "ui/CodePage.h"

#include <QFileDialog>

#include <memory>

namespace ostrel {

QString onlyOneNodeMessage()
{
    return QStringLiteral("Can not export to file when only one node! ");
}

SourceExportOutcome exportToSourceFile(int treeNodeCount, const CodePage& page, const AskSourceFileName& askFileName,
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

QFileDialog* createSourceFileDialog(QWidget* parent)
{
    auto* dialog = new QFileDialog(parent, QStringLiteral("Export to source code file"));
    dialog->setObjectName(QStringLiteral("SaveDialog_ExportToFile"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("Ostrel file(*.*)"));
    // No default suffix: the user names the file with the extension the language wants.
    dialog->setDefaultSuffix(QString());
    // Replacing an existing file is asked first (the dialog's own question).
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    return dialog;
}

QString askSourceFileName(QWidget* parent)
{
    std::unique_ptr<QFileDialog> dialog(createSourceFileDialog(parent));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

} // namespace ostrel
