#pragma once

#include "chart/AxisLines.h"
#include "chart/ChartFont.h"
#include "chart/ChartSurface.h"
#include "chart/ShapeRaster.h"
#include "settings/TVornConfig.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace ostrel {

// The chart surface of the screen: draws on a QImage with QPainter, anti-aliased, with the line
// pen, the regular and bold chart fonts and the colours of the settings at the drawing's scale.
// Until begin() it only measures text, which is all the metrics need.
class ScreenSurface : public ChartSurface
{
public:
    ScreenSurface(const TVornConfig& settings, float scale, const ScaledLengths& lengths);
    ~ScreenSurface() override;
    ScreenSurface(const ScreenSurface&) = delete;
    ScreenSurface& operator=(const ScreenSurface&) = delete;

    // Starts drawing on the image, which must outlive the drawing; end() (or the destructor)
    // finishes it.
    void begin(QImage& image);
    // Starts drawing on any other paint device (a PDF page, a printer) through the painter alone:
    // text stays text, lines stay vector lines.
    void beginOn(QPaintDevice& device);
    void end();
    // The painter of the drawing in progress, for a transform or a clip of the caller's.
    QPainter& painter() { return m_painter; }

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
    std::optional<QSizeF> UnscaledTextSize(const QString& text) override;
    QSizeF ScaledTextSize(QSizeF unscaled) const override;

private:
    // Strokes the polyline in the line colour: lines along an axis and slanted runs (diamonds,
    // arrow heads) each with their own pixel drawing; the painter stands in for images those
    // cannot draw into.
    void stroke(const std::vector<QPointF>& points);
    void strokeSlanted(const QPointF* points, int count);
    void text(const ChartFont& font, const QRectF& rect, int flags, const QString& text);

    QPainter m_painter;
    AxisLines m_lines;
    ShapeRaster m_shapes;
    ChartFont m_regular;
    ChartFont m_bold;
    // Made once per drawing: thousands of figures share them.
    QPen m_linePen;
    QPen m_textPen;
    QBrush m_decisionBrush;
    QBrush m_noBrush;
    const ChartFont* m_font = nullptr; // the font the painter holds
    ScaledLengths m_l;
    double m_scale;
};

} // namespace ostrel
