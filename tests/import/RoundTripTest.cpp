// Generating code and importing it again gives back the same tree, on random projects in every
// language: the kinds in the same places, the same Source (without the indentation the generator
// adds), the same Caption and the same Comment.
#include "ImportTestSupport.h"

#include "codegen/CodeGenerator.h"
#include "model/NodeFactory.h"
#include "model/NodeKinds.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <random>
#include <string>
#include <vector>

namespace ostrel::test {
namespace {

// Texts in the style of one language: sources that are valid there, with braces, quotes and
// keywords inside strings, comments and regular expressions where the language has them.
struct Dialect
{
    // The display text that is passed to language().
    const char* language;
    // When this is set, words() lowers every word before counting, as Pascal ignores case.
    bool pascal;
    // These are the pools ProjectMaker draws from for each kind of node's Source. labels is
    // indexed in order (the case items take labels[0] and labels[1]), so it needs at least two
    // entries. A handler "finally" makes a FINALLY part, and Python's "" is a bare handler.
    std::vector<std::string> root, functions, code, conditions, loops, repeats, switches, labels, handlers,
        jumps;
};

std::vector<Dialect> dialects()
{
    // The C condition, loop, jump and label pools are reused by Java and CSharp, which accept the
    // same texts.
    const std::vector<std::string> cConditions = {"x > 3", "a[i] != '}'", "f(x) && (y < 3 || z)",
                                                  "s == \"if {\""};
    const std::vector<std::string> cLoops = {"int i = 0; i < n; i++", "k = 9; k >= 0; --k", ";;"};
    const std::vector<std::string> cJumps = {"break;", "continue;", "return;", "return x + 1;"};
    const std::vector<std::string> cLabels = {"1", "2", "'a'", "LIMIT + 1"};
    return {
        {"C/Cpp",
         false,
         {"#include <stdio.h>", "#include <stdio.h>\n#include \"tools.h\""},
         {"void step(int a, int b)", "int main(void)", "static double Scale::factor(const char *name)"},
         {"x = x + 1;", "printf(\"{%d}\\n\", x);", "call(a, b[3]);\nnext();", "auto r = R\"(})\";",
          "total += (a + b) * 2; // keep it", "char c = '{';"},
         cConditions,
         cLoops,
         {"done == 0", "count < 10"},
         {"key", "mode & 3"},
         {"1", "2", "'a'", "Mode::Fast"},
         {"const std::exception& e", "..."},
         cJumps},
        {"Java",
         false,
         {"import java.util.*;"},
         {"public static void main(String[] args)", "private int size()",
          "static <T> List<T> copy(List<T> in)"},
         {"x = x + 1;", "System.out.println(\"} else {\");", "list.add(3);\nlist.sort(null);",
          "String t = \"\"\"\n  a { text block\n  \"\"\";"},
         cConditions,
         {"int i = 0; i < n; i++", "String s : names"},
         {"!done", "i < 3"},
         {"key", "name.length()"},
         cLabels,
         {"IOException e", "final Exception e"},
         cJumps},
        {"CSharp",
         false,
         {"using System;", "using System;\nusing System.IO;"},
         {"static void Main(string[] args)", "public int Count()"},
         {"x = x + 1;", "var p = @\"C:\\dir\\\"\"{\";", "Console.WriteLine($\"{x} items {{\");",
          "items.Clear();"},
         cConditions,
         cLoops,
         {"!done", "queue.Count > 0"},
         {"key", "args.Length"},
         cLabels,
         {"Exception e", "IOException e"},
         cJumps},
        {"JavaScript",
         false,
         {"'use strict';", "import fs from 'fs';"},
         {"function step(a, b)", "async function load(path)", "export function main()"},
         {"x = x + 1;", "const r = /[{}]+\\//g;", "let t = `a ${x + `}`} {`;", "console.log('}');\nnext();"},
         {"x > 3", "s === '{'", "a && !b"},
         {"let i = 0; i < n; i++", "const k of keys", "const k in map"},
         {"!done", "i < 3"},
         {"key", "typeof x"},
         {"1", "'a'", "LIMIT + 1"},
         {"err", "e"},
         cJumps},
        {"Delphi",
         true,
         {"program Demo;", "program Demo;\nuses SysUtils;"},
         {"procedure Step(A: Integer);", "function Twice(X: Integer): Integer;\nvar\n  T: Integer;",
          "procedure TForm1.Button1Click(Sender: TObject);"},
         {"X := X + 1;", "WriteLn('it''s {not} a comment');", "Inc(I);\nDec(J);",
          "A[3] := (B + C) * 2; // keep it"},
         {"X > 3", "(A < B) and not Done", "S = '}'"},
         {"I := 1 to 10", "I := N downto 0", "Item in List"},
         {"X > 3", "Done or (Count >= 10)"},
         {"Key", "Ord(C)"},
         {"1", "2, 3", "'a'..'z'"},
         {"except", "finally"},
         {"Break;", "Continue;", "Exit;", "Exit(0);"}},
        {"Python",
         false,
         {"import sys", "import os\nfrom math import sqrt"},
         {"def step(a, b):", "async def load(path):", "def main() -> None:",
          "@cache\ndef area(w: int, h: int = 2) -> int:"},
         {"x = x + 1", "print(f\"{x['a']}: {{x}}\")", "call(a, b[3])\nnext_item()",
          "text = \"\"\"if x:\n  else:\n\"\"\"", "total = (a +\n    b) * 2  # keep it", "y = 1 + \\\n    2",
          "c = ':'; d = '#'"},
         {"x > 3", "a[i] != '}'", "f(x) and (y < 3 or z)", "s == \"if x:\"", "(n := len(a)) > 2"},
         {"i in range(n)", "k, v in d.items()", "ch in 'a:b'"},
         {"done == 0", "not found"},
         {"key", "mode & 3"},
         {"1", "2 | 3", "'a'", "Point(x=0)"},
         {"ValueError", "(OSError, KeyError) as err", ""},
         {"break", "continue", "return", "return x + 1"}},
    };
}

// Builds a random project tree for one dialect. std::mt19937 is deterministic, so a given seed
// always builds the same tree and a failing seed can be reproduced. The maker keeps a reference to
// the dialect, which must outlive it.
class ProjectMaker
{
public:
    ProjectMaker(const Dialect& d, unsigned seed) : m_d(d), m_rng(seed) {}

