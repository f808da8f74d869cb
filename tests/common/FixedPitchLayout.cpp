/*
 * Gives the tests text sizes that do not depend on fonts, and a layout of the whole chart that
 * uses them. The layout runs in the order a refresh does: clear the old sizes, measure, place the
 * root, then place the rest.
 */
#include "FixedPitchLayout.h"

#include "chart/ChartMetrics.h"
#include "chart/ChartPlacement.h"
#include "chart/ChartRefresh.h"
#include "chart/ChartText.h"
#include "model/XmlAttributes.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel::test {

QSizeF fixedPitchSize(const QString& text)
{
    const QStringList lines = splitTextLines(text);
    qsizetype longest = 0;
    for (const QString& l : lines)
        longest = std::max(longest, l.size());
    // For example, "ab" over "xyz" measures 21 wide and 20 high.
    return {7.0 * double(longest), 10.0 * double(lines.size())};
}

void layOutChart(pugi::xml_node root, const TVornConfig& settings)
{
    const ScaledLengths lengths = chartLengths(settings, settings.Zoom);
    FixedPitchSurface measure;
    const MetricsContext context{measure, lengths, settings.DefaultShowDetail, {}};
    ClearNodeWHE(root);
    NodeWHE whe;
    // An ASSERT in a void function returns at once, so a failed measurement leaves the chart
    // without X and Y.
    ASSERT_TRUE(GetNodeWHE(root, context, whe).ok());
    setAttrDouble(root, "X", double(lengths.SH) + whe.E + lengths.BW);
    setAttrDouble(root, "Y", 2.0 * lengths.SV + lengths.BH);
    SetNodeXY(root, lengths);
}

} // namespace ostrel::test
