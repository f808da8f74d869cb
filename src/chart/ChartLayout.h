#pragma once

#include "chart/ChartNumbers.h"

#include <pugixml.hpp>

#include <vector>

namespace ostrel {

// The chart numbers of one layout held beside the document: `W`, `H`, `E` of the elements the
// metrics measured and `X`, `Y` of those the placement placed. A refresh works on these (the fit
// loop may lay the chart out twice, and the drawing walk reads every element's numbers) and
// writes them into the document once, when the layout is final.
class ChartLayout
{
public:
    void clear();
    // How many elements have numbers.
    size_t size() const { return m_count; }

    bool isMeasured(pugi::xml_node element) const;
    // Measured and placed: what the placement recurses into and the walk draws.
    bool isLaidOut(pugi::xml_node element) const;
    // The element's numbers; those it lacks read as 0.
    ChartBox box(pugi::xml_node element) const;

    void setMetrics(pugi::xml_node element, double W, double H, double E);
    void setPosition(pugi::xml_node element, double X, double Y);

    // Writes the numbers into the attributes of the elements of root's subtree: each ends with
    // `W`, `H`, `E` where measured and then `X`, `Y` where also placed, and carries no chart
    // attribute of an earlier layout.
    void store(pugi::xml_node root) const;

private:
    struct Entry
    {
        ChartBox box;
        bool measured = false;
        bool placed = false;
    };

    struct Slot
    {
        const pugi::xml_node_struct* element = nullptr; // null: an empty slot
        Entry entry;
    };

    void storeOne(pugi::xml_node element) const;
    const Entry* find(pugi::xml_node element) const;
    Entry& entryFor(pugi::xml_node element);
    size_t slotOf(const pugi::xml_node_struct* element) const;
    void grow();

    // An open-addressing table: the refresh looks elements up many times each, and a
    // node-based map spends most of that in following pointers.
    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

// The numbers from the layout when there is one, from the document's attributes otherwise.
ChartBox chartBoxIn(const ChartLayout* layout, pugi::xml_node element);
bool isLaidOutIn(const ChartLayout* layout, pugi::xml_node element);

} // namespace ostrel