    // The root is a file node captioned "Project N". One time in three it gets a CODE before its
    // one to three functions, each filled with random statements.
    void build(pugi::xml_document& doc)
    {
        pugi::xml_node root =
            node(doc, "Root", ModeFile, "Project " + std::to_string(pick(100)), any(m_d.root));
        if (pick(3) == 0)
            node(root, "CODE", ModeCode, caption(), any(m_d.code));
        const int functions = 1 + pick(3);
        for (int i = 0; i < functions; ++i) {
            pugi::xml_node fn = node(root, "FUNCTION", ModeFunction, caption(), any(m_d.functions));
            statements(fn, 0);
        }
    }

private:
    const Dialect& m_d;
    std::mt19937 m_rng;

    // Returns a value from 0 to n - 1, and n must be positive. Every draw advances the shared
    // generator, so the order of calls decides the tree.
    int pick(int n) { return int(m_rng() % unsigned(n)); }
    const std::string& any(const std::vector<std::string>& v) { return v[size_t(pick(int(v.size())))]; }

    // A caption is one to four words joined by single spaces. They are drawn from a list with
    // braces, quotes, keywords, a slash, an assignment and a non-ASCII word, which the import must
    // keep as caption text.
    std::string caption()
    {
        static const char* words[] = {"read",    "the",        "input", "sum",
                                      "{brace}", "if x > 0",   "end",   "\xC3\xA9t\xC3\xA9",
                                      "loop",    "\"quoted\"", "a/b",   "x := 1;"};
        std::string c;
        const int n = 1 + pick(4);
        for (int i = 0; i < n; ++i)
            c += (i ? " " : "") + std::string(words[pick(12)]);
        return c;
    }

    // Every node gets all four attributes. The Comment is set about one time in five (pick(5) ==
    // 0), for example "note 17 {see}", and is empty otherwise.
    pugi::xml_node node(pugi::xml_node parent, const char* tag, int mode, const std::string& caption,
                        const std::string& source)
    {
        pugi::xml_node n = parent.append_child(tag);
        setAttrInt(n, "Mode", mode);
        setAttr(n, "Caption", caption);
        setAttr(n, "Source", source);
        setAttr(n, "Comment", pick(5) == 0 ? "note " + std::to_string(pick(50)) + " {see}" : std::string());
        return n;
    }

