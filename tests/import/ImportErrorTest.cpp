// Code the readers cannot structure is refused with the place of the fault; code they do not know
// stays text; odd bytes are read as well as they can be.
#include "ImportTestSupport.h"

#include "model/NodeKinds.h"

namespace ostrel::test {
namespace {

// One input the import must refuse, checked against the whole message. Lines and columns count
// from 1: in "int x;\n}\n" the stray '}' is at 2:1.
struct BadCase
{
    const char* language;
    const char* code;
    const char* message; // "LINE:COLUMN: text"
};

// Each case must fail, give exactly its message and leave the document without a root. Example: in
// "char c = 'a;\n" the quote stands in column 10, so the message begins 1:10.
TEST(ImportErrors, UnstructurableCodeNamesLineAndColumn)
{
    // For Python indentation faults the column is where the line's code starts: "  y = 2" gives
    // column 3.
    const BadCase cases[] = {
        {"C/Cpp", "int f()\n{\n    if (x) {\n    }\n", "2:1: unbalanced braces: this '{' is never closed"},
        {"C/Cpp", "int x;\n}\n", "2:1: unbalanced braces: '}' without its '{'"},
        {"Java", "void f() {\n  g(a));\n}\n", "2:7: unbalanced brackets: ')' without its opening bracket"},
        {"CSharp", "var s = \"open;\nx = 1;\n", "1:9: unterminated string"},
        {"C/Cpp", "x = 1; /* no end\n", "1:8: unterminated comment"},
        {"C/Cpp", "char c = 'a;\n", "1:10: unterminated character literal"},
        {"JavaScript", "const t = `a ${b}\n", "1:11: unterminated template literal"},
        {"JavaScript", "const r = /abc\n", "1:11: unterminated regular expression"},
        {"Java", "void f() {\n  do { x(); }\n}\n", "3:1: expected 'while' after the body of 'do'"},
        // The keyword is quoted whole, whatever stands between it and the fault.
        {"Java", "void f() {\n  for x;\n}\n", "2:7: expected '(' after 'for'"},
        {"C/Cpp", "void f() {\n  while  x;\n}\n", "2:10: expected '(' after 'while'"},
        {"Delphi", "begin\n  X := 1;\n", "1:1: unbalanced begin/end: this block is never closed"},
        {"Delphi", "X := 'it''s;\n", "1:6: unterminated string"},
        {"Delphi", "{ no end\nX := 1;\n", "1:1: unterminated comment"},
        {"Delphi", "X := 1;\nend;\n", "2:1: 'end' without its opening statement"},
        {"Delphi", "begin\n  repeat\n    X := 1;\nend;\n", "4:1: 'repeat' is not closed by 'until' here"},
        {"Delphi", "begin\n  if X then Y;\n  if Z Y;\nend;\n",
         "3:6: expected 'then' after the condition of 'if'"},
        {"Python", "def f():\n    x = 1\n  y = 2\n",
         "3:3: unindent does not match any outer indentation level"},
        {"Python", "x = 1\n    y = 2\n", "2:5: unexpected indent"},
        {"Python", "def f():\n    if x:\n    y = 2\n", "2:5: expected an indented block after 'if'"},
        {"Python", "while x:\n", "1:1: expected an indented block after 'while'"},
        {"Python", "if x\n    y = 1\n", "1:1: expected ':' at the end of the 'if' line"},
        {"Python", "s = 'open\nx = 1\n", "1:5: unterminated string"},
        {"Python", "s = \"\"\"never\nclosed\n", "1:5: unterminated string"},
        {"Python", "x = f(a,\n      b\n", "1:6: this '(' is never closed"},
        {"Python", "x = f(a]\n", "1:8: ']' without its opening bracket"},
        {"Python", "x = f\"\"\"{a\n", "1:9: this '{' of a formatted string is never closed"},
        {"Python", "if x:\n    y\nelse:\n    z\nelse:\n    w\n", "5:1: 'else' without its 'if'"},
        {"Python", "try:\n    x\ny = 1\n", "1:1: expected 'except' or 'finally' after the body of 'try'"},
        {"Python", "@cache\nx = 1\n", "1:1: a decorator without its function or class"},
        {"Python", "match x:\n    y = 1\n", "2:5: expected 'case' in the body of 'match'"},
        {"Python", "if x: for y in z: pass\n",
         "1:7: a compound statement cannot follow ':' on the same line"},
    };
    for (const BadCase& c : cases) {
        pugi::xml_document doc;
        const Result r =
            importSource(QString::fromUtf8(c.code), language(c.language), QStringLiteral("f"), doc);
        EXPECT_FALSE(r.ok()) << c.code;
        // The whole string is compared, not only its start, so any change in the wording or the
        // place fails the case.
        EXPECT_EQ(r.error().toStdString(), c.message) << c.language << ": " << c.code;
        EXPECT_FALSE(doc.document_element()) << "a failed import leaves no tree";
    }
}

// Braces, keywords and comment starts inside literals and comments never change the tree.
TEST(ImportErrors, LiteralsAndCommentsHideTheirBracesAndKeywords)
{
    struct Case
    {
        const char* language;
        const char* code;
    };
    // In each case a function holds one line or block of plain code, with braces, keywords or
    // comment starts hidden inside literals or comments. If any of them were read as structure,
    // the function would get a compound child or a second child, or the import would fail.
    const Case cases[] = {
        {"C/Cpp", "void f() {\n  s = \"}{ if (x) {\"; c = '{'; /* } else { */ t = R\"x(})x\"; // }\n}\n"},
        {"Java", "void f() {\n  s = \"\"\"\n  } while (x) {\n  \"\"\";\n}\n"},
        {"CSharp", "void f() {\n  s = @\"\"\"}\"; t = $\"{a + \"}\"} {{\";\n}\n"},
        {"JavaScript", "function f() {\n  r = /[}{]\\//g; t = `}${`{`}`; u = x / 2 / y; // {\n}\n"},
        {"Delphi", "procedure P;\nbegin\n  S := '}end{'; (* end *) { begin } T := 'it''s end';\nend;\n"},
        {"Python",
         "def f():\n    s = '''\nif x:\n  else:'''; t = f\"{'}'}{d[\"k\"]:>{w}}\" + r'\\\\' # if y:\n"},
        {"Python", "def f():\n    call(a,\n# if x:\n  b) \\\n  + 1\n"},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        // importOk asserts inside a helper, and a gtest ASSERT there returns only from the helper,
        // so the checks below still run after a failure.
        importOk(c.code, c.language, doc);
        // None of these codes has anything before its function, so the root's first child is the
        // function.
        const pugi::xml_node fn = doc.document_element().first_child();
        EXPECT_EQ(modeOf(fn), ModeFunction) << c.code << treeText(doc.document_element());
        EXPECT_EQ(childCount(fn), 1) << c.code << treeText(doc.document_element());
        // The body must come back as one CODE node, whatever the literals inside it hold.
        EXPECT_EQ(modeOf(childAt(fn, 0)), ModeCode) << c.code << treeText(doc.document_element());
    }
}

// Constructs without a node of their own stay text in place, never dropped.
TEST(ImportErrors, UnknownConstructsStayText)
{
    pugi::xml_document doc;
    // goto, a label, an asm call and a C# switch expression have no node kind of their own, so
    // each must appear word for word in some node's text.
    importOk("void f() {\n  goto out;\n  out:\n  asm(\"nop\");\n  int k = y switch { 1 => 2, _ => 3 };\n}\n",
             "CSharp", doc);
    const std::string t = treeText(doc.document_element());
    for (const char* text : {"goto out;", "out:", "asm(\"nop\");", "y switch { 1 => 2, _ => 3 };"})
        EXPECT_NE(t.find(text), std::string::npos) << text << "\n" << t;
    // The switch expression contains the keyword and braces but must not become a SWITCH node.
    EXPECT_EQ(countKind(doc.document_element(), ModeSwitch), 0) << t;
}

TEST(ImportErrors, OddBytes)
{
    // Windows-1252 text is read as such, with a warning; a ^Z at the end is ignored.
    pugi::xml_document doc;
    QStringList warnings;
    // The two bytes E9 and 80 are not valid UTF-8, so the whole file is decoded the other way. The
    // expected Source holds each of them as a multi-byte UTF-8 sequence, and neither the CR LF nor
    // the final 0x1A appears in it.
    const Result r = importSourceBytes(QByteArray("x = \"caf\xE9 \x80\";\r\n\x1A"), language("C/Cpp"),
                                       QStringLiteral("f"), doc, &warnings);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    // There is one warning for the file, not one for each odd byte.
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(attrTextOrEmpty(doc.document_element().first_child(), "Source"),
              "x = \"caf\xC3\xA9 \xE2\x82\xAC\";");

    // Valid UTF-8 gives no warning; an empty file is an empty project.
    warnings.clear();
    // The same document is passed again. The checks after the empty import show that only the new
    // import's tree is left in it.
    ASSERT_TRUE(importSourceBytes(QByteArray("// caf\xC3\xA9\n"), language("Java"), QStringLiteral("f"), doc,
                                  &warnings)
                    .ok());
    EXPECT_TRUE(warnings.isEmpty());
    // An empty byte array is a success: the root takes the base name "empty" as its Caption and
    // has no children.
    ASSERT_TRUE(importSourceBytes(QByteArray(), language("Delphi"), QStringLiteral("empty"), doc).ok());
    EXPECT_EQ(childCount(doc.document_element()), 0);
    EXPECT_EQ(attrTextOrEmpty(doc.document_element(), "Caption"), "empty");
}

// Nesting deeper than the readers follow is refused instead of overflowing the stack.
TEST(ImportErrors, DeepNestingIsRefused)
{
    // There are 5000 opened blocks, none of them closed. The expected message shows that the depth
    // limit is reported rather than the unclosed braces.
    std::string deep = "void f() {\n";
    for (int i = 0; i < 5000; ++i)
        deep += "if (x) {\n";
    pugi::xml_document doc;
    const Result r = importSource(QString::fromStdString(deep), language("C/Cpp"), QStringLiteral("f"), doc);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error().contains(QLatin1String("nest too deeply"))) << r.error().toStdString();

    std::string indented;
    // Line i is indented by i spaces, so each "if x:" has a deeper body line. The final "y" at
    // 1000 spaces closes the chain, which leaves depth as the only fault.
    for (int i = 0; i < 1000; ++i)
        indented += std::string(size_t(i), ' ') + "if x:\n";
    const Result py = importSource(QString::fromStdString(indented + std::string(1000, ' ') + "y\n"),
                                   language("Python"), QStringLiteral("f"), doc);
    EXPECT_FALSE(py.ok());
    EXPECT_TRUE(py.error().contains(QLatin1String("nest too deeply"))) << py.error().toStdString();
}

} // namespace
} // namespace ostrel::test
