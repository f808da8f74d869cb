#include "chart/ChartLayout.h"

#include "model/XmlAttributes.h"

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
    // Only the children of an element with numbers can have numbers themselves: the metrics and
    // the placement both work from the root down.
    const Entry* e = find(root);
    if (!e)
        return;
    if (e->measured) {
        setAttrDouble(root, "W", e->box.W);
        setAttrDouble(root, "H", e->box.H);
        setAttrDouble(root, "E", e->box.E);
    }
    if (e->placed) {
        setAttrDouble(root, "X", e->box.X);
        setAttrDouble(root, "Y", e->box.Y);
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
