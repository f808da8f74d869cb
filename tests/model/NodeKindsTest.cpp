// The kinds' images in the tree, the names only the inspector shows, and the kind sets. (The
// names the chart shows are checked where the chart draws them.)
#include "model/NodeKinds.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(NodeKinds, TreeImageOfEveryKind)
{
    const std::pair<int, int> kinds[] = {
        {-1, 0},   {0, -1},   {210, 6},   {214, 16},  {216, 2},   {217, 2},   {301, 3},  {302, -1},
        {303, 4},  {304, 5},  {305, 5},   {501, 7},   {503, 2},   {601, 12},  {602, -1}, {603, 2},
        {701, 11}, {702, 2},  {801, 8},   {804, 9},   {805, 10},  {901, 13},  {902, 16}, {903, 14},
        {905, 14}, {906, 15}, {1002, -1}, {1003, 17}, {1004, 18}, {1005, 19}, {1201, 1},
    };
    for (const auto& [mode, image] : kinds)
        EXPECT_EQ(GetModeImageIndex(mode), image) << mode;
    for (int mode : {1, 2, 209, 300, 1000, 1202, -2, 2147483647})
        EXPECT_EQ(GetModeImageIndex(mode), -1) << mode;
}

TEST(NodeKinds, CaseItemsAreNamedForTheInspector)
{
    // The chart shows a CASE item by its diamond only; the inspector names its kind.
    EXPECT_EQ(GetModeName(804), QStringLiteral("Case_Item"));
    EXPECT_EQ(GetModeName(805), QStringLiteral("Case_Default"));
}

TEST(NodeKinds, KindSets)
{
    EXPECT_EQ(ContainerModes.size(), 12u); // 0 is listed twice; membership is what counts
    for (int m : {0, 1201, 303, 304, 903, 902, 906, 804, 805, 503, 217})
        EXPECT_TRUE(IsModeInList(m, ContainerModes)) << m;
    for (int m : {-1, 210, 216, 301, 305, 501, 801, 901, 1003})
        EXPECT_FALSE(IsModeInList(m, ContainerModes)) << m;

    for (int m : {303, 304, 503, 902, 903, 906})
        EXPECT_TRUE(IsModeInList(m, StructuralModes)) << m;
    EXPECT_FALSE(IsModeInList(217, StructuralModes)); // a loop body is a container, not a fixed part
    EXPECT_FALSE(IsModeInList(805, StructuralModes));

    for (int m : {804, 805, 903, 906})
        EXPECT_TRUE(IsModeInList(m, SectionModes)) << m;
    EXPECT_FALSE(IsModeInList(902, SectionModes));

    for (int m : {1003, 1004, 1005, 1002})
        EXPECT_TRUE(IsModeInList(m, JumpModes)) << m;
    EXPECT_FALSE(IsModeInList(210, JumpModes));
}

} // namespace
} // namespace ostrel
