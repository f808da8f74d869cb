#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

// The scaled lengths of one drawing, in pixels of the output: `BaseWidth`, `BaseHeight`,
// `SpaceHorz` and `SpaceVert` times the drawing scale, in single precision.
struct ScaledLengths
{
    float BW = 0;
    float BH = 0;
    float SH = 0;
    float SV = 0;
};

enum class LoopShapeKind
{
    TopSlant,
    Notched,
    BottomSlant
};

// The drawing operations the chart walk issues. The screen, SVG, Word and Visio each realise
// them; a new output format is a new surface. Coordinates are chart pixels, origin top left,
// y growing downwards.
class ChartSurface
{
public:
    virtual ~ChartSurface() = default;

    // Surfaces of the exports switch the walk into its export variant.
    virtual bool ExportStyle() const { return false; }

    virtual void DrawPolyline(const std::vector<QPointF>& points) = 0;
    // `colour` is a Windows colour value (0x00BBGGRR).
    virtual void FillPolygon(const std::vector<QPointF>& points, std::int32_t colour) = 0;
    virtual void DrawArrowHead(double x, double y, bool down) = 0;
    // A diamond `2 BW` wide and `2 BH` high from its top tip at (x, y), both halves larger by
    // `widen` and `deepen` where the caption made it grow.
    virtual void DrawDecision(const QString& text, double x, double y, double widen, double deepen) = 0;
    // `w` and `h` are the element's own `W` and `H`; only some surfaces use them.
    virtual void DrawBox(const QString& text, bool bars, double x, double y, double w, double h) = 0;
    virtual void DrawTextBox(const QString& text, double x, double y, double w, double h) = 0;
    virtual void DrawTerminator(const QString& text, double x, double y) = 0;
    virtual void DrawLoopShape(const QString& text, LoopShapeKind kind, bool bar, double x, double y) = 0;
    virtual void DrawLabel(const QString& text, double x, double y, double w, double h) = 0;
    // Tight bounds of the text in the regular chart font; line breaks start new lines.
    virtual QSizeF MeasureText(const QString& text) = 0;
    // A surface whose text is one shape scaled by one factor gives the size before that factor,
    // so that text measured once serves at every scale: MeasureText(text) is exactly
    // ScaledTextSize(*UnscaledTextSize(text)). Other surfaces give nothing.
    virtual std::optional<QSizeF> UnscaledTextSize(const QString&) { return std::nullopt; }
    virtual QSizeF ScaledTextSize(QSizeF unscaled) const { return unscaled; }
};

} // namespace ostrel
