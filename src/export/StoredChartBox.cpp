/*
 * Reads the chart's bounding box either from a ChartLayout, when one is passed, or from the five
 * numeric attributes the last refresh stored on the chart root. The attributes are read into a
 * local box and copied to the caller only once all five parse, so every failure leaves box as it
 * was.
 */
#include "export/StoredChartBox.h"

#include "model/XmlAttributes.h"

#include <QLatin1String>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace ostrel {

Result readStoredChartBox(pugi::xml_node chartRoot, ChartBox& box, const ChartLayout* layout)
{
    // A node that is not an element, such as a text node, fails in the same way as a missing root.
    if (!chartRoot || chartRoot.type() != pugi::node_element)
        return Result::failure(QStringLiteral("There is no chart to export."));
    if (layout) {
        if (!layout->isLaidOut(chartRoot))
            return Result::failure(
                QStringLiteral("The chart has not been laid out. Refresh the chart, then export it again."));
        box = layout->box(chartRoot);
        return Result::success();
    }
    ChartBox read;
    // Each name is paired with the field it fills, so one loop reads X, Y, W, H and E in that
    // order, and the first failure names its attribute.
    const std::array<std::pair<const char*, double*>, 5> fields{
        {{"X", &read.X}, {"Y", &read.Y}, {"W", &read.W}, {"H", &read.H}, {"E", &read.E}}};
    for (const auto& [name, target] : fields) {
        const std::optional<std::string_view> text = attrText(chartRoot, name);
        if (!text) {
            return Result::failure(QStringLiteral("The chart has not been laid out: its root element has no "
                                                  "%1 attribute. Refresh the chart, then export it again.")
                                       .arg(QLatin1String(name)));
        }
        const std::optional<double> value = parseDouble(*text);
        if (!value) {
            return Result::failure(
                QStringLiteral("The chart cannot be exported: the %1 attribute of its root "
                               "element, \"%2\", is not a number.")
                    .arg(QLatin1String(name), toQString(*text)));
        }
        *target = *value;
    }
    box = read;
    return Result::success();
}

} // namespace ostrel
