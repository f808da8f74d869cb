// The text forms of attribute values: integers, Booleans and floating-point numbers.
#include "model/XmlAttributes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

namespace ostrel {
namespace {

TEST(XmlAttributes, IntegersAreDecimalAndOnlyWholeDecimalTextsRead)
{
    EXPECT_EQ(formatInt(0), "0");
    EXPECT_EQ(formatInt(-1201), "-1201");
    EXPECT_EQ(formatInt(2147483647), "2147483647");

    // Only whole decimal text with at most one sign is read: whitespace, fractions, hex and
    // trailing letters are rejected, and 2147483648 or -2147483649 give no value instead of
    // wrapping.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"301", 301},       {"-1", -1},          {"+7", 7},   {"0", 0},     {"", {}},
        {" 5", {}},         {"5 ", {}},          {"1.0", {}}, {"0x10", {}}, {"12abc", {}},
        {"2147483648", {}}, {"-2147483649", {}}, {"+-5", {}}, {"+", {}},    {"-", {}},
    };
    for (auto [text, value] : cases)
        EXPECT_EQ(parseInt(text), value) << '"' << text << '"';
}

TEST(XmlAttributes, BooleansWriteTrueFalseAndReadLeniently)
{
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("N");
    setAttrBool(n, "Enabled", true);
    EXPECT_STREQ(n.attribute("Enabled").value(), "True");
    setAttrBool(n, "Enabled", false);
    EXPECT_STREQ(n.attribute("Enabled").value(), "False");

    // "True" and "False" are matched without regard to case, and 1 and 0 are also accepted.
    // Nothing is trimmed, and other numbers give no value.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"True", true},   {"true", true},   {"TRUE", true}, {"1", true}, {"False", false},
        {"false", false}, {"fAlSe", false}, {"0", false},   {"", {}},    {"yes", {}},
        {"2", {}},        {" True", {}},    {"True ", {}},  {"-1", {}},  {"Truex", {}},
    };
    for (auto [text, value] : cases)
        EXPECT_EQ(parseBool(text), value) << '"' << text << '"';
    // An absent attribute gives no value rather than false, so a caller can tell a missing setting
    // from a false one.
    EXPECT_FALSE(attrBool(n, "Expanded").has_value()); // absent
}

TEST(XmlAttributes, DoublesUseTheShortestTextThatReadsBackExactly)
{
    // -0.0 is written as "0", and 1/3 needs 16 significant digits to read back exactly.
    const std::pair<double, const char*> shortest[] = {{0.1, "0.1"},       {1.5, "1.5"},
                                                       {100.0, "100"},     {-0.0, "0"},
                                                       {-12.25, "-12.25"}, {1.0 / 3.0, "0.3333333333333333"}};
    for (auto [value, text] : shortest)
        EXPECT_EQ(formatDouble(value), text);

    // The fixed seed makes a failing bit pattern reproducible. Random 64-bit patterns reach
    // subnormals and extreme exponents that hand-picked values miss.
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 20000; ++i) {
        double v;
        const std::uint64_t b = bits(rng);
        std::memcpy(&v, &b, sizeof v);
        // NaN and the infinities are skipped because their texts are not read back, as the bad
        // inputs below show.
        if (!std::isfinite(v))
            continue;
        const std::string text = formatDouble(v);
        const std::optional<double> back = parseDouble(text);
        ASSERT_TRUE(back.has_value()) << text;
        // Both zeros are expected to come back as 0.0, since -0.0 is written as "0".
        EXPECT_EQ(*back, v == 0.0 ? 0.0 : v) << text;
    }
    // A comma is not a decimal separator, and "1e999" is out of the double range.
    for (const char* bad : {"", "abc", "1,5", "inf", "nan", "1e999", " 1", "+-1"})
        EXPECT_FALSE(parseDouble(bad).has_value()) << bad;
}

TEST(XmlAttributes, WritingReplacesTheValueInPlaceAndRemovingAnAbsentNameIsHarmless)
{
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("N");
    setAttrInt(n, "Mode", 301);
    setAttr(n, "Caption", std::string_view("a"));
    setAttrDouble(n, "X", 12.5);
    setAttrInt(n, "Mode", 216);
    setAttr(n, "Caption", QStringLiteral("ä\r\nb"));
    removeAttr(n, "Missing");
    std::vector<std::pair<std::string, std::string>> attrs;
    for (pugi::xml_attribute a : n.attributes())
        attrs.emplace_back(a.name(), a.value());
    // Rewriting Mode and Caption keeps their original places before X. CR LF is stored as-is, and
    // removing an absent name changes nothing.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Mode", "216"}, {"Caption", "ä\r\nb"}, {"X", "12.5"}};
    EXPECT_EQ(attrs, expected);
    EXPECT_EQ(attrQString(n, "Caption"), QStringLiteral("ä\r\nb"));
    EXPECT_EQ(attrDouble(n, "X"), 12.5);
    EXPECT_EQ(nodeMode(n), 216);
}

} // namespace
} // namespace ostrel
