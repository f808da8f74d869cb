#pragma once

#include "model/Result.h"

#include <QString>

namespace ostrel {

class TMainForm;

// New, Open and Save of the project file, and the question before unsaved changes are dropped.
class DocumentActions
{
public:
    explicit DocumentActions(TMainForm& window) : m_window(window) {}

    // Asks before unsaved changes are lost. True when the caller may go on: nothing was
    // modified, the user said No, or said Yes and the document was written.
    bool ConfirmDiscard();
    void NewDocument();
    void OpenDocument();
    // Opens `path` as the Open command does after its dialog. A file that cannot be used leaves
    // the document, the tree and the chart exactly as they were; the result says why.
    Result openFile(const QString& path);
    // True when the document was written.
    bool SaveDocument();

    static QString openFilter() { return QStringLiteral("Ostrel file (*.xml)"); }
    static QString saveFilter() { return QStringLiteral("Ostrel file(*.xml)"); }

private:
    bool writeTo(const QString& path);

    TMainForm& m_window;
};

} // namespace ostrel
