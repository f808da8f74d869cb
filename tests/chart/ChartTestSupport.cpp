/*
 * Helpers for the chart tests: all-white images and ink sums for checking pixels, lookup of an
 * element by a path of child indexes, a full layout that measures the chart and then places it,
 * and a surface that turns each drawing call into one line of text in `calls`. Numbers in those
 * lines go through formatDouble. Text is measured at a fixed pitch, and each measured string is
 * also kept in `measured`.
 */
#include "ChartTestSupport.h"

#include "../common/FixedPitchLayout.h"
#include "chart/ChartMetrics.h"
#include "chart/ChartPlacement.h"
#include "model/XmlAttributes.h"

#include <gtest/gtest.h>

namespace ostrel::test {

QImage whiteImage(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    image.fill(Qt::white);
    return image;
}

double ink(const QImage& image, int x, int y)
{
    // Ink is the inverse grey level, so grey 255 gives 0, grey 0 gives 1, and grey 128 gives
    // 127/255, about 0.498.
    return (255 - qGray(image.pixel(x, y))) / 255.0;
}

double totalInk(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += ink(image, x, y);
    return sum;
}

pugi::xml_node nodeAt(const pugi::xml_document& doc, std::initializer_list<int> path)
{
    pugi::xml_node n = doc.document_element();
    // Each index picks a child of the element reached so far, so an empty path gives the document
    // element itself.
    for (int i : path)
        n = childAt(n, i);
    return n;
}

void layOut(pugi::xml_node root, double x, double y, ScaledLengths lengths)
{
    RecordingSurface surface;
    MetricsContext context{surface, lengths, true, {}};
    NodeWHE whe;
    // Metrics stored by an earlier layout are cleared before measuring. The root's X and Y are set
    // before SetNodeXY, which places the rest from them. A failed measure stops the helper at the
    // ASSERT, leaving the chart unplaced.
    ClearNodeWHE(root);
    ASSERT_TRUE(GetNodeWHE(root, context, whe).ok());
    setAttrDouble(root, "X", x);
    setAttrDouble(root, "Y", y);
    SetNodeXY(root, lengths);
}

namespace {

QString num(double v)
{
    return QString::fromStdString(formatDouble(v));
}

QString pts(const std::vector<QPointF>& points)
{
    QStringList parts;
    for (const QPointF& p : points)
        parts << num(p.x()) + QLatin1Char(',') + num(p.y());
    return parts.join(QLatin1Char(' '));
}

} // namespace

void RecordingSurface::DrawPolyline(const std::vector<QPointF>& points)
{
    calls << QStringLiteral("line %1").arg(pts(points));
}

void RecordingSurface::FillPolygon(const std::vector<QPointF>& points, std::int32_t colour)
{
    calls << QStringLiteral("fill %1 %2").arg(colour).arg(pts(points));
}

void RecordingSurface::DrawArrowHead(double x, double y, bool down)
{
    calls << QStringLiteral("arrow %1,%2 %3")
                 .arg(num(x), num(y), down ? QStringLiteral("down") : QStringLiteral("up"));
}

void RecordingSurface::DrawDecision(const QString& text, double x, double y, double widen, double deepen)
{
    // A fixed diamond is recorded as before; a grown one says by how much.
    QString call = QStringLiteral("decision '%1' %2,%3").arg(text, num(x), num(y));
    if (widen != 0 || deepen != 0)
        call += QStringLiteral(" +%1+%2").arg(num(widen), num(deepen));
    calls << call;
}

void RecordingSurface::DrawBox(const QString& text, bool bars, double x, double y, double w, double h)
{
    calls << QStringLiteral("box '%1'%2 %3,%4 %5x%6")
                 .arg(text, bars ? QStringLiteral(" bars") : QString(), num(x), num(y), num(w), num(h));
}

void RecordingSurface::DrawTextBox(const QString& text, double x, double y, double w, double h)
{
    QString shown = text;
    // CRLF becomes "|", so a text of several lines still records as one line of `calls`.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    calls << QStringLiteral("textbox '%1' %2,%3 %4x%5").arg(shown, num(x), num(y), num(w), num(h));
}

void RecordingSurface::DrawTerminator(const QString& text, double x, double y)
{
    calls << QStringLiteral("terminator '%1' %2,%3").arg(text, num(x), num(y));
}

void RecordingSurface::DrawLoopShape(const QString& text, LoopShapeKind kind, bool bar, double x, double y)
{
    // Any kind other than TopSlant and Notched is recorded as "bottom".
    const char* k = kind == LoopShapeKind::TopSlant  ? "top"
                    : kind == LoopShapeKind::Notched ? "notched"
                                                     : "bottom";
    calls << QStringLiteral("loop '%1' %2%3 %4,%5")
                 .arg(text, QLatin1String(k), bar ? QStringLiteral(" bar") : QString(), num(x), num(y));
}

void RecordingSurface::DrawLabel(const QString& text, double x, double y, double w, double h)
{
    calls << QStringLiteral("label '%1' %2,%3 %4x%5").arg(text, num(x), num(y), num(w), num(h));
}

QSizeF RecordingSurface::MeasureText(const QString& text)
{
    // Measured texts go into their own list, apart from the drawing calls.
    measured << text;
    return fixedPitchSize(text);
}

} // namespace ostrel::test
