// Where pasted and dropped nodes go, what a new statement holds, and subtrees as text.
#include "model/Placement.h"
#include "model/NodeFactory.h"
#include "model/NodeKinds.h"
#include "model/SubtreeXml.h"
#include "model/XmlAttributes.h"

#include <gtest/gtest.h>

#include <utility>

namespace ostrel {
namespace {

// Tests the model helpers that decide where a moved node lands, whether a drop is allowed, what a
// new statement looks like and how a subtree travels as text. GetPlacement is checked as a pure
// function of the moved kind, the target kind and the Ctrl and Shift keys. canDrop is checked on a
// small tree built with appendNewStatement, and appendNewStatement itself by rendering each new
// node as a one-line shape. subtreeXml and insertSubtreeXml are checked by a round trip through
// text; each test builds its own document and depends on no other.
TEST(GetPlacement, FollowsTheRowsFromTheTop)
{
    constexpr Place A = Place::After, I = Place::Inside, B = Place::Before, N = Place::None;
    // Each row reads moved kind, target kind, Ctrl, Shift and the expected Placement. Ctrl and
    // Shift together give After on a SET but Before on a WHILE, so which key wins depends on the
    // target.
    const struct
    {
        int moved, target;
        bool ctrl, shift;
        Placement expected;
    } cases[] = {
        {ModeYes, ModeFunction, false, false, {true, I}},    // a part on a container: a SET inside
        {ModeFile, ModeSet, false, false, {true, I}},        // on a SET: inside,
        {ModeElse, ModeSet, true, false, {true, A}},         // after with Ctrl,
        {ModeCircleSet, ModeSet, false, true, {true, B}},    // before with Shift
        {ModeCaseDefault, ModeFor, false, false, {true, A}}, // beside a statement
        {ModeCaseDefault, ModeFor, false, true, {true, B}},
        {ModeCaseItem, ModeSwitch, false, false, {false, N}},
        {ModeCaseItem, ModeCaseItem, false, false, {false, A}},
        {ModeCaseItem, ModeCaseItem, false, true, {false, B}},
        {ModeCaseItem, ModeCaseDefault, true, false, {false, B}},
        {ModeCaseItem, ModeFunction, false, false, {true, I}},
        {ModeCaseItem, ModeSet, true, false, {true, A}},
        {ModeCaseItem, ModeIf, false, true, {true, B}},
        {ModeIf, ModeCircleSet, false, false, {false, I}}, // a statement on a body: inside
        {ModeIf, ModeSet, false, false, {false, I}},
        {ModeIf, ModeSet, true, true, {false, A}}, // Ctrl wins over Shift on a SET
        {ModeCode, ModeWhile, false, false, {false, A}},
        {ModeCode, ModeWhile, true, true, {false, B}},
    };
    for (const auto& c : cases) {
        // The streamed fields name the failing row, since the rows carry no label of their own.
        EXPECT_EQ(GetPlacement(c.moved, c.target, c.ctrl, c.shift), c.expected)
            << c.moved << " on " << c.target << " ctrl " << c.ctrl << " shift " << c.shift;
    }
}

TEST(GetPlacement, ContainersTakeAStatementInsideWhateverKeysAreHeld)
{
    // Sequences (the file, a function, branches, bodies, parts) hold statements; on any other
    // statement a drop goes beside it. A SET is neither: it follows the keys.
    for (int target : {0, 1201, 303, 304, 903, 902, 906, 804, 805, 503, 217}) {
        // All four key combinations must give Inside for these targets, so no key moves a drop out
        // of a container.
        for (const auto& [ctrl, shift] :
             {std::pair{false, false}, {true, false}, {false, true}, {true, true}})
            EXPECT_EQ(GetPlacement(ModeCode, target, ctrl, shift), (Placement{false, Place::Inside}))
                << target;
    }
    // These targets, including -1, which names no kind, take the drop beside them: After without
    // keys, Before with Shift.
    for (int target : {-1, 210, 301, 305, 501, 801, 901, 1003}) {
        EXPECT_EQ(GetPlacement(ModeCode, target, false, false), (Placement{false, Place::After})) << target;
        EXPECT_EQ(GetPlacement(ModeCode, target, false, true), (Placement{false, Place::Before})) << target;
    }
}

TEST(CanDrop, RefusesPinnedKindsOwnSubtreesAndMisplacedCasesAndFunctions)
{
    // The smallest tree that covers every case: a file with two functions, a CODE and an IF in the
    // first, and a SWITCH with one CASE item in the second.
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    // Root is made directly rather than by the factory, so its Mode is set by hand.
    setAttrInt(root, "Mode", 0);
    pugi::xml_node f1 = appendNewStatement(root, NewStatement::Function);
    pugi::xml_node f2 = appendNewStatement(root, NewStatement::Function);
    pugi::xml_node code = appendNewStatement(f1, NewStatement::Code);
    pugi::xml_node ifNode = appendNewStatement(f1, NewStatement::If);
    pugi::xml_node sw = appendNewStatement(f2, NewStatement::Switch);
    pugi::xml_node item = appendNewStatement(sw, NewStatement::Case);
    // canDrop takes the moved node first and the target second.
    EXPECT_TRUE(canDrop(code, ifNode.first_child()));
    EXPECT_TRUE(canDrop(f1, f2));
    EXPECT_TRUE(canDrop(f2, root));
    EXPECT_FALSE(canDrop(f1, code));                   // a function only on the file or a function
    EXPECT_FALSE(canDrop(ifNode.first_child(), code)); // a branch cannot be dragged
    EXPECT_FALSE(canDrop(root, f1));
    // A node may not be dropped on its own descendant or on itself, or it would be cut out of the
    // tree into itself.
    EXPECT_FALSE(canDrop(ifNode, ifNode.last_child())); // into itself
    EXPECT_FALSE(canDrop(ifNode, ifNode));
    EXPECT_FALSE(canDrop(item, code)); // a CASE item only among SWITCH parts
    EXPECT_TRUE(canDrop(item, sw.first_child()));
    EXPECT_TRUE(canDrop(item, sw));
}

TEST(NodeFactory, NewStatementsComeWholeWithTheirAttributesInOrder)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    // Renders a node as its name, then every attribute as name=value; in stored order, then each
    // child's name with its Mode in brackets. Grandchildren are not shown, so only one level of
    // the new statement is compared.
    const auto shape = [](pugi::xml_node n) {
        std::string s = n.name();
        s += "(";
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            s += std::string(a.name()) + "=" + a.value() + ";";
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            s += c.name();
            s += "[" + std::string(c.attribute("Mode").value()) + "]";
        }
        return s + ")";
    };
    EXPECT_EQ(shape(appendNewStatement(root, NewStatement::If)),
              "IF(Mode=301;Caption=TRUE;Source=TRUE;Comment=;YES[303]NO[304])");
    EXPECT_EQ(shape(appendNewStatement(root, NewStatement::Switch)),
              "CASE(Mode=801;Caption=var;Source=var;Comment=;CASE[805])");
    EXPECT_EQ(shape(appendNewStatement(root, NewStatement::Try)),
              "TRY(Mode=901;Caption=Try;Source=;Comment=;EXCEPT[217]EXCEPT[903])");
    EXPECT_EQ(shape(appendNewStatement(root, NewStatement::Case)),
              "CODE(Mode=804;Caption=value;Source=value;Comment=;code[210])");
    // The RETURN Caption and Source values themselves end in a semicolon, so return;; is the value
    // followed by the separator.
    EXPECT_EQ(shape(appendNewStatement(root, NewStatement::Exit)),
              "RETURN(Mode=1005;Caption=return;;Source=return;;Comment=;)");
}

