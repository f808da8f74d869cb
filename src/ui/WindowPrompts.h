#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace ostrel {

class WindowMemory;

// The questions, file dialogs and message boxes the window's commands show. The window uses the
// real dialogs; the tests answer them from a script.
class WindowPrompts
{
public:
    enum class Answer
    {
        Yes,
        No,
        Cancel
    };

    virtual ~WindowPrompts() = default;

    virtual Answer askYesNoCancel(QWidget* parent, const QString& text) = 0;
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0;
    // A file to open; empty when the user cancels.
    virtual QString openFileName(QWidget* parent, const QString& filter) = 0;
    // A file to write; `defaultSuffix` (without the dot) is added to a name typed without one.
    // The dialog asks before an existing file is replaced; `proposedName`, when given, is the
    // name it offers. Empty when the user cancels.
    virtual QString saveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix,
                                 const QString& proposedName = QString()) = 0;
    virtual void information(QWidget* parent, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& text) = 0;
    // One of `items`, or empty when the user cancels.
    virtual QString chooseItem(QWidget* parent, const QString& title, const QString& label,
                               const QStringList& items) = 0;
};

// A save dialog: one name filter, `defaultSuffix` (without the dot, may be empty) added to a name
// typed without one, and the dialog's own question before an existing file is replaced. The
// caller owns it.
// With several filters, the chosen filter's suffix is the one added.
QFileDialog* createSaveFileDialog(QWidget* parent, const QString& filter, const QString& defaultSuffix,
                                  const QString& proposedName = QString());
// A dialog width at which the title fits beside the frame's buttons.
int dialogWidthForTitle(const QWidget& dialog, const QString& title);

// The real dialogs and message boxes.
class DialogPrompts : public WindowPrompts
{
public:
    // With a memory, the file dialogs start in the folder of the last one.
    void setMemory(WindowMemory* memory) { m_memory = memory; }

    Answer askYesNoCancel(QWidget* parent, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& text) override;
    QString openFileName(QWidget* parent, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix,
                         const QString& proposedName = QString()) override;
    void information(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    QString chooseItem(QWidget* parent, const QString& title, const QString& label,
                       const QStringList& items) override;

private:
    void remember(const QString& file);
    WindowMemory* m_memory = nullptr;
};

} // namespace ostrel
