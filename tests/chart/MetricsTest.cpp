/*
 * Checks the sizes that GetNodeWHE gives chart elements at the default lengths and at a fractional
 * scale. GetNodeWHE stores each size as W, H and E attributes and returns the root's as a NodeWHE.
 * Most cases parse a small chart, mark it all expanded with SyncSubtreeExpandedAll, then clear and
 * measure, because stored sizes act as a memo. Expected numbers follow from a standard box of 100
 * by 44 (2·50 by 24 + 20), a horizontal gap of 15 and a vertical gap of 20. The error cases check
 * that malformed IF and TRY elements report through the context's message callback.
 */
#include "ChartTestSupport.h"

#include "chart/ChartMetrics.h"
#include "chart/ChartSync.h"
#include "model/XmlAttributes.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::nodeAt;
using test::parseChart;

// The outcome of one measurement: the result, the size returned for the root and every message the
// context reported, in order.
struct Measured
{
    Result result = Result::success();
    NodeWHE whe;
    QStringList messages;
};

// ClearNodeWHE runs first so that sizes left by an earlier measurement are not read back as memos.
// The surface is static and shared by every call. The lambda holds m by reference, which is sound
// because the context dies before m is returned.
Measured measure(pugi::xml_node root, ScaledLengths lengths = test::defaultLengths(),
                 bool defaultDetail = true)
{
    static test::RecordingSurface surface;
    Measured m;
    MetricsContext context{surface, lengths, defaultDetail, [&m](const QString& msg) { m.messages << msg; }};
    ClearNodeWHE(root);
    m.result = GetNodeWHE(root, context, m.whe);
    return m;
}

// One parameterised case: a name for the test, the chart XML and the root's expected width, height
// and overhang.
struct MetricsCase
{
    const char* name;
    const char* xml;
    NodeWHE expected;
};

// Statements at the default settings (50, 24, 15, 20), all expanded as after opening a file.
const MetricsCase kDefaultCases[] = {
    {"plain Code box", R"(<CODE Mode="210" ShowDetailCode="2"/>)", {100, 44, 0}},
    {"IF with empty branches", R"(<IF Mode="301"><YES Mode="303"/><NO Mode="304"/></IF>)", {215, 132, 0}},
    {"FOR with empty body", R"(<FOR Mode="501"><circle Mode="217"/></FOR>)", {115, 128, 15}},
    {"WHILE with empty body", R"(<W Mode="601"><circle Mode="217"/></W>)", {115, 172, 15}},
    {"REPEAT with empty body", R"(<R Mode="701"><circle Mode="217"/></R>)", {115, 172, 15}},
    {"SWITCH with one empty CASE item", R"(<S Mode="801"><C Mode="804"/></S>)", {100, 128, 0}},
    {"SWITCH with three empty CASE items",
     R"(<S Mode="801"><C Mode="804"/><C Mode="804"/><C Mode="805"/></S>)",
     {100 + 2 * (30 + 100), 128, 0}},
    {"empty CASE item has no height", R"(<C Mode="804"/>)", {100, 0, 0}},
    {"TRY with empty body and EXCEPT",
     R"(<T Mode="901"><b Mode="217"/><c Mode="903"/></T>)",
     {100, 44 + 88 + 44, 0}},
    {"BREAK is a standard box", R"(<B Mode="1003"/>)", {100, 44, 0}},
    {"IF with zero children is a standard box", R"(<IF Mode="301"/>)", {100, 44, 0}},
    {"IF whose NO branch is a FOR adds the FOR's overhang",
     R"(<IF Mode="301"><YES Mode="303"/><NO Mode="304"><FOR Mode="501"><c Mode="217"/></FOR></NO></IF>)",
     {100 + 15 + 15 + 115, 128 + 88, 0}},
    {"FOR inside FOR widens both sides",
     R"(<F Mode="501"><b Mode="217"><F Mode="501"><c Mode="217"/></F></b></F>)",
     {130, 128 + 24 + 60, 30}},
    {"sequence stacks and takes the widest child",
     R"(<FN Mode="1201"><C Mode="210" ShowDetailCode="2"/><IF Mode="301"><Y Mode="303"/><N Mode="304"/></IF></FN>)",
     {215, 44 + 132, 0}},
    {"SWITCH takes the tallest column",
     R"(<S Mode="801"><C Mode="804"><x Mode="210" ShowDetailCode="2"/><x Mode="210" ShowDetailCode="2"/></C><D Mode="805"/></S>)",
     {230, 88 + 88 + 40, 0}},
    {"expanded CATCH adds a header",
     R"(<T Mode="901"><b Mode="217"/><c Mode="903"><x Mode="1003"/></c></T>)",
     {100, 44 + 88 + 44 + 44, 0}},
    {"FINALLY is measured like CATCH",
     R"(<F Mode="906"><x Mode="1003"/><x Mode="1004"/></F>)",
     {100, 44 + 88, 0}},
};

