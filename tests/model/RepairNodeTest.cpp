// The repair pass run on every opened file: missing texts become empty, missing kinds are
// inferred from the parent's kind, then from the first child's, then from having children.
#include "model/RepairNode.h"
#include "model/XmlAttributes.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The kinds after repair, in document order below Root, as "TAG=mode".
std::string repaired(const char* xml)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml));
    RepairNode(doc.document_element());
    std::string out;
    for (pugi::xpath_node x : doc.document_element().select_nodes(".//*")) {
        if (!out.empty())
            out += ' ';
        out += std::string(x.node().name()) + "=" + x.node().attribute("Mode").value();
    }
    return out;
}

TEST(RepairNode, KindsComeFromTheParentByPosition)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<Root Mode='0'><IF Mode='301'><a/><b/><c/></IF></Root>", "IF=301 a=303 b=304 c=304"},
        {"<Root Mode='0'><F Mode='501'><a/></F><W Mode='601'><a/></W><R Mode='701'><a/></R></Root>",
         "F=501 a=217 W=601 a=217 R=701 a=217"},
        {"<Root Mode='0'><S Mode='801'><a/><b/><c/></S><S1 Mode='801'><only/></S1></Root>",
         "S=801 a=804 b=804 c=805 S1=801 only=805"},
        {"<Root Mode='0'><T Mode='901'><a/><b/><c/></T></Root>", "T=901 a=217 b=903 c=903"},
    };
    for (auto [xml, expected] : cases)
        EXPECT_EQ(repaired(xml), expected) << xml;
}

TEST(RepairNode, KindsComeFromTheFirstChildAsStoredThenFromHavingChildren)
{
    const std::pair<const char*, const char*> cases[] = {
        // A loop body first: one child makes a FOR, two make a TRY, whose second part then
        // becomes its EXCEPT part because the parent is repaired first.
        {"<Root Mode='0'><x><b Mode='217'/></x><y><b Mode='217'/><e/></y></Root>",
         "x=501 b=217 y=901 b=217 e=903"},
        {"<Root Mode='0'><x><y Mode='303'/><n/></x></Root>", "x=301 y=303 n=304"},
        {"<Root Mode='0'><x><i Mode='804'/><d/></x><z><d Mode='805'/></z></Root>",
         "x=801 i=804 d=805 z=801 d=805"},
        // Inside a function: childless elements become CODE, others SET.
        {"<Root Mode='0'><f Mode='1201'><leaf/><g><c Mode='210'/></g><h><k/></h></f></Root>",
         "f=1201 leaf=210 g=216 c=210 h=216 k=210"},
        // Stored kinds are never changed, whatever they are.
        {"<Root Mode='0'><IF Mode='301'><a Mode='4242'/><b Mode='210'/></IF></Root>", "IF=301 a=4242 b=210"},
    };
    for (auto [xml, expected] : cases)
        EXPECT_EQ(repaired(xml), expected) << xml;
}

TEST(RepairNode, MissingTextsBecomeEmptyAndPresentOnesStay)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<Root Mode='0' Caption='r'><a Mode='210' Source='s'/></Root>"));
    RepairNode(doc.document_element());
    pugi::xml_node root = doc.document_element();
    pugi::xml_node a = root.first_child();
    EXPECT_STREQ(root.attribute("Caption").value(), "r");
    EXPECT_TRUE(hasAttr(root, "Source") && hasAttr(root, "Comment"));
    EXPECT_STREQ(a.attribute("Source").value(), "s");
    for (const char* name : {"Caption", "Comment"}) {
        EXPECT_TRUE(hasAttr(a, name)) << name;
        EXPECT_STREQ(a.attribute(name).value(), "") << name;
    }
}

} // namespace
} // namespace ostrel
