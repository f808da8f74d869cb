// The line map beside the generated text: it changes nothing in the text, and every node of the
// examples is found on the lines that show its source.
#include "codegen/LineMap.h"
#include "codegen/CodeGenerator.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/ProjectDocument.h"
#include "model/TextLines.h"
#include "model/XmlAttributes.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel::test {
namespace {

// lineBreakAt gives the length of the break starting at i, or 0 if there is none, so CR LF counts
// as one break. The text after the last break is always added, even when empty: "a\nb\n" gives
// {"a", "b", ""}.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    const std::string_view t = text;
    size_t start = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (const size_t lineBreak = lineBreakAt(t, i)) {
            lines.emplace_back(t.substr(start, i - start));
            i += lineBreak - 1;
            start = i + 1;
        }
    }
    lines.emplace_back(t.substr(start));
    return lines;
}

// Trailing spaces, colons and semicolons and leading spaces are dropped, so the text matches
// however a language ends the line: "  def f(x):" becomes "def f(x)".
std::string firstLineOf(std::string_view text)
{
    size_t end = 0;
    while (end < text.size() && lineBreakAt(text, end) == 0)
        ++end;
    std::string s(text.substr(0, end));
    while (!s.empty() && (s.back() == ' ' || s.back() == ':' || s.back() == ';'))
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(0, 1);
    return s;
}

// {0, 1} gives "0/1"; the root's empty path gives "".
std::string pathText(const std::vector<int>& path)
{
    std::string s;
    for (int i : path)
        s += (s.empty() ? "" : "/") + std::to_string(i);
    return s;
}

TEST(LineMap, EveryExampleNodeIsOnTheLinesOfItsSourceInEveryLanguage)
{
    const QStringList examples = QDir(QStringLiteral(OSTREL_EXAMPLES)).entryList({QStringLiteral("*.xml")});
    ASSERT_GE(examples.size(), 3);
    for (const QString& name : examples) {
        // Every language, each with captions and comments both off and then both on.
        for (int li = 0; li < LanguageCount; ++li) {
            const LanguageItem& language = languageItems()[li];
            SCOPED_TRACE(name.toStdString() + " in " + language.text);
            ProjectDocument doc;
            ASSERT_TRUE(doc.load(QStringLiteral(OSTREL_EXAMPLES "/") + name).ok());
            for (const bool captions : {false, true}) {
                TCodeGenOptions options;
                options.AddCaption = captions;
                options.AddComment = captions;
                std::string plain;
                std::string mapped;
                LineMap map;
                ASSERT_TRUE(GenerateCode(doc.root(), language.unit, options, plain).ok());
                ASSERT_TRUE(GenerateCode(doc.root(), language.unit, options, mapped, &map).ok());
                EXPECT_EQ(plain, mapped) << "the map changed the text";
                const std::vector<std::string> lines = splitLines(mapped);
                // The script element's closing line (JavaScript) and the empty text after the
                // last line break belong to no node.
                ASSERT_GE(size_t(map.lineCount()), lines.size() - 2);
                ASSERT_LE(size_t(map.lineCount()), lines.size());
                for (pugi::xml_node n = doc.root(); n; n = nextInSubtree(n, doc.root())) {
                    const int mode = modeOf(n);
                    const std::string source = firstLineOf(attrTextOrEmpty(n, "Source"));
                    const bool statement = mode == ModeCode || mode == ModeReturn || mode == ModeIf ||
                                           mode == ModeWhile || mode == ModeFor || mode == ModeFunction;
                    // Only these statement kinds are checked, and only when their Source has a
                    // non-empty first line.
                    if (!statement || source.empty())
                        continue;
                    const std::vector<int> path = pathFromRoot(n);
                    // Map line numbers start at 1, hence l - 1 below; each owned line must map
                    // back to this same path.
                    const std::vector<int> owned = map.linesOf(path);
                    bool found = false;
                    for (int l : owned) {
                        EXPECT_EQ(*map.nodeAt(l), path);
                        found = found || lines[size_t(l - 1)].find(source) != std::string::npos;
                    }
                    EXPECT_TRUE(found) << "node " << pathText(path) << " '" << source << "' not on its lines";
                }
            }
        }
    }
}

TEST(LineMap, LinesOfNoNodeAndTheScriptElement)
{
    ProjectDocument doc;
    ASSERT_TRUE(doc.loadFromText(R"x(<Root Mode="0" Caption="" Source=""><WHILE Mode="601" Source="x">)x"
                                 R"x(<circle Mode="217"/></WHILE></Root>)x",
                                 QStringLiteral("t"))
                    .ok());
    std::string code;
    LineMap map;
    // An empty Python loop body is a `pass` that no node wrote.
    ASSERT_TRUE(GenerateCode(doc.root(), GeneratorUnit::XMLPython, TCodeGenOptions(), code, &map).ok());
    const std::vector<std::string> lines = splitLines(code);
    bool sawPass = false;
    // nodeAt returns null for a line no node wrote, so it is dereferenced only on lines expected
    // to belong to a node.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("pass") != std::string::npos) {
            sawPass = true;
            EXPECT_EQ(map.nodeAt(int(i) + 1), nullptr);
        }
        if (lines[i].find("while x:") != std::string::npos) {
            EXPECT_EQ(*map.nodeAt(int(i) + 1), std::vector<int>{0});
        }
    }
    EXPECT_TRUE(sawPass);
    // The first JavaScript line is the script element; the map counts it and gives it no node.
    ASSERT_TRUE(GenerateCode(doc.root(), GeneratorUnit::XMLJavaScript, TCodeGenOptions(), code, &map).ok());
    ASSERT_EQ(code.rfind("<script", 0), 0u);
    EXPECT_EQ(map.nodeAt(1), nullptr);
    const std::vector<std::string> js = splitLines(code);
    for (size_t i = 0; i < js.size(); ++i) {
        if (js[i].find("while (x)") != std::string::npos) {
            EXPECT_EQ(*map.nodeAt(int(i) + 1), std::vector<int>{0});
        }
    }
    // A failed generation leaves the map empty.
    ProjectDocument bad;
    ASSERT_TRUE(
        bad.loadFromText(R"x(<Root Mode="0"><IF Mode="301" Source="x"/></Root>)x", QStringLiteral("t")).ok());
    // The map still holds the JavaScript lines at this point, so a lineCount of 0 shows that the
    // failed call cleared it.
    EXPECT_FALSE(GenerateCode(bad.root(), GeneratorUnit::XMLCpp, TCodeGenOptions(), code, &map).ok());
    EXPECT_EQ(map.lineCount(), 0);
}

} // namespace
} // namespace ostrel::test
