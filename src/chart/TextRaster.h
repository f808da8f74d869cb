#pragma once

#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRgb>

namespace ostrel {

// Laid-out text drawn straight into a 32-bit image from a cache of glyph coverage masks.
//
// Each mask is what the painter itself draws for that glyph at that scale and at that quarter of
// a pixel, made once with the painter and kept; a caption then costs a lookup and a small blend
// per glyph, where the painter spends most of its time on the set-up of each glyph and each
// caption. The masks are kept across drawings, so the text of a refresh after an edit comes
// entirely from the cache.
class TextRaster
{
public:
    // Draws the glyph runs (laid out at their raw fonts' own size) scaled by `scale`, with the
    // layout's point (0, 0) at `origin` in device pixels, clipped to `clip`, in an opaque colour.
    static void draw(QImage& image, const QList<QGlyphRun>& runs, double scale, QPointF origin,
                     const QRect& clip, QRgb colour);
};

} // namespace ostrel
