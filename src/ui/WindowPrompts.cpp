/*
 * DialogPrompts answers the window's questions with Qt's standard message boxes, file dialogs and
 * an input dialog, each titled with productTitle() and each message passed through shown() first.
 * The open and save dialogs start in the folder held by the optional WindowMemory. Through
 * remember(), they store the folder of any file the user picks, so the next dialog opens where the
 * last one ended. createSaveFileDialog builds the save dialog and keeps its default suffix in step
 * with the chosen name filter, using suffixOfFilter, and dialogWidthForTitle sizes chooseItem's
 * dialog.
 */
#include "ui/WindowPrompts.h"

#include "ui/ProductInfo.h"
#include "ui/WindowMemory.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

#include <memory>

namespace ostrel {

namespace {

// The program's messages end lines with carriage returns, which a message box would not break on.
QString shown(const QString& text)
{
    QString t = text;
    // Pairs are replaced before lone carriage returns, so "a\r\nb\r" becomes "a\nb\n" and then,
    // trimmed, "a\nb", with no doubled line break.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.trimmed();
}

} // namespace

WindowPrompts::Answer DialogPrompts::askYesNoCancel(QWidget* parent, const QString& text)
{
    // Yes is the default button, so pressing Enter answers Yes.
    switch (QMessageBox::question(parent, productTitle(), shown(text),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Cancel and any other result, such as closing the box, count as Cancel.
    default:
        return Answer::Cancel;
    }
}

bool DialogPrompts::askYesNo(QWidget* parent, const QString& text)
{
    // No is the default button here, and only an explicit Yes gives true.
    return QMessageBox::question(parent, productTitle(), shown(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void DialogPrompts::remember(const QString& file)
{
    // A cancelled dialog gives an empty name, which leaves the remembered folder as it was;
    // otherwise the folder holding the file is kept, not the file itself.
    if (m_memory && !file.isEmpty())
        m_memory->setLastFolder(QFileInfo(file).absolutePath());
}

QString DialogPrompts::openFileName(QWidget* parent, const QString& filter)
{
    // Without a memory the start folder is an empty string, which leaves the choice to Qt.
    const QString file = QFileDialog::getOpenFileName(parent, QString(),
                                                      m_memory ? m_memory->lastFolder() : QString(), filter);
    remember(file);
    return file;
}

int dialogWidthForTitle(const QWidget& dialog, const QString& title)
{
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    // The bold font stands in for the frame's title font; a fixed 160 is added to the measured
    // width, so a title 200 pixels wide asks for 360.
    return QFontMetrics(titleFont).horizontalAdvance(title) + 160;
}

QString suffixOfFilter(const QString& filter)
{
    // "PNG images (*.png)" names the suffix "png"; "(*.*)" names none.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    // Only the first "*.suffix" counts: "Images (*.png *.jpg)" gives "png".
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QFileDialog* createSaveFileDialog(QWidget* parent, const QString& filter, const QString& defaultSuffix,
                                  const QString& proposedName)
{
    // The parent also holds the dialog as a child, but the caller deletes it; deleting a QObject
    // removes it from its parent.
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    dialog->setDefaultSuffix(defaultSuffix);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!proposedName.isEmpty())
        dialog->selectFile(proposedName);
    // With several filters, a name typed without a suffix takes the chosen filter's.
    if (filter.contains(QLatin1String(";;"))) {
        // The dialog is also the connection's context, so the connection ends when the dialog is
        // destroyed; a filter without a suffix, such as "(*.*)", keeps the suffix already set.
        QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& chosen) {
            const QString suffix = suffixOfFilter(chosen);
            if (!suffix.isEmpty())
                dialog->setDefaultSuffix(suffix);
        });
    }
    return dialog;
}

QString DialogPrompts::saveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix,
                                    const QString& proposedName)
{
    // The proposed name is not passed here but selected below, after the remembered folder is set;
    // the unique_ptr deletes the dialog on both returns.
    std::unique_ptr<QFileDialog> dialog(createSaveFileDialog(parent, filter, defaultSuffix));
    if (m_memory && !m_memory->lastFolder().isEmpty())
        dialog->setDirectory(m_memory->lastFolder());
    if (!proposedName.isEmpty())
        dialog->selectFile(proposedName);
    // A rejected dialog, or one that returns no file, gives the empty string the interface
    // promises for cancel, and nothing is remembered.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    remember(dialog->selectedFiles().first());
    return dialog->selectedFiles().first();
}

void DialogPrompts::information(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, productTitle(), shown(text));
}

void DialogPrompts::error(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, productTitle(), shown(text));
}

} // namespace ostrel

namespace ostrel {

QString DialogPrompts::chooseItem(QWidget* parent, const QString& title, const QString& label,
                                  const QStringList& items)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    // The first item is preselected; with no items value(0) gives an empty string.
    dialog.setTextValue(items.value(0));
    // A narrow dialog cuts its title off in the window frame: it is made wide enough for the
    // title, with room for the frame's buttons.
    dialog.setMinimumWidth(dialogWidthForTitle(dialog, title));
    // The combo box is not editable, so an accepted dialog returns one of the items.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

} // namespace ostrel
