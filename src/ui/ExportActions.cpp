#include "ui/ExportActions.h"

#include "ui/MainWindow.h"
#include "ui/WindowPrompts.h"

#include "export/PdfExport.h"
#include "ui/NodeIcons.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QFileInfo>

namespace ostrel {

QString ExportActions::bitmapFilter()
{
    return QStringLiteral("Bitmaps (*.bmp);;PNG images (*.png)");
}

ExportInput ExportActions::input() const
{
    ExportInput input{m_window.chartRoot(), m_window.settings(), m_window.drawing().image};
    // The vector exports draw at the scale of the picture they accompany, fit factor included.
    input.settings.Zoom = m_window.drawing().scale;
    return input;
}

Result ExportActions::write(const ExportFormat& format, const QString& path) const
{
    return format.write(input(), path);
}

void ExportActions::SaveToPdf()
{
    const QString chartSize = QStringLiteral("The chart's own size");
    const QString paper = m_window.prompts().chooseItem(
        &m_window, QStringLiteral("Export chart as PDF"), QStringLiteral("Page size:"),
        {chartSize, QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("Letter")});
    if (paper.isEmpty())
        return;
    const QString path = m_window.prompts().saveFileName(&m_window, QStringLiteral("PDF document (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    const std::optional<QPageSize> size = paper == chartSize ? std::nullopt : paperSizeNamed(paper);
    if (Result r = writeChartPdf(input(), path, size); !r)
        m_window.reportError(r.error());
}

void ExportActions::Print()
{
    const ExportInput chart = input();
    if (Result r = checkChartLaidOut(chart); !r) {
        m_window.reportError(r.error());
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Chart"));
    QPrintPreviewDialog preview(&printer, &m_window);
    preview.setWindowTitle(QStringLiteral("Print chart"));
    // Small charts fit one page; big ones are printed at full size over several pages unless the
    // user asks otherwise.
    auto* fit = new QAction(actionIcon(QStringLiteral("zoom-out")), QStringLiteral("Fit to one page"), &preview);
    fit->setCheckable(true);
    const double dotsPerPixel = printer.resolution() / 96.0;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    fit->setChecked(chart.image.width() * dotsPerPixel <= page.width() * 1.5 &&
                    chart.image.height() * dotsPerPixel <= page.height() * 1.5);
    if (auto* bar = preview.findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(fit);
    }
    auto* view = preview.findChild<QPrintPreviewWidget*>();
    QObject::connect(fit, &QAction::toggled, &preview, [view] {
        if (view)
            view->updatePreview();
    });
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&chart, fit](QPrinter* p) {
        paintChartPages(chart, *p, QRectF(QPointF(0, 0), p->pageRect(QPrinter::DevicePixel).size()),
                        p->resolution() / 96.0, fit->isChecked(), [p] { return p->newPage(); });
    });
    preview.exec();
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
