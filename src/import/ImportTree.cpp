/*
 * Builds the XML nodes the source readers produce and makes the captions shown for them. addNode
 * is the base the other builders go through; addIf and addLoop create a compound node together
 * with its empty parts, which readers then fill. The caption helpers form a chain:
 * captionOfComment and codeCaption pick a line, captionFrom folds it onto one line, and cutCaption
 * limits it to 40 characters. Every function works only on its arguments and holds no state.
 */
#include "import/ImportTree.h"

#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

namespace ostrel::import {

pugi::xml_node addNode(pugi::xml_node parent, const char* tag, int mode, std::string_view caption,
                       std::string_view source)
{
    // A null parent yields a null node, which the attribute calls below then receive.
    pugi::xml_node n = parent ? checkAllocated(parent.append_child(tag)) : pugi::xml_node();
    setAttrInt(n, "Mode", mode);
    setAttr(n, "Caption", caption);
    setAttr(n, "Source", source);
    setAttr(n, "Comment", std::string_view());
    return n;
}

void appendComment(pugi::xml_node node, std::string_view text)
{
    const std::string_view old = attrTextOrEmpty(node, "Comment");
    // Lines are joined with a single LF, and an empty old comment takes the text with no leading
    // break, so "a" followed by "b" gives "a\nb".
    if (old.empty())
        setAttr(node, "Comment", text);
    else
        setAttr(node, "Comment", std::string(old) + "\n" + std::string(text));
}

void setCaption(pugi::xml_node node, std::string_view caption)
{
    setAttr(node, "Caption", caption);
}

IfParts addIf(pugi::xml_node parent, std::string_view caption, std::string_view condition)
{
    IfParts p;
    p.node = addNode(parent, "IF", ModeIf, caption, condition);
    // YES is appended before NO, so the branches always keep that child order.
    p.yes = addNode(p.node, "YES", ModeYes, "YES", "");
    p.no = addNode(p.node, "NO", ModeElse, "NO", "");
    return p;
}

pugi::xml_node addLoop(pugi::xml_node parent, int mode, std::string_view caption, std::string_view source,
                       pugi::xml_node& body)
{
    // Any mode other than ModeFor or ModeWhile is tagged REPEAT.
    const char* tag = mode == ModeFor ? "FOR" : mode == ModeWhile ? "WHILE" : "REPEAT";
    pugi::xml_node n = addNode(parent, tag, mode, caption, source);
    // The body comes back through `body`, and the loop node itself is the return value.
    body = addNode(n, "circle", ModeCircleSet, "", "");
    return n;
}

std::string_view trimmed(std::string_view text)
{
    size_t b = 0, e = text.size();
    // Besides the isBlank characters, only LF is trimmed; a CR stays.
    while (b < e && (isBlank(text[b]) || text[b] == '\n'))
        ++b;
    while (e > b && (isBlank(text[e - 1]) || text[e - 1] == '\n'))
        --e;
    return text.substr(b, e - b);
}

std::string captionFrom(std::string_view text)
{
    text = trimmed(text);
    // Most captions are short single lines already.
    if (text.size() <= 40 && text.find_first_of("\n\t\f\v") == std::string_view::npos &&
        text.find("  ") == std::string_view::npos)
        return std::string(text);
    std::string one;
    one.reserve(text.size());
    bool blank = false;
    for (char c : text) {
        // A run of blanks and line breaks becomes one space, added only between two kept
        // characters, so "a \n\t b" gives "a b".
        if (isBlank(c) || c == '\n') {
            blank = true;
            continue;
        }
        if (blank && !one.empty())
            one += ' ';
        blank = false;
        one += c;
    }
    return cutCaption(std::move(one));
}

namespace {

// Characters, not bytes, of UTF-8 text.
size_t characterCount(std::string_view text)
{
    size_t chars = 0;
    for (char c : text)
        chars += ((unsigned char)c & 0xC0) != 0x80;
    return chars;
}

} // namespace

std::string cutCaption(std::string text)
{
    if (characterCount(text) <= 40)
        return text;
    // Never cut a UTF-8 sequence in two.
    std::string cut;
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The loop stops at the 38th lead byte, which keeps 37 whole characters with their
        // continuation bytes; with "..." the result is 40 characters.
        if (((unsigned char)text[i] & 0xC0) != 0x80 && ++kept > 37)
            break;
        cut += text[i];
    }
    return cut + "...";
}

