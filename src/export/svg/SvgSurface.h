#pragma once

#include "chart/ChartSurface.h"
#include "settings/TVornConfig.h"

#include <QByteArray>
#include <QIODevice>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// The SVG namespace name; every element of an exported chart carries it.
inline constexpr const char* SvgNamespace = "http://www.w3.org/2000/svg";

// A drawing surface that writes SVG elements as text, one after the other, into a byte array: one
// flat list of "rect", "polygon", "polyline" and "text" in drawing order, outlines black and
// unfilled, texts without font or colour. The elements are written as they are drawn, so a chart
// of any size costs no more memory than its layout: given a device, the surface hands the bytes on
// to it whenever a chunk is full. With the settings' `SvgScreenStyle` the file looks like the
// window instead: the decisions and FOR headers filled in the IF colour, one-pixel lines in the
// line colour, and the texts in the chart font's family, size and colour (bold where the window
// draws them bold); the walk then takes its screen variant. Coordinates are rounded to integers, halves to
// the even neighbour, after the arithmetic is done in extended precision.
class SvgSurface : public ChartSurface
{
public:
    // `lengths` are the export's own scaled lengths (see exportLengths); `settings` is the record
    // they came from (loop headers take their lengths from it again).
    // The elements go to `out`; with a `device`, full chunks of `out` move on to it as they fill.
    SvgSurface(QByteArray& out, const ScaledLengths& lengths, const TVornConfig& settings,
               QIODevice* device = nullptr);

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

    bool ExportStyle() const override { return !m_screenStyle; }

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

    // The rounded value as the walk's figures use it. A value that has no integer form is
    // written as 0 and remembered, so that the export can refuse the file instead of writing a
    // wrong picture.
    long long r(long double value);
    // Empty when every number so far could be written; otherwise says which one could not.
    const QString& numberError() const { return m_numberError; }
    // Hands what `out` holds on to the device; false when the device took less than all of it,
    // then and on every write since.
    bool flush();

private:
    // A point whose coordinates keep extended precision until they are rounded.
    struct ExtPoint
    {
        long double x;
        long double y;
    };

    // The start tag of an element, with the namespace every element carries.
    void startElement(const char* name);
    void attribute(const char* name, std::string_view value);
    void intAttribute(const char* name, long long value);
    void appendStroke();
    // An outline in the line colour filled with a Windows colour value (screen style only).
    void appendFilledStroke(std::int32_t colour);
    static QByteArray colourName(std::int32_t colour);
    // The font attributes of a text in screen style.
    void appendFont(bool bold);
    // A caption centred on `x`: at `baseline` in `fontSize` as the export writes it, or in screen
    // style centred on `centreY` in the window's font.
    void appendCaption(long double x, long double centreY, long double baseline, long double fontSize,
                       const QString& text, bool bold);
    // The lines of a detailed CODE box in screen style, placed as a block of `blockLines` lines.
    void appendScreenLines(long double left, long double top, long double height, const QStringList& lines,
                           qsizetype blockLines);
    // Closes the element, with its text as content when there is any.
    void endElement(std::string_view text = {});
    void appendPolyline(std::initializer_list<ExtPoint> points);
    void appendPolyline(const ExtPoint* first, const ExtPoint* last);
    // A centred "text": x, y, style, font-size, then the content.
    void appendText(long double x, long double y, long double fontSize, const QString& text,
                    bool bold = false);

    QByteArray& m_out;
    QIODevice* m_device;
    bool m_written = true;
    ScaledLengths m_lengths;
    TVornConfig m_settings;
    QString m_numberError;
    bool m_screenStyle = false;
    QByteArray m_lineColour; // screen style: "#rrggbb"
    QByteArray m_fontColour;
    std::string m_fontFamily; // the family the window draws with, then the generic one
    long double m_fontSize = 0;
};

} // namespace ostrel
