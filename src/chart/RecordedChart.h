#pragma once

#include "chart/ChartSurface.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace ostrel {

// The drawing operations of one walk, kept so that they can be drawn again onto any band of rows
// of the picture: a chart far too tall for one picture in memory is drawn band by band from one
// walk. Text measuring is answered by the surface the walk would otherwise draw on.
class RecordedChart : public ChartSurface
{
public:
    // `measure` answers MeasureText; `reach` is how far below (and above) its anchor an
    // operation may ink, in chart pixels (a figure's height with its caption).
    RecordedChart(ChartSurface& measure, double reach) : m_measure(measure), m_reach(reach) {}

    void DrawPolyline(const std::vector<QPointF>& points) override;
    void FillPolygon(const std::vector<QPointF>& points, std::int32_t colour) override;
    void DrawArrowHead(double x, double y, bool down) override;
    void DrawDecision(const QString& text, double x, double y, double widen, double deepen) override;
    void DrawBox(const QString& text, bool bars, double x, double y, double w, double h) override;
    void DrawTextBox(const QString& text, double x, double y, double w, double h) override;
    void DrawTerminator(const QString& text, double x, double y) override;
    void DrawLoopShape(const QString& text, LoopShapeKind kind, bool bar, double x, double y) override;
    void DrawLabel(const QString& text, double x, double y, double w, double h) override;
    QSizeF MeasureText(const QString& text) override;

    // Draws, in the order they were recorded, the operations that may ink rows `top` to
    // `bottom` (exclusive), moved up by `top` so that row `top` is the band's first row, and left
    // by `left` so that column `left` is its first column.
    void replay(ChartSurface& target, int top, int bottom, int left = 0) const;

    size_t size() const { return m_ops.size(); }
    // Room for this many operations, so that a long walk does not keep moving the ones it has.
    void reserve(size_t operations) { m_ops.reserve(operations); }

    // How far from its anchor a figure of a chart with these lengths may ink: four boxes with
    // their gaps covers the tallest figure with its caption.
    static double reachFor(const ScaledLengths& l)
    {
        return 4.0 * (double(l.BH) + double(l.SV)) + double(l.SH);
    }

private:
    enum class Kind
    {
        Polyline,
        Polygon,
        Arrow,
        Decision,
        Box,
        TextBox,
        Terminator,
        Loop,
        Label
    };
    struct Op
    {
        Kind kind = Kind::Polyline;
        double x = 0, y = 0, w = 0, h = 0;
        bool flag = false; // arrow points down; box has bars; loop shape has a bar
        LoopShapeKind loop = LoopShapeKind::TopSlant;
        std::int32_t colour = 0;
        QString text;
        std::uint32_t firstPoint = 0, pointCount = 0; // a polyline's or polygon's points in m_points
        double top = 0, bottom = 0;                   // rows the operation may ink
    };
    static Op at(Kind kind, double x, double y, bool flag, const QString& text = QString(), double w = 0,
                 double h = 0);
    void add(Op op, double top, double bottom);
    void addPoints(Op op, const std::vector<QPointF>& points);

    static constexpr int kRowGroup = 256;
    static constexpr double kMaxGroups = double(1 << 24);

    ChartSurface& m_measure;
    double m_reach;
    std::vector<Op> m_ops;
    std::vector<QPointF> m_points; // the points of all polylines and polygons, one after another
    std::vector<std::vector<std::uint32_t>>
        m_groups;                          // per group of kRowGroup rows, the operations reaching into it
    std::vector<std::uint32_t> m_anywhere; // operations drawn on every band
};

} // namespace ostrel
