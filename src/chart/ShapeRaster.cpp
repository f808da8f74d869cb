#include "chart/ShapeRaster.h"

#include "chart/PixelBlend.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Shapes whose bounds exceed this many cells go to the painter instead; the chart's shapes are
// a few hundred pixels at most.
constexpr qint64 kMaxCells = 4 * 1024 * 1024;

// The smallest rectangle holding the points (NaN coordinates make it NaN too, which the shape
// then refuses).
QRectF bounds(const QPointF* points, int count)
{
    double left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (int i = 1; i < count; ++i) {
        const double x = points[i].x(), y = points[i].y();
        left = x < left || x != x ? x : left;
        right = x > right || x != x ? x : right;
        top = y < top || y != y ? y : top;
        bottom = y > bottom || y != y ? y : bottom;
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace

void ShapeRaster::begin(QImage& image)
{
    end();
    if (image.isNull() || !isBlendable(image))
        return;
    m_bits = image.bits();
    m_bytesPerLine = image.bytesPerLine();
    m_width = image.width();
    m_height = image.height();
}

void ShapeRaster::end()
{
    m_bits = nullptr;
    m_width = m_height = 0;
}

ShapeRaster::Start ShapeRaster::startShape(double left, double top, double right, double bottom)
{
    // Only the part over the image is resolved. Each row's coverage comes from the edges that
    // cross that row alone, summed from the left: the cells span the bounding box's whole width,
    // so that the coverage inside stays right whatever lies to the left, but only the rows over
    // the image, so that a shape far taller than a band of a tall picture costs that band only
    // its own rows.
    if (!(left <= right) || !(top <= bottom) || !std::isfinite(left) || !std::isfinite(right) ||
        !std::isfinite(top) || !std::isfinite(bottom))
        return Start::Decline;
    // A shape beside the picture covers none of it, however far away it is.
    if (right <= 0 || bottom <= 0 || left >= m_width || top >= m_height)
        return Start::Nothing;
    const double columns = std::floor(right) - std::floor(left) + 1;
    top = std::max(top, 0.0);
    bottom = std::min(bottom, double(m_height - 1));
    const double rows = std::floor(bottom) - std::floor(top) + 1;
    if (columns * rows > double(kMaxCells))
        return Start::Decline;
    // Bounds that overlap the picture and hold few cells lie within a few million pixels of it,
    // so they fit an int.
    m_left = int(std::floor(left));
    m_top = int(std::floor(top));
    m_columns = int(columns);
    m_rows = int(rows);
    // One spare cell: an edge on the right border of a pixel adds to the cell after it.
    m_stride = m_columns + 2;
    m_cells.assign(size_t(m_stride) * size_t(m_rows), 0.0f);
    return Start::Draw;
}

// Adds the signed area an edge contributes to the cells it crosses and to their right, row by
// row: after a running sum along a row, each cell holds the share of its pixel inside the shape.
void ShapeRaster::addEdge(QPointF a, QPointF b)
{
    double x0 = a.x() - m_left, y0 = a.y() - m_top, x1 = b.x() - m_left, y1 = b.y() - m_top;
    if (y0 == y1)
        return;
    const float dir = y0 < y1 ? 1.0f : -1.0f;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // Columns within the bounding box are not negative, so truncation is the floor; rows above
    // the cells are, and need only be told from those in them.
    const auto ceilOf = [](double v) {
        const int i = int(v);
        return double(i) < v ? i + 1 : i;
    };
    const double dxdy = (x1 - x0) / (y1 - y0);
    const int firstRow = std::max(0, int(y0));
    const int endRow = std::min(m_rows, ceilOf(y1));
    for (int row = firstRow; row < endRow; ++row) {
        float* line = m_cells.data() + size_t(row) * size_t(m_stride);
        // Where the edge enters and leaves the row, from its start: the same for a row whichever
        // row the cells begin with, so that a band gives the pixels of the picture drawn whole.
        const double enter = std::max(double(row), y0), leave = std::min(double(row + 1), y1);
        const double dy = leave - enter;
        const double x = x0 + dxdy * (enter - y0);
        const double xnext = x0 + dxdy * (leave - y0);
        const float d = float(dy) * dir;
        const double lo = std::min(x, xnext), hi = std::max(x, xnext);
        const int base = std::max(0, int(lo));
        const double loFloor = base;
        const int loCell = std::min(base, m_columns);
        const int hiCell = ceilOf(hi);
        const double hiCeil = hiCell;
        if (hiCell <= int(loFloor) + 1) {
            // Within one pixel column: the area right of the edge's mean position.
            const float mid = float(0.5 * (x + xnext) - loFloor);
            line[loCell] += d - d * mid;
            line[loCell + 1] += d * mid;
        } else {
            const double s = 1.0 / (hi - lo);
            const double loFrac = lo - loFloor;
            const double first = 0.5 * s * (1.0 - loFrac) * (1.0 - loFrac);
            const double hiFrac = hi - hiCeil + 1.0;
            const double last = 0.5 * s * hiFrac * hiFrac;
            line[std::clamp(base, 0, m_columns)] += float(d * first);
            if (hiCell == base + 2) {
                line[std::clamp(base + 1, 0, m_columns)] += float(d * (1.0 - first - last));
            } else {
                const double second = s * (1.5 - loFrac);
                line[std::clamp(base + 1, 0, m_columns)] += float(d * (second - first));
                for (int c = base + 2; c < hiCell - 1; ++c)
                    line[std::clamp(c, 0, m_columns)] += float(d * s);
                const double beforeLast = second + double(hiCell - base - 3) * s;
                line[std::clamp(hiCell - 1, 0, m_columns)] += float(d * (1.0 - beforeLast - last));
            }
            line[std::clamp(hiCell, 0, m_columns + 1)] += float(d * last);
        }
    }
}

void ShapeRaster::finishShape(QRgb colour)
{
    colour |= 0xFF000000u;
    // The cells over the picture; the sum along a row starts with those left of it.
    const int firstRow = std::clamp(-m_top, 0, m_rows);
    const int endRow = std::clamp(m_height - m_top, firstRow, m_rows);
    const int firstColumn = std::clamp(-m_left, 0, m_columns);
    const int endColumn = std::clamp(m_width - m_left, firstColumn, m_columns);
    for (int row = firstRow; row < endRow; ++row) {
        const float* line = m_cells.data() + size_t(row) * size_t(m_stride);
        float sum = 0;
        for (int c = 0; c < firstColumn; ++c)
            sum += line[c];
        QRgb* pixels = reinterpret_cast<QRgb*>(m_bits + qsizetype(m_top + row) * m_bytesPerLine) + m_left;
        for (int c = firstColumn; c < endColumn; ++c) {
            sum += line[c];
            blend(pixels[c], colour, coverageWeight(std::min(std::abs(double(sum)), 1.0)));
        }
    }
}

bool ShapeRaster::fillPolygon(const QPointF* points, int count, QRgb colour)
{
    if (!m_bits || count < 3)
        return m_bits != nullptr;
    // Device coordinates: pixel centres at whole chart coordinates are half a pixel in.
    const QRectF b = bounds(points, count);
    if (const Start start = startShape(b.left() + 0.5, b.top() + 0.5, b.right() + 0.5, b.bottom() + 0.5);
        start != Start::Draw)
        return start == Start::Nothing;
    const QPointF shift(0.5, 0.5);
    for (int i = 0; i < count; ++i)
        addEdge(points[i] + shift, points[(i + 1) % count] + shift);
    finishShape(colour);
    return true;
}

bool ShapeRaster::strokePolyline(const QPointF* points, int count, QRgb colour)
{
    if (!m_bits || count < 2)
        return m_bits != nullptr;
    // The rectangles reach half a pixel beyond the points.
    const QRectF b = bounds(points, count);
    if (const Start start = startShape(b.left(), b.top(), b.right() + 1.0, b.bottom() + 1.0);
        start != Start::Draw)
        return start == Start::Nothing;
    const QPointF shift(0.5, 0.5);
    for (int i = 0; i + 1 < count; ++i) {
        const QPointF a = points[i] + shift, b = points[i + 1] + shift;
        const QPointF d = b - a;
        const double length = std::hypot(d.x(), d.y());
        if (!(length > 0))
            continue;
        const QPointF n(-d.y() / length * 0.5, d.x() / length * 0.5);
        // Every rectangle wound the same way round, so that overlaps add up.
        addEdge(a + n, b + n);
        addEdge(b + n, b - n);
        addEdge(b - n, a - n);
        addEdge(a - n, a + n);
    }
    finishShape(colour);
    return true;
}

} // namespace ostrel
