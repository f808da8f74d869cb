// The kind names that only the inspector shows. What the kind table drives elsewhere is checked
// where it shows: names in the chart (DrawNodeTest), images in the tree (ProjectTreeModelTest),
// containers in placement (PlacementTest), fixed parts in deletion (EditingTest).
#include "model/NodeKinds.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(NodeKinds, CaseItemsAreNamedForTheInspector)
{
    // The chart shows a CASE item by its diamond only; the inspector names its kind.
    EXPECT_EQ(GetModeName(804), QStringLiteral("Case_Item"));
    EXPECT_EQ(GetModeName(805), QStringLiteral("Case_Default"));
}

} // namespace
} // namespace ostrel
