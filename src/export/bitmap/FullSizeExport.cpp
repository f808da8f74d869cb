#include "export/bitmap/FullSizeExport.h"

#include "chart/ChartLayout.h"
#include "chart/ChartNumbers.h"
#include "chart/RecordedChart.h"
#include "chart/ScreenSurface.h"
#include "export/bitmap/PngStreamWriter.h"
#include "model/OutputStream.h"

#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace ostrel {

namespace {

// Makes the picture white again, touching only the columns its last band inked where it knows them.
void whiten(BandPicture& picture)
{
    QImage& image = picture.image;
    if (picture.inked.size() != size_t(image.height())) {
        image.fill(Qt::white);
        return;
    }
    for (int y = 0; y < image.height(); ++y) {
        const auto [first, last] = picture.inked[size_t(y)];
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (first <= last)
            std::fill(row + first, row + last + 1, QRgb(0xFFFFFFFF));
    }
    picture.inked.clear();
}

// The first and last columns of the row that are not white, from the runs of one colour that the
// encoder found at its ends; first > last for a white row.
std::pair<int, int> inkedColumns(const QRgb* row, int width, const PngStreamWriter& png)
{
    constexpr QRgb white = 0xFFFFFFFF;
    const int first = row[0] == white ? png.lastRowFirstRunEnd() : 0;
    if (first == width)
        return {width, -1};
    const int last = row[width - 1] == white ? png.lastRowLastRunStart() - 1 : width - 1;
    return {first, last};
}

// The picture's size as laid out, also where it is beyond what `QSize` holds.
std::pair<double, double> exactSize(const FullSizeChart& chart)
{
    const ChartDrawing& d = chart.layout;
    return {d.fullWidth > 0 ? d.fullWidth : double(d.size.width()),
            d.fullHeight > 0 ? d.fullHeight : double(d.size.height())};
}

QString sizeText(const FullSizeChart& chart)
{
    const auto [width, height] = exactSize(chart);
    return QStringLiteral("%1 by %2 pixels").arg(width, 0, 'f', 0).arg(height, 0, 'f', 0);
}

} // namespace

int bandPicturesFor(int width, int wanted)
{
    const qint64 row = qint64(std::max(width, 1)) * 4;
    return int(std::clamp<qint64>(FullSizeBandMemory / row, 1, std::max(wanted, 1)));
}

int bandHeightFor(int width, int pictures)
{
    const qint64 rows = qint64(std::max(width, 1)) * 4 * std::max(pictures, 1);
    return int(std::clamp<qint64>(FullSizeBandMemory / rows, 1, FullSizeBandHeight));
}

Result drawChartBands(const FullSizeChart& chart, int bandHeight, bool bottomUp,
                      const std::function<bool(const QImage& band, int rows, int top)>& sink,
                      const ExportProgress& progress, std::vector<BandPicture>* pictures)
{
    const QSize size = chart.layout.size;
    const ChartLayout* numbers = chart.layout.layout.get();
    if (!chart.chartRoot || !isLaidOutIn(numbers, chart.chartRoot) || size.isEmpty())
        return Result::failure(QStringLiteral("The chart has not been laid out."));
    const ScaledLengths& l = chart.layout.lengths;
    TVornConfig settings = chart.settings;
    settings.Zoom = chart.layout.scale;
    ScreenSurface surface(settings, settings.Zoom, l);

    // One walk, recorded; each band draws what reaches into it.
    RecordedChart recorded(surface, RecordedChart::reachFor(l));
    DrawChartFigures(chart.chartRoot, chartBoxIn(numbers, chart.chartRoot), recorded, l, settings, numbers);

    bandHeight = std::max(1, bandHeight);
    std::vector<BandPicture> own(1);
    std::vector<BandPicture>& images = pictures && !pictures->empty() ? *pictures : own;
    for (BandPicture& picture : images) {
        picture.image = QImage(size.width(), std::min(bandHeight, size.height()), QImage::Format_RGB32);
        picture.inked.clear();
        // Out of memory like any other allocation: the caller's guard names the file.
        if (picture.image.isNull())
            throw std::bad_alloc();
    }
    const int bands = (size.height() + bandHeight - 1) / bandHeight;
    for (int i = 0; i < bands; ++i) {
        BandPicture& picture = images[size_t(i) % images.size()];
        QImage& band = picture.image;
        const int index = bottomUp ? bands - 1 - i : i;
        const int top = index * bandHeight;
        const int rows = std::min(bandHeight, size.height() - top);
        whiten(picture);
        surface.begin(band);
        recorded.replay(surface, top, top + rows);
        surface.end();
        if (!sink(band, rows, top))
            return Result::failure(QStringLiteral("The picture could not be written."));
        if (progress && !progress(double(i + 1) / bands))
            return Result::failure(QStringLiteral("The export was cancelled."));
    }
    return Result::success();
}

