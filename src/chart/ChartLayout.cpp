#include "chart/ChartLayout.h"

#include "model/NodeTree.h"
#include "model/XmlAttributes.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace ostrel {

void ChartLayout::clear()
{
    std::fill(m_slots.begin(), m_slots.end(), Slot());
    m_count = 0;
}

size_t ChartLayout::slotOf(const pugi::xml_node_struct* element) const
{
    // The mix of SplitMix64: node addresses differ in their middle bits.
    quint64 key = quint64(reinterpret_cast<quintptr>(element));
    key = (key ^ (key >> 30)) * 0xBF58476D1CE4E5B9ull;
    key = (key ^ (key >> 27)) * 0x94D049BB133111EBull;
    return size_t(key ^ (key >> 31)) & (m_slots.size() - 1);
}

const ChartLayout::Entry* ChartLayout::find(pugi::xml_node element) const
{
    const pugi::xml_node_struct* key = element.internal_object();
    if (m_slots.empty() || !key)
        return nullptr;
    for (size_t i = slotOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
        const Slot& slot = m_slots[i];
        if (slot.element == key)
            return &slot.entry;
        if (!slot.element)
            return nullptr;
    }
}

ChartLayout::Entry& ChartLayout::entryFor(pugi::xml_node element)
{
    const pugi::xml_node_struct* key = element.internal_object();
    if ((m_count + 1) * 2 > m_slots.size())
        grow();
    size_t i = slotOf(key);
    while (m_slots[i].element && m_slots[i].element != key)
        i = (i + 1) & (m_slots.size() - 1);
    if (!m_slots[i].element) {
        m_slots[i].element = key;
        ++m_count;
    }
    return m_slots[i].entry;
}

void ChartLayout::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(std::max<size_t>(256, old.size() * 2), Slot());
    for (const Slot& slot : old) {
        if (!slot.element)
            continue;
        size_t i = slotOf(slot.element);
        while (m_slots[i].element)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = slot;
    }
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
    Entry& e = entryFor(element);
    e.box.W = W;
    e.box.H = H;
    e.box.E = E;
    e.measured = true;
}

void ChartLayout::setPosition(pugi::xml_node element, double X, double Y)
{
    Entry& e = entryFor(element);
    e.box.X = X;
    e.box.Y = Y;
    e.placed = true;
}

void ChartLayout::store(pugi::xml_node root) const
{
    for (pugi::xml_node n = root; n; n = nextInSubtree(n, root))
        storeOne(n);
}

void ChartLayout::storeOne(pugi::xml_node element) const
{
    // One pass over the element's attributes finds the chart attributes it already carries;
    // those are overwritten in place and only the missing ones are added, in the order W, H, E,
    // X, Y. An element this layout did not measure loses any `W`, `H` and `E` of an earlier one.
    static constexpr char kLetters[] = "WHEXY";
    static constexpr const char* kNames[5] = {"W", "H", "E", "X", "Y"};
    const Entry* e = find(element);
    pugi::xml_attribute found[5];
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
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
                found[i] = element.append_attribute(kNames[i]);
            setAttrDouble(found[i], values[i]);
        } else if (i < 3 && found[i]) {
            element.remove_attribute(found[i]);
        }
    }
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
