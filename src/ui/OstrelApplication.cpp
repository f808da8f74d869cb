/*
 * Sets the application and organisation names and routes every event delivery through notify.
 * There, a try block turns exceptions thrown by event handlers into a critical message box instead
 * of letting them leave the event loop. Running out of memory gets its own message, which names
 * the project file when a window carries one.
 */
#include "ui/OstrelApplication.h"

#include "ui/ProductInfo.h"

#include <QMessageBox>

#include <exception>
#include <new>

namespace ostrel {

OstrelApplication::OstrelApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Ostrel"));
    setOrganizationName(QStringLiteral("Ostrel"));
    setApplicationDisplayName(productTitle());
}

bool OstrelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        // Whatever ran out of memory (a refresh of a huge chart, an edit) was left undone; the
        // project in the window is as it was before.
        showError(notEnoughMemoryMessage());
    } catch (const std::exception& e) {
        // The text of what() is read as local 8-bit.
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QStringLiteral("An unexpected error occurred."));
    }
    // After an error the event is reported as not handled.
    return false;
}

QString OstrelApplication::notEnoughMemoryMessage()
{
    // The file path comes from the active window first, then from the first top-level widget that
    // has one. With neither, the message leaves the file unnamed.
    QString file;
    if (QWidget* window = activeWindow())
        file = window->window()->windowFilePath();
    if (file.isEmpty()) {
        for (QWidget* top : topLevelWidgets()) {
            if (!top->windowFilePath().isEmpty()) {
                file = top->windowFilePath();
                break;
            }
        }
    }
    return file.isEmpty()
               ? QStringLiteral(
                     "There is not enough memory for the project; the last action was not completed.")
               : QStringLiteral("There is not enough memory for %1; the last action was not completed.")
                     .arg(file);
}

void OstrelApplication::showError(const QString& message)
{
    // The box is parented to the active window, which may be null, and it uses the product title
    // as its caption.
    QMessageBox::critical(activeWindow(), productTitle(), message);
}

} // namespace ostrel
