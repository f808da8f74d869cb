#include "chart/ChartLayout.h"

#include "model/NodeTree.h"
#include "model/XmlAttributes.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <utility>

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
    // At most three slots in four taken: a big chart's table is a good part of the memory an
    // export needs, and linear probing is still short at that load.
    if ((m_count + 1) * 4 > m_slots.size() * 3)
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
    // The element ends up with the chart attributes of this layout as its last attributes, in the
    // order W, H, E, X, Y, and with no others: as if all of them were removed and the right ones
    // appended. When it already ends with exactly those (an element laid out as before), their
    // values are overwritten in place, which spares the document an allocation per number.
    static constexpr const char* kNames[5] = {"W", "H", "E", "X", "Y"};
    const Entry* e = find(element);
    int names[5], wanted = 0; // indices into kNames of the attributes the element gets
    double values[5];
    if (e && e->measured) {
        for (const auto& [i, v] : {std::pair{0, e->box.W}, {1, e->box.H}, {2, e->box.E}}) {
            names[wanted] = i;
            values[wanted++] = v;
        }
    }
    if (e && e->placed) {
        for (const auto& [i, v] : {std::pair{3, e->box.X}, {4, e->box.Y}}) {
            names[wanted] = i;
            values[wanted++] = v;
        }
    }

    const auto isChartAttribute = [](pugi::xml_attribute a) {
        const char* name = a.name();
        return name[0] != 0 && name[1] == 0 && std::strchr("WHEXY", name[0]);
    };
    pugi::xml_attribute trailing[5];
    int chartAttributes = 0, run = 0; // all of them, and those in the trailing run
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        if (!isChartAttribute(a)) {
            run = 0;
            continue;
        }
        ++chartAttributes;
        if (run < 5)
            trailing[run] = a;
        ++run;
    }
    bool inPlace = chartAttributes == wanted && run == wanted;
    for (int i = 0; inPlace && i < wanted; ++i)
        inPlace = trailing[i].name()[0] == kNames[names[i]][0];
    if (inPlace) {
        for (int i = 0; i < wanted; ++i)
            setAttrDouble(trailing[i], values[i]);
        return;
    }
    if (chartAttributes > 0)
        removeSingleLetterAttrs(element, "WHEXY");
    for (int i = 0; i < wanted; ++i)
        setAttrDouble(element.append_attribute(kNames[names[i]]), values[i]);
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
