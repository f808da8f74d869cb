#pragma once

#include <pugixml.hpp>

#include <random>
#include <span>

namespace ostrel::test {

// A random chart below `root` (made a FILE): codes, jumps, IFs, loops of every kind, SWITCHes,
// TRYs and sets, a few levels deep, one in ten compound statements collapsed. Captions are
// picked from `captions`, or, when none are given, are unique ("s1", "s2", ...) so that a test
// can tell every figure apart.
class RandomChart
{
public:
    explicit RandomChart(unsigned seed, std::span<const char* const> captions = {});

    void build(pugi::xml_node root);

private:
    int pick(int n);
    pugi::xml_node add(pugi::xml_node parent, int mode);
    void fill(pugi::xml_node parent, int depth);

    std::mt19937 m_random;
    std::span<const char* const> m_captions;
    int m_count = 0;
};

} // namespace ostrel::test
