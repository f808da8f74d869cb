// The caption of a CODE made from a run of statements says when it shows only the first of them.
#include "ImportTestSupport.h"

#include "model/NodeKinds.h"
#include "model/NodeTree.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The caption of the CODE whose Source begins with `first`.
std::string codeCaption(const std::string& text, const char* languageText, std::string_view first)
{
    pugi::xml_document doc;
    importOk(text, languageText, doc);
    const pugi::xml_node root = doc.document_element();
    for (pugi::xml_node n = root; n; n = nextInSubtree(n, root)) {
        if (modeOf(n) == ModeCode && attrTextOrEmpty(n, "Source").starts_with(first))
            return std::string(attrTextOrEmpty(n, "Caption"));
    }
    ADD_FAILURE() << "no CODE begins with " << first << " in " << text;
    return {};
}

TEST(CodeCaptions, ARunOfStatementsShowsItsFirstLineAndThatMoreFollows)
{
    const struct
    {
        const char* language;
        const char* source;
        const char* first; // how the CODE's Source begins
        const char* caption;
    } cases[] = {
        {"C/Cpp", "void f() {\n  lb1 = 0;\n  k = 0;\n}\n", "lb1", "lb1 = 0;..."},
        {"JavaScript", "function f() {\n  let i = 0;\n  i++;\n  i--;\n}\n", "let", "let i = 0;..."},
        {"Python", "def f():\n    x = 1\n    y = 2\n", "x", "x = 1..."},
        {"Delphi", "program P;\nbegin\n  a := 1;\n  b := 2;\nend.\n", "a :=", "a := 1;..."},
        // Everything on the one line is shown; nothing is hidden.
        {"C/Cpp", "void f() {\n  a = 1; b = 2;\n}\n", "a", "a = 1; b = 2;"},
        // One statement over two lines is one statement.
        {"C/Cpp", "void f() {\n  g(1,\n    2);\n}\n", "g", "g(1,"},
        // A caption taken from a comment stays as it is.
        {"C/Cpp", "void f() {\n  // reset the counters\n  lb1 = 0;\n  k = 0;\n}\n", "lb1",
         "reset the counters"},
        // Still at most 40 characters, and a first line cut already is not marked twice.
        {"C/Cpp", "void f() {\n  total_of_everything_so_far = 12345678;\n  k = 0;\n}\n", "total",
         "total_of_everything_so_far = 12345678..."},
        {"C/Cpp", "void f() {\n  total_of_everything_so_far = first + second + third;\n  k = 0;\n}\n",
         "total", "total_of_everything_so_far = first + ..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codeCaption(c.source, c.language, c.first), c.caption) << c.language << ": " << c.source;
}

} // namespace
} // namespace ostrel::test
