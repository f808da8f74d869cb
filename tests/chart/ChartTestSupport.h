#pragma once

#include "../common/TestDocuments.h"
#include "chart/ChartSurface.h"
#include "settings/TVornConfig.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <pugixml.hpp>

#include <memory>
#include <string>

#include <ostream>

// Readable QString values in the failure messages of the tests.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace ostrel::test {

// The scaled lengths of the default settings at scale 1.
inline ScaledLengths defaultLengths()
{
    return {50, 24, 15, 20};
}

// A picture of the given size and format, all white.
QImage whiteImage(int width, int height, QImage::Format format = QImage::Format_RGB32);
// How much of the pixel black ink covers, from its grey level: 0 for white, 1 for black.
double ink(const QImage& image, int x, int y);
// The ink of all pixels: for black shapes on white, the area they cover.
double totalInk(const QImage& image);

// The element reached from the document element by child indexes.
pugi::xml_node nodeAt(const pugi::xml_document& doc, std::initializer_list<int> path);

// Measures the chart (with the recording surface's text measure), puts its root at (x, y) and
// places the rest.
void layOut(pugi::xml_node root, double x, double y, ScaledLengths lengths = defaultLengths());

// A surface that records every call as one line of text, numbers in their shortest form, and
// measures text with the fixed pitch of fixedPitchSize.
class RecordingSurface : public ChartSurface
{
public:
    explicit RecordingSurface(bool exportStyle = false) : m_export(exportStyle) {}

    bool ExportStyle() const override { return m_export; }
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

    QStringList calls;
    QStringList measured;

private:
    bool m_export;
};

} // namespace ostrel::test