TEST(SubtreeXml, ValuesSurviveTheRoundTripExactly)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    pugi::xml_node a = root.append_child("A");
    // The value mixes CR LF, a tab, quotes, an ampersand, angle brackets and trailing blanks,
    // which the writer must escape and the reader must not normalise.
    setAttr(a, "Caption", std::string_view("two\r\nlines\tand \"quotes\" & <tags>  "));
    setAttr(a, "Mode", std::string_view("210"));
    a.append_child("B").append_attribute("x") = "\n";
    const std::string xml = subtreeXml(a);
    // Index 0 puts the copy in front of the original, which the next line checks by node identity.
    pugi::xml_node copy = insertSubtreeXml(root, 0, xml);
    ASSERT_TRUE(copy);
    EXPECT_EQ(root.first_child(), copy);
    // Writing the copy again gives the same text, so the round trip is stable.
    EXPECT_EQ(subtreeXml(copy), xml);
    EXPECT_STREQ(copy.attribute("Caption").value(), "two\r\nlines\tand \"quotes\" & <tags>  ");
    // Attribute order survives: Caption was set first and stays first.
    EXPECT_STREQ(copy.first_attribute().name(), "Caption");
    EXPECT_STREQ(copy.first_child().attribute("x").value(), "\n");
    // An index past the last child appends instead of failing.
    const pugi::xml_node appended = insertSubtreeXml(root, 99, xml);
    EXPECT_EQ(appended, root.last_child());
    // Text that does not parse yields a null node.
    EXPECT_FALSE(insertSubtreeXml(root, 0, "not xml <"));
}

} // namespace
} // namespace ostrel
