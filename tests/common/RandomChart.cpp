/*
 * Builds a random nested chart under an XML node from one seeded Mersenne Twister, so the same
 * seed always gives the same tree. build marks the root and calls fill. fill draws how many
 * statements a level gets and of which kind, then recurses into each body and branch it creates.
 * add appends each element with its mode, caption and expanded flag. pick, add and fill share the
 * one generator, so the order of the draws is part of what a seed produces.
 */
#include "RandomChart.h"

#include "model/NodeKinds.h"

#include <string>

namespace ostrel::test {

// The span is only viewed, not copied, so the caption strings must outlive the generator.
RandomChart::RandomChart(unsigned seed, std::span<const char* const> captions)
    : m_random(seed), m_captions(captions)
{
}

void RandomChart::build(pugi::xml_node root)
{
    root.append_attribute("Mode") = ModeFile;
    root.append_attribute("Expanded") = "True";
    fill(root, 0);
}

// Uniform over 0..n-1, so n must be at least 1; for example, pick(3) gives 0, 1 or 2.
int RandomChart::pick(int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(m_random);
}

pugi::xml_node RandomChart::add(pugi::xml_node parent, int mode)
{
    pugi::xml_node n = parent.append_child("N");
    n.append_attribute("Mode") = mode;
    // Unique captions count up across the whole tree, so the first node added is "s1", the next
    // "s2".
    if (m_captions.empty())
        n.append_attribute("Caption") = ("s" + std::to_string(++m_count)).c_str();
    else
        n.append_attribute("Caption") = m_captions[pick(int(m_captions.size()))];
    // pick(10) is zero one time in ten, so about one node in ten starts collapsed.
    n.append_attribute("Expanded") = pick(10) ? "True" : "False";
    return n;
}

void RandomChart::fill(pugi::xml_node parent, int depth)
{
    // Past depth 3 a level gets zero or one statement, and the switch below forces it to a plain
    // code, which ends the recursion; at depths 0 to 3 a level gets one to three.
    for (int i = depth > 3 ? pick(2) : 1 + pick(3); i > 0; --i) {
        switch (depth > 3 ? 0 : pick(8)) {
        case 0:
            add(parent, ModeCode);
            break;
        case 1:
            // One of the three consecutive modes that start at ModeBreak.
            add(parent, ModeBreak + pick(3));
            break;
        case 2: {
            pugi::xml_node n = add(parent, ModeIf);
            fill(add(n, ModeYes), depth + 1);
            fill(add(n, ModeElse), depth + 1);
            break;
        }
        case 3:
        case 4:
            // The loop's body is a ModeCircleSet child; the kind is While half the time, For or
            // Repeat a quarter each.
            fill(add(add(parent, pick(2) ? ModeWhile : (pick(2) ? ModeFor : ModeRepeat)), ModeCircleSet),
                 depth + 1);
            break;
        case 5: {
            pugi::xml_node n = add(parent, ModeSwitch);
            // Zero to two case items, then always a default part.
            for (int k = pick(3); k > 0; --k)
                fill(add(n, ModeCaseItem), depth + 1);
            fill(add(n, ModeCaseDefault), depth + 1);
            break;
        }
        case 6: {
            pugi::xml_node n = add(parent, ModeTry);
            fill(add(n, ModeCircleSet), depth + 1);
            fill(add(n, ModeCatch), depth + 1);
            // The finally part comes only half the time.
            if (pick(2))
                fill(add(n, ModeFinally), depth + 1);
            break;
        }
        default:
            fill(add(parent, ModeSet), depth + 1);
            break;
        }
    }
}

} // namespace ostrel::test
