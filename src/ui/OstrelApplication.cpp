#include "ui/OstrelApplication.h"

#include "ui/ProductInfo.h"

#include <QMessageBox>

#include <exception>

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
    } catch (const std::exception& e) {
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

void OstrelApplication::showError(const QString& message)
{
    QMessageBox::critical(activeWindow(), productTitle(), message);
}

} // namespace ostrel