    // Parts of compound statements take fixed texts and an empty Comment, and they draw nothing
    // from the generator.
    pugi::xml_node part(pugi::xml_node parent, const char* tag, int mode, const char* caption,
                        const char* source)
    {
        pugi::xml_node n = parent.append_child(tag);
        setAttrInt(n, "Mode", mode);
        setAttr(n, "Caption", std::string_view(caption));
        setAttr(n, "Source", std::string_view(source));
        setAttr(n, "Comment", std::string_view());
        return n;
    }

    void statements(pugi::xml_node parent, int depth)
    {
        // Up to depth 2 a block gets 0 to 4 statements, and deeper blocks get 0 or 1.
        const int n = pick(depth > 2 ? 2 : 5);
        for (int i = 0; i < n; ++i)
            statement(parent, depth);
    }

    void statement(pugi::xml_node parent, int depth)
    {
        // Past depth 2 the kind is 0 or 9, and both give a CODE, so nesting stops there. Otherwise
        // 0, 8 and 9 give CODE, 1 an IF, 2 to 4 a loop, 5 a SWITCH, 6 a TRY and 7 a jump.
        const int kind = depth > 2 ? pick(2) * 9 : pick(10);
        switch (kind) {
        case 1: {
            pugi::xml_node n = node(parent, "IF", ModeIf, caption(), any(m_d.conditions));
            // An IF always gets a YES part and then a NO part, either of which may stay empty.
            statements(part(n, "YES", ModeYes, "YES", ""), depth + 1);
            statements(part(n, "NO", ModeElse, "NO", ""), depth + 1);
            break;
        }
        case 2:
        case 3:
        case 4: {
            // Kind 2 is a FOR drawing from loops, 3 a WHILE drawing from conditions and 4 a REPEAT
            // drawing from repeats. In each case the body sits in one ModeCircleSet part.
            const int mode = kind == 2 ? ModeFor : kind == 3 ? ModeWhile : ModeRepeat;
            const auto& sources = kind == 2 ? m_d.loops : kind == 3 ? m_d.conditions : m_d.repeats;
            pugi::xml_node n = node(parent, "LOOP", mode, caption(), any(sources));
            statements(part(n, "circle", ModeCircleSet, "", ""), depth + 1);
            break;
        }
        case 5: {
            pugi::xml_node n = node(parent, "CASE", ModeSwitch, caption(), any(m_d.switches));
            // There are 0 to 2 case items, labelled in order from the dialect's labels, and the
            // default part always comes last.
            const int items = pick(3);
            for (int i = 0; i < items; ++i)
                statements(node(n, "CODE", ModeCaseItem, caption(), m_d.labels[size_t(i)]), depth + 1);
            statements(part(n, "CASE", ModeCaseDefault, "default", "default"), depth + 1);
            break;
        }
        case 6: {
            // The TRY's Source is empty. Its first part, of mode ModeCircleSet, is the guarded
            // body, and its second part is the handler.
            pugi::xml_node n = node(parent, "TRY", ModeTry, caption(), "");
            statements(part(n, "EXCEPT", ModeCircleSet, "", ""), depth + 1);
            // Delphi's "finally" is a FINALLY part; every other handler an EXCEPT part.
            const std::string& handler = any(m_d.handlers);
            statements(handler == "finally" ? part(n, "FINALLY", ModeFinally, "finally", "finally")
                                            : part(n, "EXCEPT", ModeCatch, "Except", handler.c_str()),
                       depth + 1);
            break;
        }
        case 7: {
            const std::string& src = any(m_d.jumps);
            // The mode comes from the first four characters: "Break;" and "break" give Break,
            // "continue;" gives Continue, and "Exit;", "return x + 1;" or "Exit(0);" give Return.
            const std::string head = src.substr(0, 4);
            const int mode = (head == "brea" || head == "Brea")   ? ModeBreak
                             : (head == "cont" || head == "Cont") ? ModeContinue
                                                                  : ModeReturn;
            node(parent, "JUMP", mode, caption(), src);
            break;
        }
        default:
            node(parent, "CODE", ModeCode, caption(), any(m_d.code));
            break;
        }
    }
};

TEST(ImportRoundTrip, GeneratedCodeOfRandomProjectsImportsToTheSameTreeInEveryLanguage)
{
    // Each dialect gets 60 seeded projects, and a project must import to exactly the tree it was
    // generated from.
    for (const Dialect& d : dialects()) {
        const LanguageItem& lang = language(d.language);
        for (unsigned seed = 1; seed <= 60; ++seed) {
            pugi::xml_document original;
            ProjectMaker(d, seed * 7919u).build(original);
            TCodeGenOptions options;
            // The indent runs from 1 to 12 as the seed grows. treeText strips leading blanks, so
            // every width must give the same tree.
            options.Indent = std::uint8_t(1 + seed % 12);
            std::string code;
            ASSERT_TRUE(GenerateCode(original.document_element(), lang.unit, options, code).ok());

            pugi::xml_document imported;
            const Result r =
                importSource(QString::fromStdString(code), lang, QStringLiteral("unused"), imported);
            ASSERT_TRUE(r.ok()) << d.language << " seed " << seed << ": " << r.error().toStdString() << "\n"
                                << code;
            ASSERT_EQ(treeText(imported.document_element()), treeText(original.document_element()))
                << d.language << " seed " << seed << "\n"
                << code;
        }
    }
}

// Every word of the generated code but the structure's keywords and the generator's markers
// appears in the imported tree: nothing is lost on the way.
TEST(ImportRoundTrip, NothingOfTheGeneratedCodeIsLost)
{
    // AddCaption is off here, so the code holds no caption lines. Each word left in it has to come
    // from a Source or a Comment.
    for (const Dialect& d : dialects()) {
        const LanguageItem& lang = language(d.language);
        for (unsigned seed = 1; seed <= 20; ++seed) {
            pugi::xml_document original;
            ProjectMaker(d, seed * 31337u).build(original);
            TCodeGenOptions bare;
            bare.AddCaption = false;
            std::string code;
            ASSERT_TRUE(GenerateCode(original.document_element(), lang.unit, bare, code).ok());
            pugi::xml_document imported;
            importOk(code, d.language, imported);
            std::string tree;
            collect(imported.document_element(), tree);
            // The markers ("end of IF [...]"), "default :", "TRY" and "CATCH" and the script element
            // are the generator's own.
            std::string input;
            bool repeatTest = false;
            bool afterDefault = false;
            // Lines are split at CR or LF. Each is trimmed to t for the tests, while line is what
            // gets added to input unless it is replaced below.
            for (QString line :
                 QString::fromStdString(code).split(QRegularExpression(QStringLiteral("[\r\n]")))) {
                const QString t = line.trimmed();
                // Python's REPEAT is "while True:" with "if not (C):" and "break" at its end, its
                // SWITCH a "match" whose default is "case _:", and "pass" fills empty blocks.
                if (repeatTest && t == QLatin1String("break")) {
                    repeatTest = false;
                    continue;
                }
                repeatTest = t.startsWith(QLatin1String("if not (")) && t.endsWith(QLatin1String("):"));
                // This removes the 8 characters of "if not (" and the final "):". For "if not (x >
                // 3):", 15 characters long, mid(8, 5) gives "x > 3".
                if (repeatTest)
                    line = t.mid(8, t.size() - 10);
                if (t == QLatin1String("pass") || t == QLatin1String("while True:") ||
                    t == QLatin1String("case _:"))
                    continue;
                // "match X:" keeps only "X:", and the colon then counts as a separator.
                if (t.startsWith(QLatin1String("match ")))
                    line = t.mid(6);
                // C/Cpp and CSharp write a break into an empty default part.
                const bool generatedBreak = afterDefault && t == QLatin1String("break;");
                if (!t.isEmpty())
                    afterDefault = t == QLatin1String("default :");
                if (generatedBreak)
                    continue;
                if (t.startsWith(QLatin1String("};  //end of")) ||
                    t.startsWith(QLatin1String("}  //end of")) ||
                    t.startsWith(QLatin1String("end;  //end of")) || t.startsWith(QLatin1String("<script")) ||
                    t == QLatin1String("</script>") || t == QLatin1String("default :") ||
                    t == QLatin1String("TRY") || t.startsWith(QLatin1String("CATCH (")))
                    continue;
                input += line.toStdString() + "\n";
            }
            const std::multiset<std::string> have = words(tree, d.pascal);
            const std::multiset<std::string> need = words(input, d.pascal);
            // The loop takes each distinct word once by jumping to upper_bound. The tree may hold
            // more of a word, for example from captions, but never fewer.
            for (auto it = need.begin(); it != need.end(); it = need.upper_bound(*it))
                ASSERT_GE(have.count(*it), need.count(*it))
                    << d.language << " seed " << seed << ": the word '" << *it << "'\n"
                    << code;
        }
    }
}

// Without caption lines the captions are made from the code, and a second round trip is exact.
TEST(ImportRoundTrip, CodeWithoutCaptionLinesImportsToAFixpoint)
{
    // Without caption lines or comments, the import must make captions from the code. Generating
    // the first import with default options and importing that code again must give the same tree.
    for (const Dialect& d : dialects()) {
        const LanguageItem& lang = language(d.language);
        for (unsigned seed = 1; seed <= 20; ++seed) {
            pugi::xml_document original;
            ProjectMaker(d, seed * 104729u).build(original);
            TCodeGenOptions bare;
            bare.AddCaption = false;
            bare.AddComment = false;
            std::string code;
            ASSERT_TRUE(GenerateCode(original.document_element(), lang.unit, bare, code).ok());
            pugi::xml_document first, second;
            importOk(code, d.language, first);
            std::string again;
            ASSERT_TRUE(GenerateCode(first.document_element(), lang.unit, TCodeGenOptions(), again).ok());
            importOk(again, d.language, second);
            first.document_element().remove_attribute("Enabled");
            EXPECT_EQ(treeText(second.document_element()), treeText(first.document_element()))
                << d.language << " seed " << seed << "\n"
                << code << "\n----\n"
                << again;
        }
    }
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

// The statements as the editor makes them (a function headed "void NewFunction();", CODE with an
// empty Source, SWITCH "var" with its default part, TRY with "Except"), nested, come back whole in
// every language.
TEST(ImportRoundTrip, StatementsAsTheEditorMakesThemComeBackInEveryLanguage)
{
    // One of each statement kind the editor can add, all appended to one function.
    const NewStatement kinds[] = {NewStatement::Code,  NewStatement::If,     NewStatement::For,
                                  NewStatement::While, NewStatement::Repeat, NewStatement::Switch,
                                  NewStatement::Try,   NewStatement::Break,  NewStatement::Continue,
                                  NewStatement::Exit};
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    setAttrInt(root, "Mode", ModeFile);
    setAttr(root, "Caption", std::string_view("New file"));
    setAttr(root, "Source", std::string_view("Newfile.c"));
    setAttr(root, "Comment", std::string_view());
    // The function is made the way the editor makes it, with its default head.
    pugi::xml_node fn = appendNewStatement(root, NewStatement::Function);
    for (NewStatement k : kinds) {
        pugi::xml_node n = appendNewStatement(fn, k);
        if (k == NewStatement::Switch) {
            pugi::xml_node item = appendNewStatement(n, NewStatement::Case);
            // The SWITCH comes with its default part, so the new case item is moved in front of it
            // to keep the default last.
            n.insert_move_before(item, n.first_child());
        }
        // One of each inside a loop body and an IF branch too.
        if (k == NewStatement::For || k == NewStatement::If)
            appendNewStatement(n.first_child(),
                               k == NewStatement::For ? NewStatement::If : NewStatement::Repeat);
    }
    for (int i = 0; i < LanguageCount; ++i) {
        const LanguageItem& lang = languageItems()[i];
        // The editor's default Sources ("void NewFunction();", "break;") are not Python, which
        // reads a head like "void NewFunction();:" as a statement followed by an unexpected indent.
        if (!canImportLanguage(lang) || lang.unit == GeneratorUnit::XMLPython)
            continue;
        std::string code;
        ASSERT_TRUE(GenerateCode(root, lang.unit, TCodeGenOptions(), code).ok());
        root.remove_attribute("Enabled");
        pugi::xml_document imported;
        importOk(code, lang.text, imported);
        // The imported tree must equal the editor-made root itself, not a second import.
        EXPECT_EQ(treeText(imported.document_element()), treeText(root)) << lang.text << "\n" << code;
    }
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

// The Python example's generated code imports to a tree that generates the same code again. The
// trees differ only where the generator writes nothing back: the colon it adds to a function's
// head, and the SET "Keep it" whose children it writes inline.
TEST(ImportRoundTrip, PythonExampleComesBackWhole)
{
    pugi::xml_document example;
    // OSTREL_EXAMPLES is a folder path given to the build. The example must load, or the test
    // stops.
    ASSERT_TRUE(example.load_file(OSTREL_EXAMPLES "/python-primes.xml"));
    const pugi::xml_node root = example.document_element();
    std::string code;
    ASSERT_TRUE(GenerateCode(root, GeneratorUnit::XMLPython, TCodeGenOptions(), code).ok());
    pugi::xml_document imported;
    importOk(code, "Python", imported);
    std::string again;
    ASSERT_TRUE(
        GenerateCode(imported.document_element(), GeneratorUnit::XMLPython, TCodeGenOptions(), again).ok());
    // The comparison is between generated texts and not trees, since the trees differ in the two
    // places named above.
    EXPECT_EQ(again, code);
    for (int mode : {ModeFunction, ModeIf, ModeWhile, ModeFor, ModeReturn, ModeContinue})
        EXPECT_EQ(countKind(imported.document_element(), mode), countKind(root, mode)) << mode;
    // The root's Caption and its "import sys" Source must survive the round trip.
    EXPECT_EQ(attrTextOrEmpty(imported.document_element(), "Caption"), "Primes below 50");
    EXPECT_EQ(attrTextOrEmpty(imported.document_element(), "Source"), "import sys");
}

// The real-looking sources of the fixtures are a fixpoint: imported, generated and imported again,
// they give the same tree (a Python `break` of a loop, inside a match case, included).
TEST(ImportRoundTrip, RealCodeImportsToAFixpoint)
{
    // Both fixture folders must be non-empty. Each file's language comes from its file name and
    // must be found.
    for (const char* folder : {"/import", "/compile"}) {
        QDir dir(QStringLiteral(OSTREL_FIXTURES) + QLatin1String(folder));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        ASSERT_FALSE(files.isEmpty()) << folder;
        for (const QString& file : files) {
            SCOPED_TRACE(file.toStdString());
            const LanguageItem* language = languageForFileName(file);
            ASSERT_NE(language, nullptr);
            QFile f(dir.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            pugi::xml_document first, second;
            // The file's bytes go through std::string and are read as UTF-8 by
            // QString::fromStdString.
            importOk(f.readAll().toStdString(), language->text, first);
            std::string code;
            ASSERT_TRUE(GenerateCode(first.document_element(), language->unit, TCodeGenOptions(), code).ok());
            importOk(code, language->text, second);
            // The fixed point is checked between the first and second imports, since the raw
            // fixture need not match generated code.
            EXPECT_EQ(treeText(second.document_element()), treeText(first.document_element())) << code;
        }
    }
}

// Every example, generated in its own language, imports to a project that generates exactly the
// same text: the Delphi examples' heads with their uses clause and their main blocks (one CODE
// from "begin" or the declarations to the final "end.") included.
TEST(ImportRoundTrip, EveryExampleComesBackExactlyInItsOwnLanguage)
{
    QDir dir(QStringLiteral(OSTREL_EXAMPLES));
    const QStringList files = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        pugi::xml_document example;
        ASSERT_TRUE(example.load_file(dir.filePath(file).toLocal8Bit().constData()));
        const pugi::xml_node root = example.document_element();
        // An example without a Language attribute is generated and imported as C/Cpp.
        std::string name(attrTextOrEmpty(root, "Language"));
        const LanguageItem* language =
            findLanguageByText(QString::fromStdString(name.empty() ? "C/Cpp" : name));
        ASSERT_NE(language, nullptr);
        std::string code;
        ASSERT_TRUE(GenerateCode(root, language->unit, TCodeGenOptions(), code).ok());
        pugi::xml_document imported;
        importOk(code, language->text, imported);
        std::string again;
        ASSERT_TRUE(GenerateCode(imported.document_element(), language->unit, TCodeGenOptions(), again).ok());
        // The generated text must match exactly, not only the tree, so heads, uses clauses and
        // main blocks must also come back whole.
        EXPECT_EQ(again, code);
    }
}

} // namespace
} // namespace ostrel::test