class DefaultMetrics : public ::testing::TestWithParam<MetricsCase>
{
};

// The returned NodeWHE must equal the root's stored W, H and E, and a well-formed chart reports
// nothing. For example, a FOR with an empty body is 2·50 + 15 = 115 wide with overhang 15, and 44
// + 24 + 3·20 = 128 high.
TEST_P(DefaultMetrics, MatchTheFormulas)
{
    auto doc = parseChart(GetParam().xml);
    pugi::xml_node root = doc->document_element();
    SyncSubtreeExpandedAll(root);
    const Measured m = measure(root);
    ASSERT_TRUE(m.result.ok());
    EXPECT_EQ(m.whe, GetParam().expected);
    EXPECT_EQ(attrDouble(root, "W"), GetParam().expected.W);
    EXPECT_EQ(attrDouble(root, "H"), GetParam().expected.H);
    EXPECT_EQ(attrDouble(root, "E"), GetParam().expected.E);
    EXPECT_TRUE(m.messages.isEmpty());
}

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes '_': "plain Code box" gives "plain_Code_box".
INSTANTIATE_TEST_SUITE_P(Kinds, DefaultMetrics, ::testing::ValuesIn(kDefaultCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// A collapsed element measures as a 100 by 44 box whatever it holds, and its children get no W, so
// they were never visited. An expanded CATCH with no statements is also 44 high, while a collapsed
// CASE item with no statements has height 0, giving 4·44 in all.
TEST(Metrics, CollapsedElementsAreStandardBoxesAndTheirSubtreesAreNotVisited)
{
    auto doc = parseChart(R"(<F Mode="1201" Expanded="True">
        <IF Mode="301" Expanded="False"><Y Mode="303" Expanded="False"/><N Mode="304" Expanded="False"/></IF>
        <C Mode="804" Expanded="False"><x Mode="1003" Expanded="False"/></C>
        <T Mode="903" Expanded="False"><x Mode="1003" Expanded="False"/></T>
        <E Mode="903" Expanded="True"/>
        <D Mode="805" Expanded="False"/>
      </F>)");
    pugi::xml_node root = doc->document_element();
    const Measured m = measure(root);
    ASSERT_TRUE(m.result.ok());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(attrDouble(nodeAt(*doc, {i}), "H"), 44) << "child " << i;
    EXPECT_EQ(attrDouble(nodeAt(*doc, {3}), "W"), 100) << "expanded CATCH without statements";
    EXPECT_EQ(attrDouble(nodeAt(*doc, {4}), "H"), 0) << "collapsed CASE item without statements";
    EXPECT_FALSE(hasAttr(nodeAt(*doc, {0, 0}), "W"));
    EXPECT_FALSE(hasAttr(nodeAt(*doc, {1, 0}), "W"));
    EXPECT_EQ(m.whe, (NodeWHE{100, 4 * 44, 0}));
}

// ShowDetailCode 1 always gives the detailed, text-wide box and 2 always the plain 100-wide box; 3
// and an absent attribute follow defaultDetail. The same tree is measured twice, which is valid
// because measure clears it each time.
TEST(Metrics, DetailFollowsShowDetailCodeFirstAndTheDefaultOtherwise)
{
    auto doc = parseChart(R"(<F Mode="1201"><a Mode="210" Caption="a rather long caption line"/>
        <b Mode="210" ShowDetailCode="1" Caption="a rather long caption line"/>
        <c Mode="210" ShowDetailCode="2" Caption="a rather long caption line"/>
        <d Mode="210" ShowDetailCode="3" Caption="a rather long caption line"/></F>)");
    pugi::xml_node root = doc->document_element();
    SyncSubtreeExpandedAll(root);
    const double detailedW = 7 * 31; // the caption followed by "A   A" at 7 pixels a character
    for (bool defaultDetail : {true, false}) {
        ASSERT_TRUE(measure(root, test::defaultLengths(), defaultDetail).result.ok());
        const double expected[] = {defaultDetail ? detailedW : 100, detailedW, 100,
                                   defaultDetail ? detailedW : 100};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(attrDouble(nodeAt(*doc, {i}), "W"), expected[i])
                << "child " << i << " default " << defaultDetail;
    }
}

// Each line, trimmed of surrounding whitespace, is measured with "A   A" appended for its width.
// Then the CRLF-joined text plus "\rAA\rAA" is measured for the height. The widest line has 33
// characters plus 5, so the width is 7·38 = 266. The stored Text holds the CRLF-joined lines
// without the measuring suffix.
TEST(Metrics, DetailedCodeTrimsLinesDropsOneTrailingEmptyLineAndStoresText)
{
    auto doc = parseChart("<c Mode=\"210\" ShowDetailCode=\"1\"/>");
    pugi::xml_node code = doc->document_element();
    setAttr(code, "Caption", std::string_view("  x = 1;\t\r\n\r  a line that is wider than the box\n\n"));
    test::RecordingSurface surface;
    MetricsContext context{surface, test::defaultLengths(), true, {}};
    NodeWHE whe;
    ASSERT_TRUE(GetNodeWHE(code, context, whe).ok());

    EXPECT_EQ(
        surface.measured,
        (QStringList{QStringLiteral("x = 1;A   A"), QStringLiteral("A   A"),
                     QStringLiteral("a line that is wider than the boxA   A"), QStringLiteral("A   A"),
                     QStringLiteral("A   A"),
                     QStringLiteral("x = 1;\r\n\r\na line that is wider than the box\r\n\r\n\rAA\rAA")}));
    EXPECT_EQ(attrTextOrEmpty(code, "Text"), "x = 1;\r\n\r\na line that is wider than the box\r\n\r\n");
    // Seven lines of 10 pixels: the four kept lines, the break after the text, "AA", "AA".
    EXPECT_EQ(whe, (NodeWHE{7 * 38, 70 + 20, 0}));
}

// With no ShowDetailCode the default detail applies, so even an empty caption takes the detailed
// path; the width stays at the box's 100 and Text comes out empty.
TEST(Metrics, DetailedCodeWithEmptyCaptionKeepsTheBoxSizeAndEmptyText)
{
    auto doc = parseChart(R"(<c Mode="210" Caption=""/>)");
    pugi::xml_node code = doc->document_element();
    const Measured m = measure(code);
    // The height is that of "\rAA\rAA": three lines of the recording surface's 10 pixels.
    EXPECT_EQ(m.whe, (NodeWHE{100, 30 + 20, 0}));
    EXPECT_EQ(attrText(code, "Text"), std::string_view());
}

// At scale 1.2 the body's height BH + SV is about 28.8 + 24 = 52.8 and is stored with its
// fraction. The FOR reads it as 53 and stores about 53 + 28.8 + 72 = 153.8, returning 154. The
// width is round(120) + 18 = 138.
TEST(Metrics, FractionalScaleStoresFractionsButParentsSeeRoundedIntegers)
{
    const float s = 1.2f;
    const ScaledLengths l{50 * s, 24 * s, 15 * s, 20 * s};
    auto doc = parseChart(R"(<FOR Mode="501"><circle Mode="217"/></FOR>)");
    pugi::xml_node root = doc->document_element();
    SyncSubtreeExpandedAll(root);
    const Measured m = measure(root, l);
    ASSERT_TRUE(m.result.ok());

    const double bodyH = double(l.BH) + double(l.SV);
    // If BH + SV were a whole number, the test could not tell rounded values from stored ones.
    ASSERT_NE(bodyH, std::nearbyint(bodyH));
    EXPECT_EQ(attrDouble(nodeAt(*doc, {0}), "H"), bodyH);
    // The FOR adds its lengths to the body's rounded height, not to the stored fraction.
    EXPECT_EQ(attrDouble(root, "H"), std::nearbyint(bodyH) + double(l.BH) + 3.0 * double(l.SV));
    EXPECT_EQ(attrDouble(root, "W"), std::nearbyint(2.0 * double(l.BW)) + double(l.SH));
    EXPECT_EQ(attrDouble(root, "E"), double(l.SH));
    EXPECT_EQ(m.whe.H, int(std::nearbyint(std::nearbyint(bodyH) + double(l.BH) + 3.0 * double(l.SV))));
}

// Without ClearNodeWHE the branches' stored W, H and E are used as they are, rounded half to even:
// 32.5 gives 32, 33.5 gives 34 and 0.5 gives 0. The IF's width is YES width + 15 + NO's overhang +
// NO width.
TEST(Metrics, StoredWidthServesAsMemoRoundedHalfToEven)
{
    auto doc = parseChart(
        R"(<IF Mode="301" Expanded="True"><Y Mode="303" W="32.5" H="44.5" E="1.5"/><N Mode="304" W="33.5" H="10" E="0.5"/></IF>)");
    pugi::xml_node root = doc->document_element();
    test::RecordingSurface surface;
    MetricsContext context{surface, test::defaultLengths(), true, {}};
    NodeWHE whe;
    ASSERT_TRUE(GetNodeWHE(root, context, whe).ok());
    // YES (32, 44, 2), NO (34, 10, 0): W = 32 + 15 + 0 + 34, H = 44 + 48 + 40, E = 2.
    EXPECT_EQ(whe, (NodeWHE{81, 132, 2}));
    EXPECT_EQ(attrDouble(nodeAt(*doc, {0}), "W"), 32.5) << "the memo is not recomputed";
}

// Clearing reaches the element and every descendant but removes only W, H and E; X and Text stay.
TEST(Metrics, ClearNodeWHERemovesOnlyTheMetricsEverywhereBelow)
{
    auto doc = parseChart(
        R"(<F X="1" Y="2" W="3" H="4" E="5"><a X="1" W="3" H="4" E="5"><b W="1" Text="t"/></a></F>)");
    ClearNodeWHE(doc->document_element());
    for (pugi::xml_node n : {nodeAt(*doc, {}), nodeAt(*doc, {0}), nodeAt(*doc, {0, 0})}) {
        for (const char* a : {"W", "H", "E"})
            EXPECT_FALSE(hasAttr(n, a)) << n.name() << " " << a;
    }
    EXPECT_TRUE(hasAttr(nodeAt(*doc, {0}), "X"));
    EXPECT_TRUE(hasAttr(nodeAt(*doc, {0, 0}), "Text"));
}

// An IF with one branch cannot be measured. The message goes to the callback, and the same text
// becomes the failed result, which the enclosing element passes up.
TEST(MetricsErrors, IfWithOneChildReportsAndAbandons)
{
    auto doc = parseChart(R"(<F Mode="0"><IF Mode="301"><Y Mode="303"/></IF></F>)");
    SyncSubtreeExpandedAll(doc->document_element());
    const Measured m = measure(doc->document_element());
    EXPECT_FALSE(m.result.ok());
    EXPECT_EQ(m.messages, QStringList{QStringLiteral("GetNodeWHE error! IF ChildCount = 1")});
    EXPECT_EQ(m.result.error(), QStringLiteral("GetNodeWHE error! IF ChildCount = 1"));
}

// Three branches are reported but not fatal: the first two are measured as a normal IF, 215 by
// 132, and the third gets no W.
TEST(MetricsErrors, IfWithThreeChildrenReportsAndMeasuresTheFirstTwo)
{
    auto doc = parseChart(R"(<IF Mode="301"><Y Mode="303"/><N Mode="304"/><X Mode="304"/></IF>)");
    SyncSubtreeExpandedAll(doc->document_element());
    const Measured m = measure(doc->document_element());
    ASSERT_TRUE(m.result.ok());
    EXPECT_EQ(m.messages, QStringList{QStringLiteral("GetNodeWHE error! IF ChildCount = 3")});
    EXPECT_EQ(m.whe, (NodeWHE{215, 132, 0}));
    EXPECT_FALSE(hasAttr(nodeAt(*doc, {2}), "W"));
}

// Every child of the TRY is measured: body 44 + 88 + CATCH 44 + 44 for the third. With only its
// body the TRY is 44 + 88.
TEST(MetricsErrors, TryWithOtherThanTwoChildrenReportsAndMeasuresWhatItHas)
{
    auto doc = parseChart(R"(<T Mode="901"><b Mode="217"/><c Mode="903"/><f Mode="906"/></T>)");
    SyncSubtreeExpandedAll(doc->document_element());
    Measured m = measure(doc->document_element());
    ASSERT_TRUE(m.result.ok());
    EXPECT_EQ(m.messages, QStringList{QStringLiteral("GetNodeWHE error! TRY ChildCount = 3")});
    EXPECT_EQ(m.whe, (NodeWHE{100, 44 + 88 + 44 + 44, 0}));

    auto single = parseChart(R"(<T Mode="901"><b Mode="217"/></T>)");
    SyncSubtreeExpandedAll(single->document_element());
    m = measure(single->document_element());
    ASSERT_TRUE(m.result.ok());
    EXPECT_EQ(m.messages, QStringList{QStringLiteral("GetNodeWHE error! TRY ChildCount = 1")});
    EXPECT_EQ(m.whe, (NodeWHE{100, 44 + 88, 0}));
}

} // namespace
} // namespace ostrel
