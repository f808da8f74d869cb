#pragma once

#include <QImage>
#include <QRgb>

#include <algorithm>

namespace ostrel {

// The arithmetic shared by the chart's own pixel drawing (axis lines, shapes): coverage as a
// weight out of 256 and an opaque colour blended onto 32-bit pixels by such a weight.

// True for the pictures this blending works on: opaque 32-bit pixels.
inline bool isBlendable(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
}

// Coverage (0 to 1) as a weight out of 256, the scale of the blend below.
inline int coverageWeight(double coverage)
{
    return std::min(int(coverage * 256.0 + 0.5), 256);
}

// A pixel blended towards an opaque colour by a weight out of 256, prepared once for many
// pixels. Red and blue go through one multiplication, alpha and green through the other; an
// opaque pixel stays opaque, weight 256 gives the colour and weight 0 the pixel unchanged.
struct Blend
{
    // Half of the last place goes into the colour's share, so that the division by 256 rounds
    // instead of truncating.
    Blend(QRgb colour, int alpha)
        : rest(quint32(256 - std::clamp(alpha, 0, 256))),
          rb((colour & 0x00FF00FFu) * quint32(256 - rest) + 0x00800080u),
          ag(((colour >> 8) & 0x00FF00FFu) * quint32(256 - rest) + 0x00800080u)
    {
    }
    void apply(QRgb& pixel) const
    {
        pixel = ((((pixel & 0x00FF00FFu) * rest + rb) >> 8) & 0x00FF00FFu) |
                ((((pixel >> 8) & 0x00FF00FFu) * rest + ag) & 0xFF00FF00u);
    }
    quint32 rest;
    quint32 rb;
    quint32 ag;
};

inline void blend(QRgb& pixel, QRgb colour, int alpha)
{
    if (alpha > 0)
        Blend(colour, alpha).apply(pixel);
}

} // namespace ostrel