namespace {

Result writePng(const FullSizeChart& chart, const QString& path, const ExportProgress& progress)
{
    // A PNG's header holds each side in 31 bits; a larger picture would come out cut.
    if (const auto [width, height] = exactSize(chart); width > MaxPngSide || height > MaxPngSide) {
        return Result::failure(
            QStringLiteral(
                "Cannot write %1: the picture of %2 is larger than a PNG file can hold (at most "
                "%3 pixels a side); choose a smaller zoom or draw one function at a time with --root.")
                .arg(path, sizeText(chart))
                .arg(qint64(MaxPngSide)));
    }
    OutputStream out(path);
    if (Result r = out.open(); !r)
        return r;
    PngStreamWriter png(out.device(), chart.layout.size.width(), chart.layout.size.height());
    std::atomic<bool> written = png.begin();

    // Encoding takes about as long as drawing, so a second thread encodes the bands while the
    // next ones are drawn. A few band pictures take turns, so that a band slow to draw and one slow
    // to encode even out: the drawing waits only when the encoder still has the picture it is about
    // to draw into.
    struct Job
    {
        BandPicture* picture;
        int rows;
    };
    // The pictures outlive the encoder, which may still be at the last band when the drawing ends.
    // Four pictures where they fit the memory for bands; a very wide picture gets fewer.
    std::vector<BandPicture> pictures(size_t(bandPicturesFor(chart.layout.size.width(), 4)));
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    int finished = 0;
    bool closing = false;
    std::atomic<bool> outOfMemory = false;
    std::jthread encoder([&] {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return !jobs.empty() || closing; });
                if (jobs.empty())
                    return;
                job = jobs.front();
            }
            const QImage& band = job.picture->image;
            // Running out of memory here ends the encoding, as a failed write does; the drawing
            // learns of it from `written` when it hands over the next band.
            try {
                // What each row inked, so that the picture can be whitened cheaply for its next band.
                std::vector<std::pair<int, int>> inked(size_t(band.height()), {0, band.width() - 1});
                for (int y = 0; y < job.rows && written; ++y) {
                    const auto* row = reinterpret_cast<const QRgb*>(band.constScanLine(y));
                    written = png.addRow(row);
                    inked[size_t(y)] = inkedColumns(row, band.width(), png);
                }
                job.picture->inked = std::move(inked);
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
                written = false;
            }
            {
                std::lock_guard lock(mutex);
                jobs.pop_front();
                ++finished;
            }
            changed.notify_all();
        }
    });
    // The encoder ends with the drawing, however the drawing ends.
    const auto finishEncoding = [&] {
        {
            std::lock_guard lock(mutex);
            closing = true;
        }
        changed.notify_all();
        if (encoder.joinable())
            encoder.join();
    };
    const auto stopEncoder = qScopeGuard(finishEncoding);
    int handed = 0;
    const Result drawn = drawChartBands(
        chart, bandHeightFor(chart.layout.size.width(), int(pictures.size())), false,
        [&](const QImage& band, int rows, int) {
            const auto picture = std::find_if(pictures.begin(), pictures.end(),
                                              [&](const BandPicture& p) { return &p.image == &band; });
            std::unique_lock lock(mutex);
            jobs.push_back({&*picture, rows});
            ++handed;
            changed.notify_all();
            // The next band to draw goes into the picture of the band handed this many bands ago.
            changed.wait(lock, [&] { return finished >= handed - int(pictures.size()) + 1; });
            return bool(written);
        },
        progress, &pictures);
    finishEncoding();
    if (outOfMemory) {
        out.cancel();
        return notEnoughMemory(path);
    }
    if (!drawn || !written || !png.finish()) {
        const Result failed = !written || drawn ? out.writeFailure() : drawn;
        out.cancel();
        return failed;
    }
    return out.commit();
}

