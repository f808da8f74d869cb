#pragma once

#include <QImage>
#include <QPointF>
#include <QRgb>

#include <vector>

namespace ostrel {

// One-pixel lines that run along an axis, drawn straight into a 32-bit image. Almost every line
// of a chart is horizontal or vertical; for those the exact area a line covers in each pixel is
// cheap to compute, while a general anti-aliasing line renderer walks every pixel row of every
// tall loop lane at many times the cost. The result is what an anti-aliased one-pixel line
// looks like: whole coordinates give crisp lines, fractional ones share their ink between the
// two pixels they straddle.
//
// Coordinates name pixel centres: the line from (x, y1) to (x, y2) covers the rectangle from
// x - 0.5 to x + 0.5 across and from y1 - 0.5 to y2 + 0.5 along, so that the pixels at both ends
// are inked and the lines of a polyline meet in full corners.
class AxisLines
{
public:
    // Starts drawing into the image, which must outlive the drawing, in an opaque colour.
    // An image of another format leaves the object inactive: draw() then declines every line.
    void begin(QImage& image, QRgb colour);
    // Finishes the drawing: tall vertical lines are drawn only now (see draw()).
    void end();
    bool isActive() const { return m_bits != nullptr; }
    void setColour(QRgb colour) { m_colour = colour | 0xFF000000u; }

    // What a line leaves out where it meets the line before it, so that the shared corner is
    // inked once: either end can start one pixel beyond the point it shares with its neighbour.
    enum Trim
    {
        None = 0,
        TrimStart = 1,
        TrimEnd = 2
    };

    // Draws the line from a to b when it is horizontal or vertical (and not a single point) and
    // returns true; returns false, drawing nothing, for any other line or when inactive.
    // Vertical lines taller than a band of rows (loop lanes, branch columns) are kept until end()
    // and then drawn band by band, all of them together, so that each band of the picture passes
    // through the processor's cache once instead of once for every lane that crosses it. Lines
    // of one colour blend alike in any order, and such lines run beside the figures, not
    // across them.
    bool draw(QPointF a, QPointF b, int trim = None);

    // Exact comparisons: QPointF's own are fuzzy.
    static bool samePoint(QPointF a, QPointF b) { return a.x() == b.x() && a.y() == b.y(); }
    static bool isAxisParallel(QPointF a, QPointF b)
    {
        return !samePoint(a, b) && (a.x() == b.x() || a.y() == b.y());
    }

private:
    // The pixels a line's rectangle touches, with the weights (out of 256) of its first column,
    // last column and the columns between, for its first row, its last row and the rows between.
    struct Area
    {
        int c0 = 0;
        int c1 = 0;
        int r0 = 0;
        int r1 = 0;
        QRgb colour = 0;
        int w[3][3] = {};
    };

    void fill(double left, double top, double right, double bottom);
    void drawRows(const Area& area, int from, int to) const;
    void drawKept();
    void drawKeptRows(int top, int bottom) const;
    void drawColumn(const Area& area, int from, int to) const;
    void warmBand(const std::vector<const Area*>& active, int top, int bottom) const;

    uchar* m_bits = nullptr;
    qsizetype m_bytesPerLine = 0;
    int m_width = 0;
    int m_height = 0;
    QRgb m_colour = 0xFF000000u;
    std::vector<Area> m_kept;
};

} // namespace ostrel
