#pragma once

#include "chart/ChartFont.h"
#include "chart/ChartSurface.h"
#include "settings/TVornConfig.h"

#include <QHash>
#include <QSizeF>
#include <QString>
#include <pugixml.hpp>

#include <memory>

namespace ostrel {

// The size of a decision diamond: its half width (from the axis to either tip) and its half
// height (from the top to the middle). The fixed diamond is BW by BH.
struct DecisionSize
{
    double a = 0;
    double b = 0;

    bool operator==(const DecisionSize&) const = default;
};

// How the captions of one drawing fit their shapes: wrapped to the settings' `WrapCaptions`
// columns, and the decisions and the FOR header grown to hold them when `GrowDecisions` is on.
// The metrics, the placement and the drawing walk all ask the same object, so the shapes are
// drawn where the layout made room for them; the exports build their own from the same settings
// and the scale the layout had (`Zoom`), and so get the same sizes.
//
// With `GrowDecisions` on and m half the font's pixel size (`FontSize` x `Zoom` / 2), tw the
// width of the caption in the bold chart font and th its number of lines times the font's line
// spacing:
//   a = max(BW, ceil(tw + m)),  b = max(BH, ceil(th + m))
// so the caption's box, centred on the diamond, stays inside it with room to spare
// (tw / 2a + th / 2b < 1). The FOR header is h = max(BH, ceil(th + m)) high and its label area
// at least ceil(tw + 2m) wide, measured on "for " and the caption.
class CaptionFit
{
public:
    CaptionFit(const TVornConfig& settings, const ScaledLengths& lengths);
    ~CaptionFit();

    bool grows() const { return m_grow; }
    // The Readable chart style: functions framed by their own terminators, jumps drawn to where
    // they go. The metrics, the placement and the walk learn the style here with the captions.
    bool readable() const { return m_readable; }
    bool wraps() const { return m_columns > 0; }

    // The caption as it is drawn: wrapped when the settings ask for it, unchanged otherwise.
    QString caption(const QString& text) const;

    // The diamond for this caption (as stored, before wrapping).
    DecisionSize decision(const QString& caption) const;
    // The FOR header for this caption: its height and the width its label needs.
    double forHeaderHeight(const QString& caption) const;
    double forLabelWidth(const QString& caption) const;
    // The half height of the row of CASE diamonds of a SWITCH: the highest of its items'.
    double caseRowHalfHeight(pugi::xml_node switchElement) const;

private:
    // A drawn caption's width and height in the bold chart font.
    QSizeF textSize(const QString& text) const;

    bool m_grow = false;
    bool m_readable = false;
    int m_columns = 0;
    ScaledLengths m_l;
    double m_margin = 0;
    double m_lineSpacing = 0;
    std::unique_ptr<ChartFont> m_bold;
    mutable QHash<QString, QSizeF> m_sizes;
};

} // namespace ostrel