void put16(std::vector<char>& out, size_t at, std::uint16_t v)
{
    out[at] = char(v & 0xFF);
    out[at + 1] = char(v >> 8);
}

void put32(std::vector<char>& out, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

Result writeBmp(const FullSizeChart& chart, const QString& path, const ExportProgress& progress)
{
    const QSize size = chart.layout.size;
    const std::uint64_t stride = (std::uint64_t(size.width()) * 3 + 3) & ~std::uint64_t(3);
    const std::uint64_t imageBytes = stride * std::uint64_t(size.height());
    const auto [fullWidth, fullHeight] = exactSize(chart);
    if (imageBytes + 54 > 0xFFFFFFFFull || fullWidth > MaxPngSide || fullHeight > MaxPngSide)
        return Result::failure(
            QStringLiteral("Cannot write %1: a Windows bitmap cannot hold a picture of %2; choose PNG "
                           "instead.")
                .arg(path, sizeText(chart)));
    OutputStream out(path);
    if (Result r = out.open(); !r)
        return r;
    QIODevice& file = out.device();
    // BITMAPFILEHEADER and BITMAPINFOHEADER; 24 bits per pixel, rows from the bottom up.
    std::vector<char> header(54, 0);
    header[0] = 'B';
    header[1] = 'M';
    put32(header, 2, std::uint32_t(54 + imageBytes));
    put32(header, 10, 54);
    put32(header, 14, 40);
    put32(header, 18, std::uint32_t(size.width()));
    put32(header, 22, std::uint32_t(size.height()));
    put16(header, 26, 1);
    put16(header, 28, 24);
    put32(header, 34, std::uint32_t(imageBytes));
    put32(header, 38, 3780); // 96 dots per inch
    put32(header, 42, 3780);
    if (file.write(header.data(), qint64(header.size())) != qint64(header.size())) {
        const Result failed = out.writeFailure();
        out.cancel();
        return failed;
    }
    std::vector<char> row(size_t(stride), 0);
    bool failed = false;
    const Result drawn = drawChartBands(
        chart, bandHeightFor(chart.layout.size.width(), 1), true,
        [&](const QImage& band, int rows, int) {
            for (int y = rows - 1; y >= 0; --y) {
                const auto* in = reinterpret_cast<const QRgb*>(band.constScanLine(y));
                char* out = row.data();
                const int width = band.width();
                for (int x = 0; x < width; ++x, out += 3) {
                    out[0] = char(qBlue(in[x]));
                    out[1] = char(qGreen(in[x]));
                    out[2] = char(qRed(in[x]));
                }
                if (file.write(row.data(), qint64(row.size())) != qint64(row.size())) {
                    failed = true;
                    return false;
                }
            }
            return true;
        },
        progress);
    if (!drawn) {
        const Result failure = failed ? out.writeFailure() : drawn;
        out.cancel();
        return failure;
    }
    return out.commit();
}

} // namespace

Result writeFullSizePng(const FullSizeChart& chart, const QString& path, const ExportProgress& progress)
{
    return guardMemory(path, [&] { return writePng(chart, path, progress); });
}

Result writeFullSizeBmp(const FullSizeChart& chart, const QString& path, const ExportProgress& progress)
{
    return guardMemory(path, [&] { return writeBmp(chart, path, progress); });
}

} // namespace ostrel
