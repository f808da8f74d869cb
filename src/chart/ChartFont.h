#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace ostrel {

// One chart font at a fractional pixel size. Qt's font engines round pixel sizes to integers,
// which would make the text of a zoomed chart jump between sizes; so the font is loaded once
// at a large reference size and both measuring and drawing scale from it linearly.
class ChartFont
{
public:
    // `family` that is not installed stands back for the generic sans-serif family.
    ChartFont(const QString& family, double pixelSize, bool bold);

    double pixelSize() const { return m_pixelSize; }
    // The family actually used.
    QString family() const;

    // The size of the tight bounding box of the glyph outlines of the text, laid out without
    // wrapping; line breaks (CR LF, CR, LF) start new lines, stacked by the font's line spacing.
    QSizeF measure(const QString& text) const;
    // The same at the reference size, and a size at the reference size brought to this font's
    // size: measure(text) == scaled(unscaled(text)) exactly.
    QSizeF unscaled(const QString& text) const;
    QSizeF scaled(QSizeF unscaled) const;

    // The font at its reference size, which the painter must hold when draw() is called.
    const QFont& font() const { return m_font; }

    // Draws the text wrapped at word boundaries to the rectangle's width and clipped to it, in
    // the painter's pen; the painter must hold font(). `flags` are Qt alignment flags.
    void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text) const;

    // The installed family of that name, or the generic sans-serif family.
    static QString resolveFamily(const QString& family);

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    double m_pixelSize;
    double m_factor; // pixel size / reference size
    int m_key;       // identifies the font in the caches of measured and laid-out texts
};

} // namespace ostrel
