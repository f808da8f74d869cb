// Real code, imported and generated again, still builds: each fixture holds what used to break on
// the way back (comment lines, doc comments, try/catch/finally, resources, headed blocks, foreach,
// a switch without default, repeat-until, a program's final "end." and the text after it), and
// the language's own compiler or parser checks the original and the generated text. A second
// import of the generated text gives the same tree as the first.
#include "ImportTestSupport.h"

#include "codegen/CodeGenerator.h"
#include "model/NodeKinds.h"

#include <QDir>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

namespace ostrel::test {
namespace {

// One round-trip case: a fixture under compile/, the importer's language name, and an external
// tool that must accept the fixture and also the code generated from its import.
struct CompileCase
{
    const char* fixture;
    const char* language;
    const char* tool;
    // The tool's arguments; "%f" is the file to check, "%d" a folder for what the tool writes.
    std::vector<const char*> args;
};

// Each tool only checks syntax or writes its output into %d, the temporary folder that refusal
// creates, so builds leave nothing behind; Python has two fixtures run with the same command.
const CompileCase kCases[] = {
    {"stats.c", "C/Cpp", "gcc", {"-fsyntax-only", "-x", "c", "%f"}},
    {"shapes.cpp", "C/Cpp", "g++", {"-fsyntax-only", "-x", "c++", "%f"}},
    {"Inventory.java", "Java", "javac", {"-d", "%d", "%f"}},
    {"Ledger.cs", "CSharp", "mcs", {"-target:library", "-out:%d/out.dll", "%f"}},
    {"scheduler.js", "JavaScript", "node", {"--check", "%f"}},
    {"report.py", "Python", "python3", {"-m", "py_compile", "%f"}},
    {"legacy.py", "Python", "python3", {"-m", "py_compile", "%f"}},
    {"Totals.dpr", "Delphi", "fpc", {"-s", "-Mdelphi", "-FE%d", "%f"}},
};

// A fixture that does not open is reported, and the empty text of the unopened file is still
// returned, so the caller goes on to fail on its own checks.
std::string readFixture(const char* name)
{
    QFile f(QStringLiteral(OSTREL_FIXTURES "/compile/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll().toStdString();
}

// Runs the tool on `text` saved as `fileName`; the tool's output when it refuses the text.
std::optional<std::string> refusal(const CompileCase& c, const std::string& text, const QString& fileName)
{
    // Each call gets its own temporary folder, removed when dir goes out of scope, so the runs on
    // the original and on the generated text never share files.
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return "cannot write " + path.toStdString();
    f.write(text.data(), qint64(text.size()));
    f.close();
    QStringList args;
    for (const char* a : c.args) {
        QString arg = QLatin1String(a);
        // Placeholders are replaced inside an argument, not just as whole arguments, which is what
        // lets -out:%d/out.dll and -FE%d work.
        arg.replace(QLatin1String("%f"), path).replace(QLatin1String("%d"), dir.path());
        args << arg;
    }
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    // Merged channels put the tool's error and normal output into one stream, which becomes the
    // text of the refusal.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QLatin1String(c.tool), args);
    // A tool that has not finished after two minutes counts as a refusal, not a pass.
    if (!tool.waitForFinished(120000))
        return std::string(c.tool) + " did not finish";
    // Only a normal exit with code 0 counts as acceptance; a crash is a refusal even when its exit
    // code reads 0.
    if (tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
        return std::nullopt;
    return tool.readAll().toStdString();
}

// Removes a script element that wraps the whole code, so the text handed to the checker is bare
// script. The opening match ends at the CR, so the LF after it stays as the first character. Text
// missing either the exact opening or the exact closing is returned unchanged.
std::string withoutScriptElement(std::string code)
{
    const std::string open = "<script type=\"text/javascript\">\r";
    const std::string close = "\r</script>";
    if (code.starts_with(open) && code.ends_with(close))
        code = code.substr(open.size(), code.size() - open.size() - close.size());
    return code;
}

// Empty on purpose: the parameterised test reads its CompileCase through GetParam.
class CompileCheck : public ::testing::TestWithParam<CompileCase>
{
};

TEST_P(CompileCheck, ImportedCodeGeneratesToCodeThatTheCompilerAccepts)
{
    const CompileCase& c = GetParam();
    if (QStandardPaths::findExecutable(QLatin1String(c.tool)).isEmpty())
        GTEST_SKIP() << c.tool << " is not installed (scripts/deps.sh lists its package)";
    const std::string original = readFixture(c.fixture);
    // The untouched fixture is checked first, so a later refusal can only come from the import and
    // the generation.
    const auto before = refusal(c, original, QLatin1String(c.fixture));
    // On an optional, ASSERT_FALSE passes when it is empty; the streamed *before is evaluated only
    // when the assertion fails, that is when the optional holds the tool's output.
    ASSERT_FALSE(before) << "the fixture itself does not build:\n" << *before;

    pugi::xml_document first;
    const Result read = importSourceBytes(QByteArray::fromStdString(original), language(c.language),
                                          QStringLiteral("test"), first);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    std::string code;
    ASSERT_TRUE(
        GenerateCode(first.document_element(), language(c.language).unit, TCodeGenOptions(), code).ok());
    // Only the checked copy loses its script element; the full generated code, wrapper included,
    // is what gets imported a second time below.
    const std::string checked = withoutScriptElement(code);
    const auto after = refusal(c, checked, QLatin1String(c.fixture));
    EXPECT_FALSE(after) << *after << "\n----\n" << checked;

    pugi::xml_document second;
    importOk(code, c.language, second);
    // The first tree's Enabled attribute is dropped before the two trees are rendered and
    // compared, so the check does not ask the second import to reproduce it.
    first.document_element().remove_attribute("Enabled");
    EXPECT_EQ(treeText(second.document_element()), treeText(first.document_element())) << code;
}

TEST(CompileCheckDetails, PythonKeepsItsInterpreterLineAndEncodingOnTopAndSavesUtf8)
{
    pugi::xml_document doc;
    ASSERT_TRUE(importSourceBytes(QByteArray::fromStdString(readFixture("legacy.py")), language("Python"),
                                  QStringLiteral("legacy"), doc)
                    .ok());
    std::string code;
    ASSERT_TRUE(GenerateCode(doc.document_element(), GeneratorUnit::XMLPython, TCodeGenOptions(), code).ok());
    // The interpreter line and the encoding line must come before the caption comment # legacy,
    // and the fixture's UTF-8 bytes must reach the output unchanged.
    EXPECT_TRUE(code.starts_with("#!/usr/bin/env python3\n# -*- coding: utf-8 -*-\n# legacy\n")) << code;
    EXPECT_NE(code.find("caf\xC3\xA9 "), std::string::npos) << code;
}

TEST(CompileCheckDetails, PythonStringsThatSpanLinesComeBackExactly)
{
    pugi::xml_document doc;
    // Inside the triple-quoted string, indentation and trailing spaces are part of the value. They
    // must come back exactly. So must the docstring with its empty line. The expected lines here
    // end in a bare LF.
    importOk("def f():\n    if x:\n        s = '''a\n  b   \n            c'''\n    \"\"\"Doc.\n\n    More.\n "
             "   \"\"\"\n",
             "Python", doc);
    std::string code;
    ASSERT_TRUE(GenerateCode(doc.document_element(), GeneratorUnit::XMLPython, TCodeGenOptions(), code).ok());
    EXPECT_NE(code.find("        s = '''a\n  b   \n            c'''\n"), std::string::npos) << code;
    EXPECT_NE(code.find("    \"\"\"Doc.\n\n    More.\n    \"\"\"\n"), std::string::npos) << code;
}

TEST(CompileCheckDetails, CStyleLiteralsThatSpanLinesComeBackExactly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Java", "void f() {\n    if (x) {\n        s = \"\"\"\n          SELECT a\n        FROM t   \n      "
                 "  \"\"\";\n    }\n}\n"},
        {"CSharp", "void F() {\n    if (x) {\n        s = @\"a\n  \"\"b\"\"\n c\";\n    }\n}\n"},
        {"JavaScript", "function f() {\n    if (x) {\n        s = `SELECT a\n    FROM t`;\n    }\n}\n"},
        {"C/Cpp", "void f() {\n    if (x) {\n        s = R\"(a\n   b)\";\n    }\n}\n"},
    };
    for (const auto& [lang, code] : cases) {
        SCOPED_TRACE(lang);
        pugi::xml_document doc;
        importOk(code, lang, doc);
        std::string out;
        ASSERT_TRUE(GenerateCode(doc.document_element(), language(lang).unit, TCodeGenOptions(), out).ok());
        // The literal's lines after the first, as written: they follow a CR LF of the output.
        const std::string_view text = code;
        // Worked example for JavaScript: the backtick after "s = " opens the literal, firstBreak
        // is the newline after "SELECT a", and rest is "    FROM t`", everything up to the ';'.
        // The output must then hold a CR LF, then that text, then ';'.
        const size_t open = text.find_first_of("`\"", text.find("s = "));
        const size_t firstBreak = text.find('\n', open);
        const std::string rest(text.substr(firstBreak + 1, text.find(';', firstBreak) - firstBreak - 1));
        std::string crlfRest;
        for (char ch : rest)
            crlfRest += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        EXPECT_NE(out.find("\r\n" + crlfRest + ";"), std::string::npos) << out;
    }
}

TEST(CompileCheckDetails, WhatTheTreeCannotHoldWithoutChangingMeaningStaysText)
{
    const struct
    {
        const char* language;
        const char* code;
        int structured; // the kind that must not appear
    } cases[] = {
        // The default part falls through into the case after it.
        {"C/Cpp",
         "void f(int k) {\n    switch (k) {\n    case 1:\n        a();\n        break;\n    default:\n       "
         " d();\n"
         "    case 2:\n        b();\n        break;\n    }\n}\n",
         ModeSwitch},
        // Two handlers and an else: nested, the else would run after a handled exception.
        {"Python", "try:\n    a()\nexcept KeyError:\n    b()\nexcept ValueError:\n    c()\nelse:\n    d()\n",
         ModeTry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        pugi::xml_document doc;
        importOk(c.code, c.language, doc);
        EXPECT_EQ(countKind(doc.document_element(), c.structured), 0) << treeText(doc.document_element());
        std::string out;
        ASSERT_TRUE(
            GenerateCode(doc.document_element(), language(c.language).unit, TCodeGenOptions(), out).ok());
        // The statement's lines come back in their order, each as written but for its indentation.
        auto lines = [](const std::string& text) {
            std::string out;
            for (const QString& l : QString::fromStdString(text).split(QLatin1Char('\n')))
                out += l.trimmed().toStdString() + "\n";
            return out;
        };
        std::string want = c.code;
        // The wanted text runs from the statement's keyword to its end. For the switch, +5 is the
        // length of "    }", the line that closes it. For try, it reaches past "d()" and its
        // newline, where substr stops at the end of the string.
        want = want.substr(want.find(c.structured == ModeSwitch ? "switch" : "try"));
        want = want.substr(0, want.find(c.structured == ModeSwitch ? "    }\n" : "d()") + 5);
        std::string got = out;
        // CRs are removed from the output so that its CR LF lines split at '\n' just like the
        // LF-only source.
        got.erase(std::remove(got.begin(), got.end(), '\r'), got.end());
        EXPECT_NE(lines(got).find(lines(want)), std::string::npos) << out;
    }
    // A default in the middle that ends with its break moves to the end as before.
    pugi::xml_document moved;
    // This default ends with its own break, so moving it after case 2 changes nothing that runs,
    // and exactly one switch node must appear.
    importOk("void f(int k) {\n    switch (k) {\n    case 1:\n        a();\n        break;\n    default:\n   "
             "     d();\n"
             "        break;\n    case 2:\n        b();\n        break;\n    }\n}\n",
             "C/Cpp", moved);
    EXPECT_EQ(countKind(moved.document_element(), ModeSwitch), 1);
}

TEST(CompileCheckDetails, ValidCodeThatUsedToBeRefusedIsRead)
{
    // A Java text block holding escaped triple quotes, and Python f-strings whose format specs
    // hold a bracket, a nested field and a quoted key.
    const std::pair<const char*, const char*> cases[] = {
        {"Java", "class A {\n    String s = \"\"\"\n        say \\\"\"\"hi\\\"\"\"\n        \"\"\";\n}\n"},
        {"Python", "y = f\"{x:[}\" + f\"{x:>{w}}\" + f\"{d['k']:<{w}}\"\n"},
    };
    for (const auto& [lang, code] : cases) {
        pugi::xml_document doc;
        importOk(code, lang, doc);
    }
}

TEST(CompileCheckDetails, WholeConstructsWhereTheReadersUsedToSplitThem)
{
    // A C++ constructor with braced member initialisers and a function-try-block.
    pugi::xml_document cpp;
    importOk("A::A() : x{1}, y{2} {\n    go();\n}\n\nint f() try {\n    g();\n} catch (...) {\n    h();\n}\n",
             "C/Cpp", cpp);
    const std::string tree = treeText(cpp.document_element());
    // The braces of x{1} and y{2} stay in the head's text instead of opening a body, and go(); is
    // the function's first child.
    EXPECT_NE(tree.find("1201 [A::A()] {A::A() : x{1}, y{2}} ()\n    210 [go();]"), std::string::npos)
        << tree;
    // For the function-try-block, the Try sits directly inside f, with g(); beneath it.
    EXPECT_NE(
        tree.find("1201 [f()] {int f()} ()\n    901 [Try] {} ()\n      217 [] {} ()\n        210 [g();]"),
        std::string::npos)
        << tree;

    // Delphi: "end {name};" and a stray ';' make no node.
    pugi::xml_document pas;
    // "end { A };" carries a brace comment, and the lone ';' on the next line must not turn into a
    // node whose text is ';'.
    importOk("procedure A;\nbegin\n  X;\nend { A };\n;\nprocedure B;\nbegin\nend;\n", "Delphi", pas);
    const std::string p = treeText(pas.document_element());
    EXPECT_EQ(p.find("{;}"), std::string::npos) << p;
    // Both procedures are still found, so neither the brace comment nor the stray ';' swallowed B.
    EXPECT_EQ(countKind(pas.document_element(), ModeFunction), 2) << p;

    // Doc comments are the function's Comment; no comment mark reaches a caption.
    pugi::xml_document java;
    importOk("/**\n * Adds.\n */\nint add(int a) {\n    return a;\n}\n\n/* alone */\n\n/// Twice.\nint "
             "twice(int a) "
             "{\n    return a;\n}\n",
             "Java", java);
    const std::string j = treeText(java.document_element());
    EXPECT_NE(j.find("1201 [add(int a)] {int add(int a)} (/**\n * Adds.\n */)"), std::string::npos) << j;
    EXPECT_NE(j.find("210 [alone] {/* alone */}"), std::string::npos) << j;
    // For the /// line comment, the stored Comment is "/ Twice.": two slashes are taken off and
    // the third stays.
    EXPECT_NE(j.find("1201 [twice(int a)] {int twice(int a)} (/ Twice.)"), std::string::npos) << j;
}

// Test names are the fixture file names with every character that is not a letter or digit turned
// into '_', so stats.c gives stats_c. The cast to unsigned char keeps std::isalnum defined for
// bytes above 127.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, CompileCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CompileCase>& info) {
                             std::string name;
                             for (const char* p = info.param.fixture; *p; ++p)
                                 name += std::isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

} // namespace
} // namespace ostrel::test
