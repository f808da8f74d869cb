#pragma once

#include "chart/ChartSurface.h"
#include "export/word/WordAutomation.h"
#include "settings/TVornConfig.h"

namespace ostrel {

// Draws the chart walk's figures as shapes of a word-processor document. One chart unit is one
// point. Figure sizes come from the settings again, without the walk's zero defaults, so a
// `BaseWidth` of 0 gives boxes 0 wide even though the walk placed them with 80.
class WordSurface : public ChartSurface
{
public:
    // Every shape is added with `anchor` as its anchor; `document` and `anchor` must outlive the
    // surface.
    WordSurface(WordDocument& document, WordRange* anchor, const TVornConfig& settings);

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

    // An automation call failed (a collection item that does not exist); the first error wins.
    const Result& status() const { return m_status; }

private:
    WordShape& addShape(std::int32_t type, double left, double top, double width, double height);
    void applyTextStyle(WordShape& shape, const QString& text, bool bold, float marginLeft = 0,
                        std::int32_t alignment = WordAlignParagraphCenter);
    void addLabelBox(const QString& text);
    WordShape* lastShape();

    WordDocument& m_document;
    WordRange* m_anchor;
    TVornConfig m_settings;
    float m_bw;       // BaseWidth·Zoom, no default for 0
    float m_bh;       // BaseHeight·Zoom
    float m_sv;       // SpaceVert·Zoom
    float m_textSize; // FontSize·Zoom·0.8, not rounded
    Result m_status = Result::success();
};

} // namespace ostrel
