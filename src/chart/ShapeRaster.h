#pragma once

#include <QImage>
#include <QPointF>
#include <QRgb>

#include <vector>

namespace ostrel {

// Small filled polygons and slanted one-pixel lines (the chart's diamonds, loop headers, arrow
// heads and slants) drawn straight into a 32-bit image with exact area coverage. A general
// painter spends most of its time setting up each of these few-pixel shapes; here a shape
// costs little more than the pixels of its bounding box.
//
// Coordinates name pixel centres, as for AxisLines. Shapes are filled by the non-zero rule
// with the coverage of overlapping parts added up to at most one pixel, so the pieces of one
// outline join without seams or doubled corners.
class ShapeRaster
{
public:
    // Starts drawing into the image, which must outlive the drawing; another format leaves the
    // object inactive, and then every call declines.
    void begin(QImage& image);
    void end();
    bool isActive() const { return m_bits != nullptr; }

    // Fills the polygon, closed from its last point back to its first. Returns false, drawing
    // nothing, when inactive or when the shape's bounds are absurdly large (or not numbers).
    bool fillPolygon(const QPointF* points, int count, QRgb colour);
    // Strokes the polyline one pixel wide with flat ends: the union of a rectangle around each
    // line. Returns false as fillPolygon() does.
    bool strokePolyline(const QPointF* points, int count, QRgb colour);

private:
    // What a shape's bounds call for: accumulating its coverage, nothing at all (it lies wholly
    // beside the picture), or the painter (bounds too large or not numbers).
    enum class Start
    {
        Draw,
        Nothing,
        Decline
    };
    // The bounds of the coverage being accumulated, in device pixels (pixel i spans [i, i + 1]).
    Start startShape(double left, double top, double right, double bottom);
    void addEdge(QPointF p0, QPointF p1);
    void finishShape(QRgb colour);

    uchar* m_bits = nullptr;
    qsizetype m_bytesPerLine = 0;
    int m_width = 0;
    int m_height = 0;
    // Signed area per cell of the shape's bounding box, a row of `m_stride` cells per pixel row.
    std::vector<float> m_cells;
    int m_left = 0;
    int m_top = 0;
    int m_columns = 0;
    int m_rows = 0;
    int m_stride = 0;
};

} // namespace ostrel
