#pragma once

#include "chart/ChartSurface.h"
#include "settings/TVornConfig.h"

#include <pugixml.hpp>

#include <initializer_list>
#include <optional>
#include <string>

namespace ostrel {

// The SVG namespace name; every element of an exported chart carries it.
inline constexpr const char* SvgNamespace = "http://www.w3.org/2000/svg";

// A drawing surface that appends SVG elements to a root "svg" element: one flat list of "rect",
// "polygon", "polyline" and "text" in drawing order, outlines black and unfilled, texts without
// font or colour. Coordinates are rounded to integers, halves to the even neighbour, after the
// arithmetic is done in extended precision.
class SvgSurface : public ChartSurface
{
public:
    // `lengths` are the export's own scaled lengths (see exportLengths); `settings` is the record
    // they came from (loop headers take their lengths from it again).
    SvgSurface(pugi::xml_node svgRoot, const ScaledLengths& lengths, const TVornConfig& settings);

    // `BaseWidth`, `BaseHeight`, `SpaceHorz` and `SpaceVert` times `Zoom` in single precision; a
    // product of 0 is replaced by 50, 30, 20 and 20. These fallbacks are the SVG export's own; the
    // screen's width falls back to 80 instead (see chartLengths).
    static ScaledLengths exportLengths(const TVornConfig& settings);

    // Half-to-even rounding of an extended-precision value, as every integer coordinate is
    // written; std::nullopt when the value has no 64-bit integer form.
    static std::optional<long long> roundHalfEven(long double value);
    // The text form of the numbers that are written unrounded: a plain decimal number, without
    // fraction when whole, that reads back to the same double (never exponent notation).
    static std::string formatNumber(double value);

    bool ExportStyle() const override { return true; }

    void DrawPolyline(const std::vector<QPointF>& points) override;
    void FillPolygon(const std::vector<QPointF>& points, std::int32_t colour) override;
    void DrawArrowHead(double x, double y, bool down) override;
    void DrawDecision(const QString& text, double x, double y) override;
    void DrawBox(const QString& text, bool bars, double x, double y, double w, double h) override;
    void DrawTextBox(const QString& text, double x, double y, double w, double h) override;
    void DrawTerminator(const QString& text, double x, double y) override;
    void DrawLoopShape(const QString& text, LoopShapeKind kind, bool bar, double x, double y) override;
    void DrawLabel(const QString& text, double x, double y, double w, double h) override;
    QSizeF MeasureText(const QString& text) override;

    // The rounded value as the walk's figures use it. A value that has no integer form is
    // written as 0 and remembered, so that the export can refuse the file instead of writing a
    // wrong picture.
    long long r(long double value);
    // Empty when every number so far could be written; otherwise says which one could not.
    const QString& numberError() const { return m_numberError; }

private:
    // A point whose coordinates keep extended precision until they are rounded.
    struct ExtPoint
    {
        long double x;
        long double y;
    };

    pugi::xml_node appendElement(const char* name);
    void appendStroke(pugi::xml_node element);
    void appendPolyline(std::initializer_list<ExtPoint> points);
    void appendPolyline(const ExtPoint* first, const ExtPoint* last);
    // A centred "text": x, y, style, font-size, then the content.
    void appendText(long double x, long double y, long double fontSize, const QString& text);
    void setInt(pugi::xml_node element, const char* name, long long value);

    pugi::xml_node m_root;
    ScaledLengths m_lengths;
    TVornConfig m_settings;
    QString m_numberError;
};

} // namespace ostrel
