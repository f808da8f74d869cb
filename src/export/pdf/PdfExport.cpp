/*
 * Exports the laid-out chart as PDF, on one page the size of the picture or on named paper with
 * margins. renderChartPdf checks the layout, then sets up a QPdfWriter over an in-memory buffer
 * and hands it to paintChartPages. paintChartPages builds the drawing surface and keeps it apart
 * from the out-of-memory failure in paintPages. paintPages draws the chart once, scaled to fit the
 * page, or when fit is false in page-sized tiles. writeChartPdf hands the finished bytes to
 * writeOutputFile, so the file is written only after the whole document exists.
 */
#include "export/pdf/PdfExport.h"

#include "chart/ChartLayout.h"
#include "chart/ChartNumbers.h"
#include "chart/ChartRefresh.h"
#include "chart/ScreenSurface.h"

#include "model/OutputStream.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace ostrel {

namespace {

// The PDF resolution is set to this, so one device unit is one chart pixel, and a picture-sized
// page is pixels × 72/96 points: 960 pixels become 720 points.
constexpr double kPixelsPerInch = 96.0;
constexpr double kPaperMarginMillimetres = 10.0;

void paintPages(const ExportInput& input, ScreenSurface& surface, const ScaledLengths& l,
                QPaintDevice& device, const QRectF& pageRect, double dotsPerPixel, bool fit,
                const std::function<bool()>& newPage);

} // namespace

Result checkChartLaidOut(const ExportInput& input)
{
    if (!input.chartRoot || !isLaidOutIn(input.layout, input.chartRoot) || input.pictureSize().isEmpty())
        return Result::failure(
            QStringLiteral("The chart has not been laid out. Refresh the chart, then export it again."));
    return Result::success();
}

// Compares the name against six papers, ignoring case: "a4" and "A4" both give A4, and any other
// name gives nullopt.
std::optional<QPageSize> paperSizeNamed(const QString& name)
{
    const struct
    {
        const char* name;
        QPageSize::PageSizeId id;
    } papers[] = {{"A3", QPageSize::A3},       {"A4", QPageSize::A4},
                  {"A5", QPageSize::A5},       {"Letter", QPageSize::Letter},
                  {"Legal", QPageSize::Legal}, {"Tabloid", QPageSize::Tabloid}};
    for (const auto& p : papers) {
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return QPageSize(p.id);
    }
    return std::nullopt;
}

void paintChartPages(const ExportInput& input, QPaintDevice& device, const QRectF& pageRect,
                     double dotsPerPixel, bool fit, const std::function<bool()>& newPage)
{
    const float scale = input.settings.Zoom;
    const ScaledLengths l = chartLengths(input.settings, scale);
    // Running out of memory while the painter is active (the PDF engine gathers each page's
    // content in memory and compresses it when the painting ends) leaves a painter that would try
    // to end again, and run out again, when it is destroyed: an exception out of a destructor
    // aborts the program. Such a painter is abandoned, its memory with it, and the failure goes on
    // to the caller, which reports it.
    auto owned = std::make_unique<ScreenSurface>(input.settings, scale, l);
    try {
        paintPages(input, *owned, l, device, pageRect, dotsPerPixel, fit, newPage);
    } catch (const std::bad_alloc&) {
        (void)owned.release();
        throw;
    }
}

