#pragma once

#include "chart/ChartSurface.h"
#include "export/visio/VisioAutomation.h"
#include "model/Result.h"
#include "settings/TVornConfig.h"

#include <functional>

namespace ostrel {

// The chart walk's surface for a Visio drawing. Every operation becomes drawing calls on the
// active window's page: chart point (x, y) is page point (x/100, 8.4 - y/100) in inches, and
// lengths are divided by 100. Figures are sized from the settings alone (BaseWidth·Zoom and so on,
// zero stays zero), not from the walk's lengths, which fall back to defaults for zero settings.
//
// An automation call that fails stops the drawing: the error is kept in status() and every later
// operation does nothing, the way an automation error ends the export where it happened.
class VisioSurface : public ChartSurface
{
public:
    VisioSurface(VisioApplication& application, const TVornConfig& settings);

    bool ExportStyle() const override { return true; }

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

    const Result& status() const { return m_status; }

    // The cell text Visio gets for a number: the shortest general form with up to 15
    // significant digits and a point as decimal separator.
    static QString decimalText(double value);
    // The character size formula for the settings: FontSize·Zoom·0.7 to the nearest integer
    // (halves to even), followed by " pt".
    static QString characterSizeFormula(const TVornConfig& settings);

private:
    // Runs one operation unless an earlier one failed, and keeps its failure.
    void run(const std::function<Result()>& operation);

    VisioReply<VisioPage> page();
    VisioReply<VisioShape> lastShape();
    Result line(double x1, double y1, double x2, double y2);
    Result rectangle(double left, double top, double w, double h);
    Result dropMaster(const QString& masterName);
    Result placeLastShape(double left, double top, double w, double h);
    Result setLastShapeCell(int section, int row, int cell, const QString& formula);
    Result setLastShapeText(const QString& text);
    Result groupLastShapes(int count);
    Result polyline(const std::vector<QPointF>& points);

    VisioApplication& m_application;
    TVornConfig m_settings;
    // BW', BH' and S': the figure sizes, without the walk's defaults for zero settings.
    float m_boxHalfWidth;
    float m_boxHeight;
    float m_space;
    Result m_status = Result::success();
};

} // namespace ostrel
