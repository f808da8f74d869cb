#include "chart/ChartPlacement.h"

#include "chart/CaptionFit.h"
#include "chart/ChartLayout.h"
#include "chart/ChartNumbers.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <algorithm>
#include <vector>

namespace ostrel {

namespace {

// Where the placement reads the metrics and writes the positions: the layout when there is
// one, the document's attributes otherwise.
class Numbers
{
public:
    explicit Numbers(ChartLayout* layout) : m_layout(layout) {}

    ChartBox box(pugi::xml_node element) const { return chartBoxIn(m_layout, element); }
    bool isLaidOut(pugi::xml_node element) const { return isLaidOutIn(m_layout, element); }

    void place(pugi::xml_node child, double x, double y) const
    {
        if (m_layout) {
            m_layout->setPosition(child, x, y);
        } else {
            setAttrDouble(child, "X", x);
            setAttrDouble(child, "Y", y);
        }
    }

    // Children stacked on the element's axis from `top` down, each starting where the one before
    // ends.
    void stack(pugi::xml_node element, double x, double top) const
    {
        double y = top;
        for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
            place(c, x, y);
            y += box(c).H;
        }
    }

private:
    ChartLayout* m_layout;
};

// The diamond of an IF or a loop.
DecisionSize grown(pugi::xml_node element, const CaptionFit* fit, const ScaledLengths& l)
{
    // The caption is read only when it can change the size.
    if (!fit || !fit->grows())
        return {double(l.BW), double(l.BH)};
    return fit->decision(attrQString(element, "Caption"));
}

// Places the children of one expanded element; false when it has none to place.
bool placeChildren(pugi::xml_node element, const ScaledLengths& lengths, const Numbers& n,
                   const CaptionFit* fit)
{
    if (!isExpanded(element))
        return false;
    const double BW = lengths.BW, BH = lengths.BH, SH = lengths.SH, SV = lengths.SV;
    const ChartBox own = n.box(element);
    const double X0 = own.X;
    const double Y0 = own.Y;
    pugi::xml_node first = element.first_child();

    switch (modeOf(element)) {
    case ModeCode:
        // A Code element is measured as a leaf whatever it holds.
        return false;
    case ModeIf:
        if (first) {
            const DecisionSize d = grown(element, fit, lengths);
            n.place(first, X0, Y0 + 2 * d.b + SV);
            if (pugi::xml_node no = first.next_sibling()) {
                double W0 = n.box(first).W;
                // A wide diamond pushes the NO branch out beyond its tip.
                if (fit && fit->grows())
                    W0 = std::max(W0, d.a + BW);
                const double E1 = n.box(no).E;
                n.place(no, X0 + W0 + SH + E1, Y0 + 2 * d.b + SV);
            }
        }
        break;
    case ModeFor:
        if (first) {
            const double h = fit && fit->grows() ? fit->forHeaderHeight(attrQString(element, "Caption")) : BH;
            n.place(first, X0, Y0 + h + SV);
        }
        break;
    case ModeWhile:
        if (first)
            n.place(first, X0, Y0 + 2 * grown(element, fit, lengths).b + 2 * SV);
        break;
    case ModeRepeat:
        if (first)
            n.place(first, X0, Y0 + SV);
        break;
    case ModeSwitch: {
        const double rowB = fit ? fit->caseRowHalfHeight(element) : BH;
        double right = 0;
        for (pugi::xml_node c = first; c; c = c.next_sibling()) {
            const ChartBox m = n.box(c);
            const double x = c == first ? X0 : right + 2 * SH + m.E + BW;
            n.place(c, x, Y0 + 2 * rowB + 2 * SV);
            right = x + m.W - BW;
        }
        break;
    }
    case ModeTry:
    case ModeCatch:
    case ModeFinally:
        n.stack(element, X0, Y0 + BH + SV);
        break;
    default:
        // In the Readable style a function's statements start below its title.
        n.stack(element, X0, modeOf(element) == ModeFunction && fit && fit->readable() ? Y0 + BH + SV : Y0);
        break;
    }
    return true;
}

} // namespace

void SetNodeXY(pugi::xml_node element, const ScaledLengths& lengths, ChartLayout* layout,
               const CaptionFit* fit)
{
    // An element's children are placed from its own position, so every element is placed before
    // its children are visited; the elements waiting for that are kept here, not on the stack of
    // calls, since charts nest thousands of levels deep.
    const Numbers n(layout);
    std::vector<pugi::xml_node> pending{element};
    while (!pending.empty()) {
        const pugi::xml_node e = pending.back();
        pending.pop_back();
        if (!placeChildren(e, lengths, n, fit))
            continue;
        // Only the children the metrics measured carry `W`; the others stay without a position.
        for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
            if (n.isLaidOut(c))
                pending.push_back(c);
        }
    }
}

} // namespace ostrel