namespace {

void paintPages(const ExportInput& input, ScreenSurface& surface, const ScaledLengths& l,
                QPaintDevice& device, const QRectF& pageRect, double dotsPerPixel, bool fit,
                const std::function<bool()>& newPage)
{
    const QSizeF chart = input.pictureSize();
    surface.beginOn(device);
    QPainter& painter = surface.painter();
    // When the painter could not start on the device, nothing is drawn and the function returns at
    // once.
    if (!painter.isActive())
        return;
    const ChartBox box = chartBoxIn(input.layout, input.chartRoot);
    const TVornConfig& settings = input.settings;
    // The painter's transform is reset before the clip is set, so the clip stays in page
    // coordinates; only then is the placement applied, plus a half-pixel shift, before the chart
    // is drawn.
    const auto draw = [&](const QTransform& placed, const QRectF& clip) {
        painter.resetTransform();
        painter.setClipRect(clip);
        painter.setTransform(placed);
        painter.translate(0.5, 0.5);
        DrawChartFigures(input.chartRoot, box, surface, l, settings, input.layout);
    };

    if (fit) {
        // The smaller ratio keeps the whole chart on the page: a 1400 by 1000 chart on a 700 by
        // 1000 area gives factor 0.5. The chart is centred across the page and placed at its top.
        const double factor = std::min(pageRect.width() / chart.width(), pageRect.height() / chart.height());
        QTransform placed;
        placed.translate(pageRect.left() + (pageRect.width() - chart.width() * factor) / 2, pageRect.top());
        placed.scale(factor, factor);
        draw(placed, pageRect);
    } else {
        // Tiles of the page's size in chart pixels, row by row.
        const double tileW = pageRect.width() / dotsPerPixel, tileH = pageRect.height() / dotsPerPixel;
        // A 2000-pixel-wide chart with 800-pixel tiles gives 3 columns. There is at least one tile
        // each way, even for an empty side.
        const int columns = std::max(1, int(std::ceil(chart.width() / tileW)));
        const int rows = std::max(1, int(std::ceil(chart.height() / tileH)));
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                // A new page is requested before every tile but the first, and a false answer
                // stops the tiling.
                if ((row || column) && !newPage())
                    return;
                QTransform placed;
                // Tile (row, column) shifts the chart left and up by whole pages, so chart point
                // (column × tileW, row × tileH) lands on the page's top-left corner.
                placed.translate(pageRect.left() - column * tileW * dotsPerPixel,
                                 pageRect.top() - row * tileH * dotsPerPixel);
                placed.scale(dotsPerPixel, dotsPerPixel);
                draw(placed, pageRect);
            }
        }
    }
    surface.end();
}

} // namespace

Result renderChartPdf(const ExportInput& input, const std::optional<QPageSize>& paper, const QString& title,
                      QByteArray& bytes)
{
    if (Result r = checkChartLaidOut(input); !r)
        return r;
    QByteArray document;
    {
        // The writer and buffer live in this inner scope and are destroyed at its end, so the PDF
        // is finished in `document` before it is moved out.
        QBuffer buffer(&document);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setCreator(QStringLiteral("Ostrel"));
        pdf.setTitle(title);
        pdf.setResolution(int(kPixelsPerInch));
        if (paper) {
            pdf.setPageSize(*paper);
            pdf.setPageMargins(QMarginsF(kPaperMarginMillimetres, kPaperMarginMillimetres,
                                         kPaperMarginMillimetres, kPaperMarginMillimetres),
                               QPageLayout::Millimeter);
        } else {
            // A page exactly the picture's size with no margins, so the fitted chart fills it at
            // factor 1.
            const QSizeF points = QSizeF(input.pictureSize()) * (72.0 / kPixelsPerInch);
            pdf.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        }
        // The paint rectangle in device pixels; painting starts at its corner, so it is used from
        // (0, 0).
        const QRectF area = pdf.pageLayout().paintRectPixels(pdf.resolution());
        paintChartPages(input, pdf, QRectF(0, 0, area.width(), area.height()), 1.0, true,
                        [&pdf] { return pdf.newPage(); });
    }
    // `bytes` is changed only on success; the early failure leaves it as it was.
    bytes = std::move(document);
    return Result::success();
}

Result writeChartPdf(const ExportInput& input, const QString& path, const std::optional<QPageSize>& paper)
{
    QByteArray bytes;
    // The title is the file name without its last suffix: "chart.v2.pdf" gives "chart.v2".
    if (Result r = renderChartPdf(input, paper, QFileInfo(path).completeBaseName(), bytes); !r)
        return r;
    return writeOutputFile(path, bytes);
}

Result renderPdfExport(const ExportInput& input, QByteArray& bytes)
{
    return renderChartPdf(input, std::nullopt, QStringLiteral("Chart"), bytes);
}

Result writePdfExport(const ExportInput& input, const QString& path)
{
    return writeChartPdf(input, path, std::nullopt);
}

} // namespace ostrel
