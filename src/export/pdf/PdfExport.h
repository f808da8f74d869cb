#pragma once

#include "export/ExportFormat.h"

#include <QPageSize>
#include <QPaintDevice>
#include <QRectF>

#include <optional>

namespace ostrel {

// The chart as a vector PDF: drawn by the screen's walk through a painter on the PDF device, so
// lines stay lines and captions stay text. The page is the chart's own size (one chart pixel is
// one point at 96 dots per inch), or `paper` with the chart fitted into its margins.
Result writeChartPdf(const ExportInput& input, const QString& path, const std::optional<QPageSize>& paper);

// The same document in memory, with `title` as its title.
Result renderChartPdf(const ExportInput& input, const std::optional<QPageSize>& paper, const QString& title,
                      QByteArray& bytes);

// The "pdf" entry of the export formats: a page of the chart's size.
Result writePdfExport(const ExportInput& input, const QString& path);
Result renderPdfExport(const ExportInput& input, QByteArray& bytes);

// Paper names the command line and the window offer ("A4", "Letter", ...); nothing for others.
std::optional<QPageSize> paperSizeNamed(const QString& name);

// Whether the input carries a laid-out chart; the result says what is missing.
Result checkChartLaidOut(const ExportInput& input);

// The chart of `input` on pages of `device` (a PDF writer or a printer), `pageRect` being the
// printable area in device units and `dotsPerPixel` how many device units one chart pixel takes.
// Fitted, the chart is scaled into one page; otherwise it is cut into as many pages as it needs,
// row by row. `newPage` starts the next page.
void paintChartPages(const ExportInput& input, QPaintDevice& device, const QRectF& pageRect,
                     double dotsPerPixel, bool fit, const std::function<bool()>& newPage);

} // namespace ostrel
