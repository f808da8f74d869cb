#pragma once

#include "chart/ChartSurface.h"
#include "model/Result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <pugixml.hpp>

#include <cstdint>
#include <functional>

namespace ostrel {

class ChartLayout;

// Where the chart reports the inconsistencies it finds in a document: the window shows a message
// box, the command line prints to standard error. An empty reporter drops the messages.
using ChartReporter = std::function<void(const QString& message)>;

// The metrics of one element as its parent sees them: rounded to integers.
struct NodeWHE
{
    std::int32_t W = 0;
    std::int32_t H = 0;
    std::int32_t E = 0;

    bool operator==(const NodeWHE&) const = default;
};

// The strings a detailed Code element is measured by (each trimmed caption line followed by
// "A   A", and the lines with two spare lines), made once per refresh: the fit loop measures the
// same elements again at another scale, and building the strings is most of the work.
class DetailProbes
{
public:
    struct Probes
    {
        QStringList widths;
        QString height;
    };
    const Probes* find(pugi::xml_node element) const;
    const Probes& add(pugi::xml_node element, Probes probes);

private:
    QHash<const pugi::xml_node_struct*, Probes> m_probes;
};

// What one metrics pass needs besides the tree: the scaled lengths of the drawing, the surface
// whose regular font measures the texts of detailed Code elements, and the detail default.
// With a layout the metrics go there (and its entries are the memo) instead of into the
// document's attributes. With probes, an element measured before in the same refresh is measured
// by the same strings, and its `Text` is already in place.
struct MetricsContext
{
    ChartSurface& surface;
    ScaledLengths lengths;
    bool defaultShowDetail = true;
    ChartReporter report;
    ChartLayout* layout = nullptr;
    DetailProbes* probes = nullptr;
};

// Whether a Code element shows its caption text instead of a plain box: `ShowDetailCode` 1
// always does, 2 never does, anything else follows the settings' default.
bool IsCodeDetailed(pugi::xml_node element, bool defaultShowDetail);

// Removes `W`, `H` and `E` from the element and every descendant, so that no value of an earlier
// pass serves as the memo of the next one.
void ClearNodeWHE(pugi::xml_node element);

// Computes and stores `W`, `H` and `E` of the element and of its visible descendants and gives
// the element's values rounded. An element that already carries `W` is not computed again.
// Fails (after reporting) when the subtree cannot be measured: an expanded IF with one child.
Result GetNodeWHE(pugi::xml_node element, const MetricsContext& context, NodeWHE& result);

} // namespace ostrel
