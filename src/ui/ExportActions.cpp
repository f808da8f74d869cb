#include "ui/ExportActions.h"

#include "ui/MainWindow.h"
#include "ui/WindowPrompts.h"

#include <QApplication>
#include <QFileInfo>

namespace ostrel {

QString ExportActions::bitmapFilter()
{
    return QStringLiteral("Bitmaps (*.bmp);;PNG images (*.png)");
}

Result ExportActions::write(const ExportFormat& format, const QString& path) const
{
    ExportInput input{m_window.chartRoot(), m_window.settings(), m_window.drawing().image};
    // The vector exports draw at the scale of the picture they accompany, fit factor included.
    input.settings.Zoom = m_window.drawing().scale;
    return format.write(input, path);
}

void ExportActions::SaveToBitmap()
{
    const QString path = m_window.prompts().saveFileName(&m_window, bitmapFilter(), QStringLiteral("bmp"));
    if (path.isEmpty())
        return;
    const bool png = QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    const ExportFormat* format = findExportFormat(png ? QStringLiteral("png") : QStringLiteral("bmp"));
    if (Result r = write(*format, path); !r)
        m_window.reportError(r.error());
}

void ExportActions::SaveToFormat(const QString& formatId)
{
    const ExportFormat* format = findExportFormat(formatId);
    if (!format)
        return;
    const QString path = m_window.prompts().saveFileName(&m_window, format->filter, format->extension.mid(1));
    if (path.isEmpty())
        return;
    // Let the dialog vanish before the export runs.
    m_window.repaint();
    QApplication::processEvents();
    if (Result r = write(*format, path); !r) {
        m_window.reportError(r.error());
        return;
    }
    if (!format->successMessage.isEmpty())
        m_window.prompts().information(&m_window, format->successMessage);
}

} // namespace ostrel
