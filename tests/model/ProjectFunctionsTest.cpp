// Functions found by caption or name, and file names made from their captions.
#include "../common/TestDocuments.h"

#include "model/ProjectFunctions.h"
#include "model/XmlAttributes.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The cases show that the name is the identifier before a parenthesis, space or semicolon, found
// after leading spaces and words such as "static void", "def", "procedure" or "function". Letters
// outside ASCII count as part of a name, and captions that read as prose or start with a
// parenthesis give an empty name.
TEST(ProjectFunctions, TheNameACaptionGivesAFunction)
{
    const struct
    {
        const char* caption;
        const char* name;
    } cases[] = {
        {"merge_sort(int a[], int n)", "merge_sort"},
        {"static void merge_sort (int a[])", "merge_sort"},
        {"def größe(a):", "größe"},
        {"procedure RunMenu;", "RunMenu"},
        {"  function Twice(X: Integer): Integer;", "Twice"},
        {"Sort the numbers", ""},
        {"(lambda)", ""},
    };
    // The caption is streamed after a failure so that the failing case is named in the output.
    for (const auto& c : cases)
        EXPECT_EQ(functionName(QString::fromUtf8(c.caption)), QString::fromUtf8(c.name)) << c.caption;
}

// A function named "run" nested in another, between two whose captions name them "run".
const char kFunctions[] = R"xml(<Root Mode="0">
  <F Mode="1201" Caption="run(int a)"/>
  <F Mode="1201" Caption="outer"><F Mode="1201" Caption="run"/></F>
  <F Mode="1201" Caption="run(int b)"/>
</Root>)xml";

TEST(ProjectFunctions, ACaptionBeatsANameAndTheFirstMatchWins)
{
    const auto doc = parseChart(kFunctions);
    const pugi::xml_node root = doc->document_element();
    // Both the first and the nested element could answer to "run", but the nested one's caption is
    // exactly "run", so an exact caption match wins over a name match, and the search reaches
    // nested elements.
    EXPECT_EQ(attrQString(functionNamed(root, QStringLiteral("run")), "Caption"), QStringLiteral("run"));
    // The query is trimmed before comparing, so it matches the caption "run(int b)" exactly
    // instead of falling back to the first function named run.
    EXPECT_EQ(attrQString(functionNamed(root, QStringLiteral(" run(int b) ")), "Caption"),
              QStringLiteral("run(int b)"));
    EXPECT_FALSE(functionNamed(root, QStringLiteral("walk")));
    // Captions come in document order, depth first, so the nested "run" sits between "outer" and
    // the later sibling.
    EXPECT_EQ(functionCaptions(root), (QStringList{QStringLiteral("run(int a)"), QStringLiteral("outer"),
                                                   QStringLiteral("run"), QStringLiteral("run(int b)")}));
    // A function element counts as holding itself, while Root (mode 0) gives a null node.
    EXPECT_EQ(functionHolding(root.first_child().next_sibling().first_child()),
              root.first_child().next_sibling().first_child());
    EXPECT_FALSE(functionHolding(root));
}

TEST(ProjectFunctions, FileNamesFromCaptions)
{
    const struct
    {
        const char* caption;
        const char* file;
    } cases[] = {
        {"merge_sort(int a[], int n)", "merge_sort(int a[], int n)"},
        {"either/or", "either_or"},
        {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {"  ..hidden.  ", "hidden"},
        {"two\r\nlines\tand tab", "two lines and tab"},
        {"", "function"},
        {"...", "function"},
        {"größe", "größe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileNameFromCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.file)) << c.caption;
    // 300 copies of é take 600 UTF-8 bytes, so this checks that long captions are cut to at most
    // 200 bytes.
    EXPECT_LE(fileNameFromCaption(QString(300, QChar(0x00e9))).toUtf8().size(), 200);
}

} // namespace
} // namespace ostrel::test
