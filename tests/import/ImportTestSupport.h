/*
 * Shared helpers for the import tests: they look a language up by its display text, write a tree
 * as comparable text, import with an asserted success, count node kinds and split text into words.
 * Tests compare two trees by comparing their treeText strings, so equal text means the same kinds,
 * nesting, Caption, Source and Comment, and no other attribute. collect and words work as a pair:
 * collect joins every Caption, Source and Comment of a tree into one string, and words turns that
 * string into a multiset whose counts can be compared.
 */
#pragma once

#include "codegen/Languages.h"
#include "import/ImportSource.h"
#include "model/XmlAttributes.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cctype>
#include <set>
#include <string>

namespace ostrel::test {

// An unknown name fails the current test but still returns the default item, so the caller gets a
// valid reference and not a null dereference.
inline const LanguageItem& language(const char* text)
{
    const LanguageItem* item = findLanguageByText(QLatin1String(text));
    EXPECT_NE(item, nullptr) << text;
    return item ? *item : languageItems()[DefaultLanguageIndex];
}

// The tree below `node` as text, one line per node: its kind, Caption, Source and Comment. Source
// lines are compared without their indentation and trailing blanks, which the generator adds.
inline std::string treeText(pugi::xml_node node, int level = 0)
{
    std::string source;
    const std::string_view raw = attrTextOrEmpty(node, "Source");
    size_t i = 0;
    // The loop runs to `<=` so that the part after the last newline is kept. An empty Source still
    // gives one empty line, and e = npos becomes size, which ends the loop with i = size + 1.
    while (i <= raw.size()) {
        size_t e = raw.find('\n', i);
        if (e == std::string_view::npos)
            e = raw.size();
        std::string_view line = raw.substr(i, e - i);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        // Lines are joined with a literal backslash and n, so each node stays on one output line.
        // For example, "a;\n  b;  " becomes a;\nb; written with that two-character separator.
        source += (i ? "\\n" : "") + std::string(line);
        i = e + 1;
    }
    // Each line holds two spaces of indent per level, then the mode number, [Caption], {Source}
    // and (Comment).
    std::string out = std::string(size_t(level) * 2, ' ') + std::to_string(modeOf(node)) + " [" +
                      std::string(attrTextOrEmpty(node, "Caption")) + "] {" + source + "} (" +
                      std::string(attrTextOrEmpty(node, "Comment")) + ")\n";
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        out += treeText(c, level + 1);
    return out;
}

// Imports `text`; a failure fails the test.
inline void importOk(const std::string& text, const char* languageText, pugi::xml_document& doc,
                     const char* baseName = "test")
{
    const Result r =
        importSource(QString::fromStdString(text), language(languageText), QLatin1String(baseName), doc);
    ASSERT_TRUE(r.ok()) << r.error().toStdString() << "\n" << text;
}

// The number of nodes of a kind in the tree.
inline int countKind(pugi::xml_node node, int mode)
{
    // The comparison gives 0 or 1, so the node itself counts once when it has the kind.
    int n = modeOf(node) == mode;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        n += countKind(c, mode);
    return n;
}

// Words of the code, without the keywords that the tree's structure stands for.
inline std::multiset<std::string> words(std::string_view text, bool pascal)
{
    // These words are left out because the tree keeps them as node kinds and not as text.
    static const std::set<std::string> structure = {
        "if",      "else", "for",    "foreach", "while", "do",    "switch", "case",
        "default", "try",  "catch",  "finally", "begin", "end",   "then",   "repeat",
        "until",   "of",   "except", "await",   "elif",  "match", "_",      "pass"};
    std::multiset<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        // A word is a run of letters, digits and underscores, and any other byte separates words.
        // The cast to unsigned char keeps high bytes valid for the <cctype> calls.
        if (!std::isalnum((unsigned char)text[i]) && text[i] != '_') {
            ++i;
            continue;
        }
        size_t e = i;
        while (e < text.size() && (std::isalnum((unsigned char)text[e]) || text[e] == '_'))
            ++e;
        std::string w(text.substr(i, e - i));
        // Pascal ignores case, so lowering the word makes "Begin" equal to "begin" and lets the
        // lower-case structure list match it.
        if (pascal)
            for (char& c : w)
                c = char(std::tolower((unsigned char)c));
        if (!structure.count(w))
            out.insert(w);
        i = e;
    }
    return out;
}

// Each node adds its three texts in depth-first order, each followed by a newline so that words of
// neighbouring attributes never join.
inline void collect(pugi::xml_node n, std::string& text)
{
    for (const char* a : {"Caption", "Source", "Comment"}) {
        text += attrTextOrEmpty(n, a);
        text += '\n';
    }
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        collect(c, text);
}

} // namespace ostrel::test
