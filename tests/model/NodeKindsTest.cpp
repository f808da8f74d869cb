// The kind table: names shown to the user, tree images and the kind sets.
#include "model/NodeKinds.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(NodeKinds, NameAndImageOfEveryKnownKind)
{
    struct Kind
    {
        int mode;
        const char* name;
        int image;
    };
    const Kind kinds[] = {
        {-1, "FILE", 0},           {0, "FILE", -1},      {210, "Code", 6},        {214, "UNDEF 214", 16},
        {216, "Set", 2},           {217, "Set", 2},      {301, "IF", 3},          {302, "IF_EXPR", -1},
        {303, "YES", 4},           {304, "ELSE", 5},     {305, "NO", 5},          {501, "FOR", 7},
        {503, "Circle", 2},        {601, "WHILE", 12},   {602, "WHILE_Expr", -1}, {603, "Circle", 2},
        {701, "DO-WHILE", 11},     {702, "Circle", 2},   {801, "SWITCH", 8},      {804, "Case_Item", 9},
        {805, "Case_Default", 10}, {901, "TRY", 13},     {902, "TRY-BODY", 16},   {903, "CATCH", 14},
        {905, "UNDEF 905", 14},    {906, "FINALLY", 15}, {1002, "Goto", -1},      {1003, "Break", 17},
        {1004, "Continue", 18},    {1005, "Return", 19}, {1201, "Function", 1},
    };
    for (const Kind& k : kinds) {
        EXPECT_EQ(GetModeName(k.mode), QString::fromLatin1(k.name)) << k.mode;
        EXPECT_EQ(GetModeImageIndex(k.mode), k.image) << k.mode;
    }
}

TEST(NodeKinds, AnyOtherValueIsUndefWithItsNumberAndNoImage)
{
    for (int mode : {1, 2, 209, 300, 1000, 1202, -2, 2147483647}) {
        EXPECT_EQ(GetModeName(mode), QStringLiteral("UNDEF ") + QString::number(mode));
        EXPECT_EQ(GetModeImageIndex(mode), -1) << mode;
    }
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
