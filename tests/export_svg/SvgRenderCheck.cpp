/*
 * Lets tests judge an exported SVG by rasterising it with the external rsvg-convert tool and
 * counting dark pixels in regions of the result. Callers check haveSvgRenderer first and skip the
 * test without it, since renderSvg turns any failure into a null image.
 */
#include "SvgRenderCheck.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace ostrel::test {

bool haveSvgRenderer()
{
    return !QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty();
}

QImage renderSvg(const QString& svgPath, QString* error)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("render.png"));
    QProcess p;
    p.start(QStringLiteral("rsvg-convert"),
            {QStringLiteral("--background-color=white"), QStringLiteral("-o"), png, svgPath});
    // Gives the tool up to 60 seconds; a timeout, crash or nonzero exit yields a null image and,
    // if a pointer was passed, the tool's stderr as the error.
    const bool finished = p.waitForFinished(60000);
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    QImage image(png);
    return image.convertToFormat(QImage::Format_RGB32);
}

int darkPixels(const QImage& image, int x, int y, int w, int h)
{
    int count = 0;
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(image.width(), x + w), y1 = std::min(image.height(), y + h);
    for (int yy = y0; yy < y1; ++yy) {
        for (int xx = x0; xx < x1; ++xx) {
            if (qGray(image.pixel(xx, yy)) < 128)
                ++count;
        }
    }
    return count;
}

} // namespace ostrel::test
