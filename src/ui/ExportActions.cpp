#include "ui/ExportActions.h"

#include "chart/ChartRefresh.h"
#include "editing/ProjectSession.h"
#include "ui/ChartPane.h"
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
    QStringList filters;
    for (const ExportFormat& format : exportFormats()) {
        if (format.picture)
            filters << format.filter;
    }
    return filters.join(QStringLiteral(";;"));
}

void ExportActions::exportAs(const ExportFormat& format)
{
    if (format.picture)
        SaveToBitmap();
    else if (format.paperSizes)
        SaveToPdf();
    else
        SaveToFormat(format.id);
}

void ExportActions::reportError(const QString& message) const
{
    prompts().error(m_parent, message);
}

ExportInput ExportActions::input() const
{
    const ChartDrawing& drawing = m_chart.drawing();
    ExportInput input{m_session.chartRoot(), m_chart.settings(), drawing.image};
    // The vector exports draw at the scale of the picture they accompany, fit factor included.
    input.settings.Zoom = drawing.scale;
    if (drawing.image.isNull())
        input.size = drawing.size;
    return input;
}

Result ExportActions::write(const ExportFormat& format, const QString& path) const
{
    const ChartDrawing& drawing = m_chart.drawing();
    // A chart drawn at its zoom has no whole picture in memory: its picture is drawn band by band
    // from the positions on the screen, as large as it is shown.
    if (format.picture && drawing.viewport && format.writeFullSize) {
        FullSizeChart chart{m_session.chartRoot(), m_chart.settings(), {}};
        chart.settings.Zoom = drawing.scale;
        chart.layout.scale = drawing.scale;
        chart.layout.lengths = drawing.lengths;
        chart.layout.size = drawing.size;
        chart.layout.fullWidth = drawing.fullWidth;
        chart.layout.fullHeight = drawing.fullHeight;
        return format.writeFullSize(chart, path, {});
    }
    return format.write(input(), path);
}

void ExportActions::SaveToPdf()
{
    const QString chartSize = QStringLiteral("The chart's own size");
    // Every paper the command line's --paper knows.
    QStringList sizes{chartSize};
    for (const char* name : {"A4", "A3", "A5", "Letter", "Legal", "Tabloid"})
        sizes << QString::fromLatin1(name);
    const QString paper = prompts().chooseItem(m_parent, QStringLiteral("Export chart as PDF"),
                                               QStringLiteral("Page size:"), sizes);
    if (paper.isEmpty())
        return;
    const QString path =
        prompts().saveFileName(m_parent, QStringLiteral("PDF document (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    const std::optional<QPageSize> size = paper == chartSize ? std::nullopt : paperSizeNamed(paper);
    if (Result r = writeChartPdf(input(), path, size); !r)
        reportError(r.error());
}

void ExportActions::Print()
{
    const ExportInput chart = input();
    if (Result r = checkChartLaidOut(chart); !r) {
        reportError(r.error());
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Chart"));
    QPrintPreviewDialog preview(&printer, m_parent);
    preview.setWindowTitle(QStringLiteral("Print chart"));
    // Small charts fit one page; big ones are printed at full size over several pages unless the
    // user asks otherwise.
    auto* fit =
        new QAction(actionIcon(QStringLiteral("zoom-out")), QStringLiteral("Fit to one page"), &preview);
    fit->setCheckable(true);
    const double dotsPerPixel = printer.resolution() / 96.0;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const QSize shown = chart.pictureSize();
    fit->setChecked(shown.width() * dotsPerPixel <= page.width() * 1.5 &&
                    shown.height() * dotsPerPixel <= page.height() * 1.5);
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
    return m_chart.drawing().scale < m_chart.settings().Zoom * float(m_chart.pixelRatio()) * 0.995f;
}

std::optional<bool> ExportActions::askFullSize(const QString& title)
{
    // Only a chart drawn smaller than its zoom has another size to offer.
    if (!chartIsShrunk())
        return false;
    const QString shown = QStringLiteral("As shown (%1%)").arg(qRound(100.0 * m_chart.drawing().scale));
    const QString full = QStringLiteral("Full size (%1%)").arg(qRound(100.0 * m_chart.settings().Zoom));
    const QString choice = prompts().chooseItem(m_parent, title, QStringLiteral("Size:"), {shown, full});
    if (choice.isEmpty())
        return std::nullopt;
    return choice == full;
}

Result ExportActions::writeFullSize(const QString& path, const ExportFormat& format)
{
    FullSizeChart chart{m_session.chartRoot(), m_chart.settings(), {}};
    // A chart too large to lay out at full size on this machine is an error to report, like a
    // picture too large to write.
    Result r = guardMemory(
        path, [&] { return LayOutChartFullSize(chart.chartRoot, chart.settings, {}, chart.layout); });
    if (r) {
        // A big picture takes a while: after a second the user sees how far it is and may stop.
        QProgressDialog progress(QStringLiteral("Drawing the chart at full size..."),
                                 QStringLiteral("Cancel"), 0, 1000, m_parent);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(1000);
        const ExportProgress step = [&progress](double done) {
            progress.setValue(int(done * 1000));
            return !progress.wasCanceled();
        };
        r = format.writeFullSize(chart, path, step);
    }
    // The full-size layout replaced the screen's positions, which the clicks and the exports read.
    m_chart.UpdateChart();
    return r;
}

void ExportActions::SaveToBitmap()
{
    const std::optional<bool> fullSize = askFullSize(QStringLiteral("Export chart to Bmp"));
    if (!fullSize)
        return;
    const QString path = prompts().saveFileName(m_parent, bitmapFilter(), QStringLiteral("bmp"));
    if (path.isEmpty())
        return;
    // The file's extension chooses among the picture formats; any other name gets the first.
    const ExportFormat* format = findExportFormat(path);
    if (!format || !format->picture) {
        format = nullptr;
        for (const ExportFormat& f : exportFormats()) {
            if (f.picture && !format)
                format = &f;
        }
    }
    if (Result r = *fullSize ? writeFullSize(path, *format) : write(*format, path); !r)
        reportError(r.error());
}

void ExportActions::SaveToFormat(const QString& formatId)
{
    const ExportFormat* format = findExportFormat(formatId);
    if (!format)
        return;
    std::optional<bool> fullSize = false;
    if (format->writeFullSize)
        fullSize = askFullSize(QStringLiteral("Export chart as %1").arg(format->id.toUpper()));
    if (!fullSize)
        return;
    const QString path = prompts().saveFileName(m_parent, format->filter, format->extension.mid(1));
    if (path.isEmpty())
        return;
    // Let the dialog vanish before the export runs.
    if (m_parent)
        m_parent->repaint();
    QApplication::processEvents();
    if (Result r = *fullSize ? writeFullSize(path, *format) : write(*format, path); !r) {
        reportError(r.error());
        return;
    }
    if (!format->successMessage.isEmpty())
        prompts().information(m_parent, format->successMessage);
}

} // namespace ostrel
