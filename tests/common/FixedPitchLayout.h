#pragma once

#include "chart/ChartSurface.h"
#include "settings/TVornConfig.h"

#include <QSizeF>
#include <QString>
#include <pugixml.hpp>

namespace ostrel::test {

// Text measured with a fixed pitch, the same on every machine: 7 units per character of the
// longest line and 10 per line, lines ending at CR LF, CR or LF.
QSizeF fixedPitchSize(const QString& text);

// A surface for the metrics alone: it measures with the fixed pitch and draws nothing.
class FixedPitchSurface : public ChartSurface
{
public:
    void DrawPolyline(const std::vector<QPointF>&) override {}
    void FillPolygon(const std::vector<QPointF>&, std::int32_t) override {}
    void DrawArrowHead(double, double, bool) override {}
    void DrawDecision(const QString&, double, double, double, double) override {}
    void DrawBox(const QString&, bool, double, double, double, double) override {}
    void DrawTextBox(const QString&, double, double, double, double) override {}
    void DrawTerminator(const QString&, double, double) override {}
    void DrawLoopShape(const QString&, LoopShapeKind, bool, double, double) override {}
    void DrawLabel(const QString&, double, double, double, double) override {}
    QSizeF MeasureText(const QString& text) override { return fixedPitchSize(text); }
};

// Stores `X`, `Y`, `W`, `H`, `E` on the chart below `root` as a refresh at `settings.Zoom` would
// (the chart's lengths, the root at (SH + E + BW, 2·SV + BH) below the START figure, then the
// placement), measuring with the fixed pitch. `Expanded` is taken as it is.
void layOutChart(pugi::xml_node root, const TVornConfig& settings);

} // namespace ostrel::test
