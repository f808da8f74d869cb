#pragma once

#include <QImage>
#include <QString>

namespace ostrel::test {

// Whether the independent renderer (librsvg's rsvg-convert) is installed.
bool haveSvgRenderer();

// Renders the SVG file on white with rsvg-convert; a null image when the renderer refuses the
// file. `error` receives what the renderer said.
QImage renderSvg(const QString& svgPath, QString* error = nullptr);

// Dark pixels (lines and text) in the rectangle, clipped to the image.
int darkPixels(const QImage& image, int x, int y, int w, int h);

} // namespace ostrel::test
