#pragma once

#include "chart/ChartSurface.h"
#include "model/Result.h"

#include <QString>
#include <QStringList>
#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ostrel {

class CaptionFit;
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

// What the metrics learn of each element that does not change with the scale: its kind, its
// children, whether it is expanded or detailed, and for a detailed Code element the strings it
// is measured by (each trimmed caption line followed by "A   A", and the lines with two spare
// lines) and, where the surface scales its text by one factor, their sizes before that factor.
// The fit loop measures the same elements again and again at other scales; every pass visits
// them in the same order, so the first records and the others read back.
class MetricsMemo
{
public:
    struct Text
    {
        QStringList widths;
        QString height;
        bool unscaled = false;        // the sizes below are known
        std::optional<double> widest; // none without width strings
        double tallest = 0;
    };
    struct Facts
    {
        const pugi::xml_node_struct* element = nullptr;
        int mode = 0;
        int count = 0;
        bool expanded = false;
        bool detailed = false;
        int text = -1; // index of the element's Text, for a detailed Code element
    };

    // Starts a pass: the elements are read back from the first.
    void restart() { m_next = 0; }
    // The element's facts if a pass before this one recorded them at this point of the walk,
    // else records them from `make` (and returns null once the walk strays from the recording).
    template <typename Make> const Facts* next(pugi::xml_node element, Make make);
    Text& text(int index) { return m_texts[size_t(index)]; }
    int addText(Text text)
    {
        m_texts.push_back(std::move(text));
        return int(m_texts.size()) - 1;
    }

private:
    std::vector<Facts> m_facts;
    std::vector<Text> m_texts;
    size_t m_next = 0;
    bool m_strayed = false;
};

template <typename Make> const MetricsMemo::Facts* MetricsMemo::next(pugi::xml_node element, Make make)
{
    if (m_strayed)
        return nullptr;
    if (m_next < m_facts.size()) {
        if (m_facts[m_next].element == element.internal_object())
            return &m_facts[m_next++];
        m_strayed = true;
        return nullptr;
    }
    m_facts.push_back(make());
    ++m_next;
    return &m_facts.back();
}

// What one metrics pass needs besides the tree: the scaled lengths of the drawing, the surface
// whose regular font measures the texts of detailed Code elements, and the detail default.
// With a layout the metrics go there (and its entries are the memo) instead of into the
// document's attributes. With a memo, what an element's metrics need besides the scale is
// learnt once per refresh (and its `Text` is written once). With a caption fit, the captions
// are wrapped and the decisions grown as the settings ask.
struct MetricsContext
{
    ChartSurface& surface;
    ScaledLengths lengths;
    bool defaultShowDetail = true;
    ChartReporter report;
    ChartLayout* layout = nullptr;
    MetricsMemo* memo = nullptr;
    const CaptionFit* fit = nullptr;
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