std::string codeCaption(std::string_view source, bool severalStatements)
{
    const size_t lineEnd = source.find('\n');
    std::string caption = captionFrom(source.substr(0, lineEnd));
    const bool moreBelow = lineEnd != std::string_view::npos && !trimmed(source.substr(lineEnd)).empty();
    // A caption that cutCaption has already shortened ends in "..." and gets no second one. A
    // 38-character caption plus "..." makes 41 characters, which cutCaption reduces to 37
    // characters and "...".
    if (!severalStatements || !moreBelow || caption.ends_with("..."))
        return caption;
    return cutCaption(caption + "...");
}

std::string captionOfComment(std::string_view text)
{
    static constexpr std::string_view kOpen[] = {"///", "//!", "//", "/**",    "/*!", "/*", "(**",
                                                 "(*",  "{",   "#",  "\"\"\"", "'''", "*"};
    static constexpr std::string_view kClose[] = {"*/", "*)", "}", "\"\"\"", "'''"};
    const std::string_view whole = trimmed(text);
    size_t start = 0;
    while (start <= whole.size()) {
        size_t end = whole.find('\n', start);
        if (end == std::string_view::npos)
            end = whole.size();
        std::string_view line = trimmed(whole.substr(start, end - start));
        // A docstring may carry a prefix before its quotes.
        const size_t quote = line.find_first_of("\"'");
        // A docstring prefix is at most two letters from rRbBuUfF, as in r""" or Rb''', and must
        // be followed by three of the same quote.
        if (quote != std::string_view::npos && quote > 0 && quote <= 2 &&
            line.substr(0, quote).find_first_not_of("rRbBuUfF") == std::string_view::npos &&
            line.substr(quote, 3) == std::string_view(line.substr(quote, 1) == "\"" ? "\"\"\"" : "'''"))
            line.remove_prefix(quote);
        for (bool more = true; more;) {
            more = false;
            for (std::string_view mark : kOpen) {
                if (line.starts_with(mark)) {
                    line = trimmed(line.substr(mark.size()));
                    more = true;
                    break;
                }
            }
        }
        for (bool more = true; more;) {
            more = false;
            for (std::string_view mark : kClose) {
                if (line.ends_with(mark)) {
                    line = trimmed(line.substr(0, line.size() - mark.size()));
                    more = true;
                    break;
                }
            }
        }
        if (!line.empty())
            return captionFrom(line);
        start = end + 1;
    }
    // When every line holds only marks, the first line of the trimmed text is used with its marks
    // left in place.
    return captionFrom(whole.substr(0, whole.find('\n')));
}

std::string dedent(std::string_view text, size_t column)
{
    // A single line only loses its trailing blanks; indentation is removed from later lines only.
    if (text.find('\n') == std::string_view::npos) {
        while (!text.empty() && isBlank(text.back()))
            text.remove_suffix(1);
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    bool first = true;
    while (i <= text.size()) {
        size_t e = text.find('\n', i);
        if (e == std::string_view::npos)
            e = text.size();
        std::string_view line = text.substr(i, e - i);
        if (!first) {
            size_t k = 0;
            // Only blanks are removed, and at most `column` of them: with column 4, "  x" becomes
            // "x" and "      x" becomes "  x".
            while (k < line.size() && k < column && isBlank(line[k]))
                ++k;
            line.remove_prefix(k);
            out += '\n';
        }
        // Trailing blanks carry nothing and would only differ between two imports.
        while (!line.empty() && isBlank(line.back()))
            line.remove_suffix(1);
        out += line;
        first = false;
        // The loop also runs with i equal to the size, so a text that ends in LF keeps that break
        // before an empty last line.
        if (e == text.size())
            break;
        i = e + 1;
    }
    return out;
}

bool isEndMarker(std::string_view c)
{
    c = trimmed(c);
    if (c.substr(0, 7) != "end of " || c.empty() || c.back() != ']')
        return false;
    c.remove_prefix(7);
    // The match is case-sensitive, and the kind must follow "end of " directly, so "end of FOR
    // [i]" matches and "end of for [i]" does not.
    for (std::string_view kind : {"IF [", "FOR [", "WHILE [", "switch [", "CASE ITEM [", "TRY [", "CASE ["}) {
        if (c.substr(0, kind.size()) == kind)
            return true;
    }
    return false;
}

} // namespace ostrel::import
