#pragma once

#include <QApplication>

namespace ostrel {

// The window's application object. Any error that escapes an event handler is shown in a
// message box and the program goes on with the next event.
class OstrelApplication : public QApplication
{
public:
    OstrelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error over the active window.
    static void showError(const QString& message);
    // What the user is told when an event handler ran out of memory: it names the project's file.
    static QString notEnoughMemoryMessage();
};

} // namespace ostrel
