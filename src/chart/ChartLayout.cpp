#include "chart/ChartLayout.h"

#include "model/XmlAttributes.h"

#include <cstring>

namespace ostrel {

const ChartLayout::Entry* ChartLayout::find(pugi::xml_node element) const
{
    const auto it = m_entries.find(element.internal_object());
    return it == m_entries.end() ? nullptr : &it->second;
}

bool ChartLayout::isMeasured(pugi::xml_node element) const
{
    const Entry* e = find(element);
    return e && e->measured;
}

bool ChartLayout::isLaidOut(pugi::xml_node element) const
{
    const Entry* e = find(element);
    return e && e->measured && e->placed;
}

ChartBox ChartLayout::box(pugi::xml_node element) const
{
    const Entry* e = find(element);
    return e ? e->box : ChartBox();
}

void ChartLayout::setMetrics(pugi::xml_node element, double W, double H, double E)
{
    Entry& e = m_entries[element.internal_object()];
    e.box.W = W;
    e.box.H = H;
    e.box.E = E;
    e.measured = true;
}

void ChartLayout::setPosition(pugi::xml_node element, double X, double Y)
{
    Entry& e = m_entries[element.internal_object()];
    e.box.X = X;
    e.box.Y = Y;
    e.placed = true;
}

void ChartLayout::store(pugi::xml_node root) const
{
    // One pass over each element's attributes finds the chart attributes it already carries;
    // those are overwritten in place and only the missing ones are added, in the order W, H, E,
    // X, Y. Elements this layout did not measure lose any `W`, `H` and `E` of an earlier one.
    static constexpr char kLetters[] = "WHEXY";
    static constexpr const char* kNames[5] = {"W", "H", "E", "X", "Y"};
    const Entry* e = find(root);
    pugi::xml_attribute found[5];
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        if (name[0] == 0 || name[1] != 0)
            continue;
        if (const char* at = std::strchr(kLetters, name[0]); at && *at)
            found[at - kLetters] = a;
    }
    const bool measured = e && e->measured, placed = e && e->placed;
    const double values[5] = {measured ? e->box.W : 0, measured ? e->box.H : 0, measured ? e->box.E : 0,
                              placed ? e->box.X : 0, placed ? e->box.Y : 0};
    for (int i = 0; i < 5; ++i) {
        const bool has = i < 3 ? measured : placed;
        if (has) {
            if (!found[i])
                found[i] = root.append_attribute(kNames[i]);
            setAttrDouble(found[i], values[i]);
        } else if (i < 3 && found[i]) {
            root.remove_attribute(found[i]);
        }
    }
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
        store(c);
}

ChartBox chartBoxIn(const ChartLayout* layout, pugi::xml_node element)
{
    return layout ? layout->box(element) : readChartBox(element);
}

bool isLaidOutIn(const ChartLayout* layout, pugi::xml_node element)
{
    return layout ? layout->isLaidOut(element) : isLaidOut(element);
}

} // namespace ostrel
