#include "ui/ExportActions.h"

#include "ui/MainWindow.h"
#include "ui/WindowPrompts.h"

#include "export/bitmap/FullSizeExport.h"
#include "export/pdf/PdfExport.h"
#include "ui/NodeIcons.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>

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
    const QString path = m_window.prompts().saveFileName(&m_window, QStringLiteral("PDF document (*.pdf)"),
                                                         QStringLiteral("pdf"));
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
    auto* fit =
        new QAction(actionIcon(QStringLiteral("zoom-out")), QStringLiteral("Fit to one page"), &preview);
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

bool ExportActions::chartIsShrunk() const
{
    return m_window.drawing().scale < m_window.settings().Zoom * float(m_window.chartPixelRatio()) * 0.995f;
}

std::optional<bool> ExportActions::askFullSize(const QString& title)
{
    // Only a chart drawn smaller than its zoom has another size to offer.
    if (!chartIsShrunk())
        return false;
    const QString shown = QStringLiteral("As shown (%1%)").arg(qRound(100.0 * m_window.drawing().scale));
    const QString full = QStringLiteral("Full size (%1%)").arg(qRound(100.0 * m_window.settings().Zoom));
    const QString choice =
        m_window.prompts().chooseItem(&m_window, title, QStringLiteral("Size:"), {shown, full});
    if (choice.isEmpty())
        return std::nullopt;
    return choice == full;
}

Result ExportActions::writeFullSize(const QString& path, const QString& formatId)
{
    FullSizeChart chart{m_window.chartRoot(), m_window.settings(), {}};
    Result r = LayOutChartFullSize(chart.chartRoot, chart.settings, {}, chart.layout);
    if (r) {
        // A big picture takes a while: after a second the user sees how far it is and may stop.
        QProgressDialog progress(QStringLiteral("Drawing the chart at full size..."),
                                 QStringLiteral("Cancel"), 0, 1000, &m_window);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(1000);
        const ExportProgress step = [&progress](double done) {
            progress.setValue(int(done * 1000));
            return !progress.wasCanceled();
        };
        if (formatId == QLatin1String("png"))
            r = writeFullSizePng(chart, path, step);
        else if (formatId == QLatin1String("bmp"))
            r = writeFullSizeBmp(chart, path, step);
        else
            r = findExportFormat(formatId)->write({chart.chartRoot, chart.settings, QImage()}, path);
    }
    // The full-size layout replaced the screen's positions, which the clicks and the exports read.
    m_window.UpdateChart();
    return r;
}

void ExportActions::SaveToBitmap()
{
    const std::optional<bool> fullSize = askFullSize(QStringLiteral("Export chart to Bmp"));
    if (!fullSize)
        return;
    const QString path = m_window.prompts().saveFileName(&m_window, bitmapFilter(), QStringLiteral("bmp"));
    if (path.isEmpty())
        return;
    const bool png = QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    const QString id = png ? QStringLiteral("png") : QStringLiteral("bmp");
    if (Result r = *fullSize ? writeFullSize(path, id) : write(*findExportFormat(id), path); !r)
        m_window.reportError(r.error());
}

void ExportActions::SaveToFormat(const QString& formatId)
{
    const ExportFormat* format = findExportFormat(formatId);
    if (!format)
        return;
    std::optional<bool> fullSize = false;
    if (formatId == QLatin1String("svg"))
        fullSize = askFullSize(QStringLiteral("Export chart as SVG"));
    if (!fullSize)
        return;
    const QString path = m_window.prompts().saveFileName(&m_window, format->filter, format->extension.mid(1));
    if (path.isEmpty())
        return;
    // Let the dialog vanish before the export runs.
    m_window.repaint();
    QApplication::processEvents();
    if (Result r = *fullSize ? writeFullSize(path, formatId) : write(*format, path); !r) {
        m_window.reportError(r.error());
        return;
    }
    if (!format->successMessage.isEmpty())
        m_window.prompts().information(&m_window, format->successMessage);
}

} // namespace ostrel
