// Small real-looking programs in every language: the control flow becomes nodes, the rest stays
// text, nothing is lost, and importing the generated code of an import gives the same tree.
#include "ImportTestSupport.h"

#include "codegen/CodeGenerator.h"
#include "model/NodeKinds.h"

#include <QFile>

#include <map>

namespace ostrel::test {
namespace {

struct Fixture
{
    const char* file;
    const char* language;
    // How many nodes of each kind the import must hold.
    std::map<int, int> kinds;
    // Whether importing the generated code gives the same tree again (a SET's header is not
    // written back by the generator).
    bool fixpoint = true;
};

const std::vector<Fixture>& fixtures()
{
    static const std::vector<Fixture> all = {
        {"BubbleSort.java", "Java", {{ModeFunction, 2}, {ModeRepeat, 1}, {ModeFor, 2}, {ModeIf, 1}}},
        {"binary_search.c",
         "C/Cpp",
         {{ModeFunction, 2}, {ModeWhile, 1}, {ModeIf, 3}, {ModeFor, 1}, {ModeReturn, 3}, {ModeContinue, 1}}},
        {"MenuLoop.cs",
         "CSharp",
         {{ModeFunction, 3},
          {ModeWhile, 1},
          {ModeSwitch, 1},
          {ModeCaseItem, 3},
          {ModeBreak, 3},
          {ModeContinue, 1},
          {ModeSet, 1}},
         false},
        {"file_reader.cpp",
         "C/Cpp",
         {{ModeFunction, 1}, {ModeTry, 2}, {ModeCatch, 2}, {ModeIf, 1}, {ModeWhile, 1}}},
        {"FileReader.java",
         "Java",
         {{ModeFunction, 1}, {ModeTry, 4}, {ModeCatch, 3}, {ModeFinally, 1}, {ModeWhile, 1}, {ModeIf, 1}}},
        {"module.mjs",
         "JavaScript",
         {{ModeFunction, 3}, {ModeIf, 2}, {ModeFor, 1}, {ModeTry, 1}, {ModeReturn, 4}, {ModeContinue, 1}}},
        {"Shapes.pas",
         "Delphi",
         {{ModeFunction, 2},
          {ModeSwitch, 1},
          {ModeCaseItem, 2},
          {ModeIf, 1},
          {ModeTry, 1},
          {ModeRepeat, 1},
          {ModeFor, 1}}},
        {"Menu.dpr",
         "Delphi",
         {{ModeFunction, 1}, {ModeWhile, 1}, {ModeSwitch, 1}, {ModeCaseItem, 2}, {ModeTry, 1}}},
        {"inventory.py",
         "Python",
         {{ModeFunction, 5},
          {ModeIf, 5},
          {ModeFor, 3},
          {ModeWhile, 1},
          {ModeTry, 3},
          {ModeCatch, 2},
          {ModeFinally, 1},
          {ModeSet, 1},
          {ModeSwitch, 1},
          {ModeCaseItem, 3},
          {ModeBreak, 1},
          {ModeContinue, 1},
          {ModeReturn, 4}},
         false},
    };
    return all;
}

std::string fixtureText(const char* file)
{
    QFile f(QStringLiteral(OSTREL_FIXTURES "/import/") + QLatin1String(file));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    return f.readAll().toStdString();
}

void importFixture(const Fixture& fx, pugi::xml_document& doc)
{
    const QByteArray bytes = QByteArray::fromStdString(fixtureText(fx.file));
    QStringList warnings;
    const Result r = importSourceBytes(bytes, language(fx.language), QStringLiteral("base"), doc, &warnings);
    ASSERT_TRUE(r.ok()) << fx.file << ": " << r.error().toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << fx.file;
}

TEST(ImportFixtures, EveryControlStatementBecomesItsNode)
{
    for (const Fixture& fx : fixtures()) {
        pugi::xml_document doc;
        importFixture(fx, doc);
        for (const auto& [mode, count] : fx.kinds)
            EXPECT_EQ(countKind(doc.document_element(), mode), count) << fx.file << " kind " << mode << "\n"
                                                                      << treeText(doc.document_element());
        EXPECT_EQ(attrTextOrEmpty(doc.document_element(), "Caption"), "base") << fx.file;
        EXPECT_EQ(attrTextOrEmpty(doc.document_element(), "Language"), fx.language) << fx.file;
    }
}

TEST(ImportFixtures, GeneratedCodeOfAnImportImportsToTheSameTree)
{
    for (const Fixture& fx : fixtures()) {
        if (!fx.fixpoint)
            continue;
        pugi::xml_document first, second;
        importFixture(fx, first);
        std::string code;
        ASSERT_TRUE(
            GenerateCode(first.document_element(), language(fx.language).unit, TCodeGenOptions(), code).ok());
        importOk(code, fx.language, second, "base");
        EXPECT_EQ(treeText(second.document_element()), treeText(first.document_element())) << fx.file << "\n"
                                                                                           << code;
    }
}

// Every word of the input appears in the tree at least as often; a lost comment, a dropped
// statement or a forgotten handler shows up as a missing word.
TEST(ImportFixtures, NothingIsLost)
{
    for (const Fixture& fx : fixtures()) {
        pugi::xml_document doc;
        importFixture(fx, doc);
        std::string tree;
        collect(doc.document_element(), tree);
        const bool pascal = std::string(fx.language) == "Delphi";
        const std::multiset<std::string> have = words(tree, pascal);
        const std::multiset<std::string> need = words(fixtureText(fx.file), pascal);
        for (auto it = need.begin(); it != need.end(); it = need.upper_bound(*it))
            EXPECT_GE(have.count(*it), need.count(*it)) << fx.file << ": the word '" << *it << "'";
    }
}

// A few things the trees must say exactly.
TEST(ImportFixtures, CaptionsCommentsAndMappingsAsDocumented)
{
    pugi::xml_document doc;
    importFixture(fixtures()[0], doc); // BubbleSort.java
    pugi::xml_node sort = doc.document_element().find_child([](pugi::xml_node n) {
        return modeOf(n) == ModeFunction &&
               attrTextOrEmpty(n, "Source").find("sort(") != std::string_view::npos;
    });
    ASSERT_TRUE(sort);
    EXPECT_EQ(attrTextOrEmpty(sort, "Caption"), "Sort the numbers");
    EXPECT_EQ(attrTextOrEmpty(sort, "Source"), "public static void sort(int[] a)");
    pugi::xml_node repeat = childAt(sort, 1);
    EXPECT_EQ(modeOf(repeat), ModeRepeat);
    EXPECT_EQ(attrTextOrEmpty(repeat, "Source"), "swapped");

    // Several handlers and finally: one TRY per handler, the first one innermost.
    pugi::xml_document reader;
    importFixture(fixtures()[4], reader); // FileReader.java
    const std::string t = treeText(reader.document_element());
    EXPECT_NE(t.find("906 [finally] {}"), std::string::npos) << t;
    EXPECT_LT(t.find("903 [FileNotFoundException e]"), t.find("903 [IOException e]")) << t;

    // A fall-through of labels is one CASE item; the default part is last.
    pugi::xml_document menu;
    importFixture(fixtures()[2], menu); // MenuLoop.cs
    const std::string m = treeText(menu.document_element());
    EXPECT_NE(m.find("804 [\"2\": case \"a\"] {\"2\": case \"a\"}"), std::string::npos) << m;
    EXPECT_NE(m.find("216 [lock (typeof(Menu))] {lock (typeof(Menu))}"), std::string::npos) << m;

    // Python: a class is a function whose methods nest in it, decorators stay in the head, an
    // elif is an IF in the NO branch, the else of a loop or try is text right after it, finally is
    // a FINALLY part around the handlers, a with block is a SET with its header, and a break in a
    // match case, which leaves the loop around the match, stays text.
    pugi::xml_document inventory;
    importFixture(fixtures()[8], inventory); // inventory.py
    const std::string py = treeText(inventory.document_element());
    const char* expected[] = {
        "0 [base] {#!/usr/bin/env python3} ()",
        "1201 [class Item] {@dataclass\\nclass Item:} ()\n    210 [name: str...] {name: str\\ncount: int = "
        "0} "
        "()\n"
        "    1201 [restock(self, amount)] {def restock(self, amount):} ()",
        "304 [NO] {} ()\n            301 [count < 0] {count < 0} ()",
        "501 [item in items.values()] {item in items.values()} ()",
        "210 [else:] {else:\\nitem = None} ()\n    1005 [return item] {return item} ()",
        "906 [finally] {} ()",
        "216 [with open(path, encoding=\"utf-8\") as f] {with open(path, encoding=\"utf-8\") as f} ()",
        "210 [else:] {else:\\nprint(\"read\", path)} ()",
        "804 [[\"quit\" | \"exit\"]] {[\"quit\" | \"exit\"]} ()\n            210 [break] {break} ()",
    };
    for (const char* e : expected)
        EXPECT_NE(py.find(e), std::string::npos) << e << "\n" << py;
}

} // namespace
} // namespace ostrel::test
