#include "import/PythonReader.h"

#include "import/ImportTree.h"
#include "import/StatementReader.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

namespace ostrel::import {

namespace {

// Words that open a compound statement; `match` is one only when its line ends with the colon.
bool isCompoundWord(std::string_view w)
{
    return oneOf(w, {"if", "elif", "else", "for", "while", "try", "except", "finally", "with", "def", "class",
                     "async"});
}

// The letters that may stand before a string's quote: r"", b'', f"""...""", Rb'' and the like.
bool isStringPrefix(std::string_view w)
{
    if (w.empty() || w.size() > 2)
        return false;
    for (char c : w) {
        if (std::string_view("rRbBuUfFtT").find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

bool isFormatPrefix(std::string_view w)
{
    return w.find_first_of("fFtT") != std::string_view::npos;
}

// True when the text's bracket at `open` is closed by its last character (quotes skipped).
bool closesAtEnd(std::string_view t, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '\'' || c == '"') {
            for (++i; i < t.size() && t[i] != c; ++i) {
                if (t[i] == '\\')
                    ++i;
            }
            continue;
        }
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if ((c == ')' || c == ']' || c == '}') && --depth == 0)
            return i + 1 == t.size();
    }
    return false;
}

class Reader : public StatementReader
{
public:
    explicit Reader(std::string_view text) : StatementReader(text) { blocks.push_back({0, npos, 0}); }

    bool read(pugi::xml_node root)
    {
        // The interpreter line and the encoding declaration are the first lines of the Root's
        // Source, which the generator writes back on top of the file.
        const std::string directives = readDirectives();
        const bool named = readOwnHead(root);
        if (!directives.empty()) {
            const std::string_view rest = attrTextOrEmpty(root, "Source");
            setAttr(root, "Source", rest.empty() ? directives : directives + "\n" + std::string(rest));
        }
        // Code pasted from inside a block keeps its indentation: its first line sets the margin.
        if (const size_t first = nextCode(p); first < s.size())
            blocks.front().indent = indentOf(first);
        parseList(root, Level::Top, npos, {}, root);
        return named;
    }

private:
    // An open block: the indentation of its statements, or, for statements on the line of their
    // header ("if x: y = 1"), where that line ends.
    struct Block
    {
        size_t indent;
        size_t inlineEnd;
        int statements;
    };
    std::vector<Block> blocks;
    // The loops, matches and functions around the statement being read, innermost last: the
    // generator writes a BREAK whose nearest one is a match as a "# break" line.
    std::vector<int> enclosing;
    int fstringDepth = 0;

    // One logical line: where its code ends (before a trailing comment or the line break), the
    // colon that ends a compound statement's header, and whether a ';' joins statements on it.
    struct Logical
    {
        size_t end;
        size_t colon;
        bool semicolon;
    };

    // --- Lines, indentation, strings.

    // The width of the blanks that start q's line: a tab moves to the next multiple of eight.
    size_t indentOf(size_t q) const
    {
        size_t w = 0;
        for (size_t i = lineStart(q); i < s.size() && isBlank(s[i]); ++i) {
            if (s[i] == '\t')
                w = (w / 8 + 1) * 8;
            else if (s[i] == '\f')
                w = 0;
            else
                ++w;
        }
        return w;
    }

    // The first character of the next line of code from q (comment lines skipped), or the end.
    size_t nextCode(size_t q) const
    {
        for (;;) {
            q = skipSpace(q);
            if (q < s.size() && s[q] == '#') {
                q = lineEnd(q);
                continue;
            }
            return q;
        }
    }

    size_t skipString(size_t q, bool format)
    {
        const char quote = s[q];
        const bool triple = at(q + 1, quote) && at(q + 2, quote);
        size_t i = q + (triple ? 3 : 1);
        while (i < s.size()) {
            const char c = s[i];
            if (c == '\\') {
                i += 2;
                continue;
            }
            if (c == quote && (!triple || (at(i + 1, quote) && at(i + 2, quote))))
                return i + (triple ? 3 : 1);
            if (c == '\n' && !triple)
                break;
            if (format && c == '{') {
                if (at(i + 1, '{')) {
                    i += 2;
                    continue;
                }
                i = skipReplacement(i + 1);
                continue;
            }
            ++i;
        }
        fail(q, "unterminated string");
    }

    // A replacement field of an f-string, from after its '{' to after its '}': code, in which
    // strings (even in the same quotes) and nested fields may stand.
    size_t skipReplacement(size_t q)
    {
        if (++fstringDepth > 200)
            fail(q, "strings nest too deeply");
        int depth = 0;
        size_t i = q;
        while (i < s.size()) {
            const char c = s[i];
            if (c == '\'' || c == '"') {
                i = skipString(i, false);
                continue;
            }
            if (isIdentChar(c)) {
                const std::string_view w = wordFrom(i);
                i += w.size();
                if (isStringPrefix(w) && (at(i, '\'') || at(i, '"')))
                    i = skipString(i, isFormatPrefix(w));
                continue;
            }
            if (c == ':' && depth == 0) {
                // The format spec is text up to the field's '}', with nested fields in it.
                for (++i; i < s.size() && s[i] != '}' && s[i] != '\n'; ++i) {
                    if (s[i] == '{')
                        i = skipReplacement(i + 1) - 1;
                }
                if (!at(i, '}'))
                    break;
                --fstringDepth;
                return i + 1;
            }
            if (c == '(' || c == '[' || c == '{') {
                ++depth;
            } else if (c == ')' || c == ']' || c == '}') {
                if (depth == 0) {
                    if (c != '}')
                        fail(i, std::string("'") + c + "' without its opening bracket");
                    --fstringDepth;
                    return i + 1;
                }
                --depth;
            }
            ++i;
        }
        fail(q - 1, "this '{' of a formatted string is never closed");
    }

    Logical logical(size_t q)
    {
        std::vector<size_t> open;
        Logical l{q, npos, false};
        int lambdas = 0;
        size_t i = q;
        while (i < s.size()) {
            const char c = s[i];
            if (c == '\n') {
                if (open.empty())
                    break;
                ++i;
                continue;
            }
            if (isBlank(c)) {
                ++i;
                continue;
            }
            if (c == '\\' && at(i + 1, '\n')) {
                i += 2;
                continue;
            }
            if (c == '#') {
                if (open.empty())
                    break;
                i = lineEnd(i);
                continue;
            }
            if (c == '\'' || c == '"') {
                i = l.end = skipString(i, false);
                continue;
            }
            if (isIdentChar(c)) {
                const std::string_view w = wordFrom(i);
                i += w.size();
                if (isStringPrefix(w) && (at(i, '\'') || at(i, '"')))
                    i = skipString(i, isFormatPrefix(w));
                else if (w == "lambda" && open.empty())
                    ++lambdas;
                l.end = i;
                continue;
            }
            if (c == '(' || c == '[' || c == '{') {
                open.push_back(i);
            } else if (c == ')' || c == ']' || c == '}') {
                const char want = c == ')' ? '(' : c == ']' ? '[' : '{';
                if (open.empty() || s[open.back()] != want)
                    fail(i, std::string("'") + c + "' without its opening bracket");
                open.pop_back();
            } else if (c == ':' && open.empty()) {
                if (at(i + 1, '=')) {
                    i += 2;
                    l.end = i;
                    continue;
                }
                if (lambdas > 0)
                    --lambdas;
                else if (l.colon == npos)
                    l.colon = i;
            } else if (c == ';' && open.empty()) {
                l.semicolon = true;
            }
            l.end = ++i;
        }
        if (!open.empty())
            fail(open.back(), std::string("this '") + s[open.back()] + "' is never closed");
        return l;
    }

    // The colon that ends the header of the statement at `start`, whose keyword ends at `from`.
    size_t headerColon(size_t start, size_t from, std::string_view keyword)
    {
        const Logical l = logical(from);
        if (l.colon == npos)
            fail(start, "expected ':' at the end of the '" + std::string(keyword) + "' line");
        return l.colon;
    }

    // The header's text between its keyword and its colon, without the statement's indentation.
    std::string partText(size_t b, size_t e, size_t statementStart) const
    {
        return dedent(trimmed(s.substr(b, e - b)), columnOf(statementStart));
    }

    void expectNothingBefore(size_t from, size_t colon, size_t start, std::string_view keyword)
    {
        if (!trimmed(s.substr(from, colon - from)).empty())
            fail(start, "expected ':' right after '" + std::string(keyword) + "'");
    }

    bool isMatchHead(size_t q)
    {
        const size_t after = q + 5;
        if (!(at(after, ' ') || at(after, '\t') || at(after, '(') || at(after, '[') || at(after, '{') ||
              at(after, '-') || at(after, '\'') || at(after, '"')))
            return false;
        const Logical l = logical(q);
        if (l.colon == npos || trimmed(s.substr(after, l.colon - after)).empty())
            return false;
        const size_t k = skipBlanks(l.colon + 1);
        return k >= s.size() || s[k] == '\n' || s[k] == '#';
    }

    bool isBreakMarker(size_t q) const
    {
        if (enclosing.empty() || enclosing.back() != ModeSwitch || !isLineStart(q))
            return false;
        if (trimmed(s.substr(q, lineEnd(q) - q)) != "# break")
            return false;
        // With captions on, a BREAK's own caption line "# break" stands right above the trace. A
        // trace ends its case, so a `break` right below is the statement that line is the caption
        // of (a break of the loop around the match).
        const size_t next = lineEnd(q) + 1;
        if (next >= s.size())
            return true;
        const std::string_view below = trimmed(s.substr(next, lineEnd(next) - next));
        return below != "# break" && below != "break";
    }

    // --- What the shared walk asks.

    bool commentAt(size_t q) const override { return q < s.size() && s[q] == '#' && !isBreakMarker(q); }
    size_t commentEnd(size_t q) override { return lineEnd(q); }
    bool isLineComment(size_t q) const override
    {
        (void)q;
        return true;
    }
    std::string_view lineCommentText(std::string_view comment) const override
    {
        comment.remove_prefix(1);
        if (!comment.empty() && comment.front() == ' ')
            comment.remove_prefix(1);
        return comment;
    }
    // Python has no doc comments: "#!" and "#/" lines are comments like any other.
    bool isDocLine(std::string_view text) const override
    {
        (void)text;
        return false;
    }
    bool isDocString(size_t q) const override
    {
        size_t k = q;
        while (k < s.size() && k - q < 2 && std::string_view("rRbBuUfF").find(s[k]) != std::string_view::npos)
            ++k;
        return s.substr(k, 3) == "\"\"\"" || s.substr(k, 3) == "'''";
    }
    std::string unclosedMessage() const override { return "the block is never closed"; }

    std::vector<std::pair<size_t, size_t>> multiLineLiterals(size_t b, size_t e) const override
    {
        std::vector<std::pair<size_t, size_t>> out;
        Reader& self = const_cast<Reader&>(*this); // the string scan only reads
        for (size_t i = b; i < e && i < s.size();) {
            const char c = s[i];
            if (c == '#') {
                i = lineEnd(i);
            } else if (c == '\'' || c == '"') {
                const size_t end = self.skipString(i, false);
                if (s.substr(i, end - i).find('\n') != std::string_view::npos)
                    out.push_back({i, end});
                i = end;
            } else if (isIdentChar(c)) {
                const std::string_view w = wordFrom(i);
                const size_t q = i + w.size();
                if (isStringPrefix(w) && (at(q, '\'') || at(q, '"'))) {
                    const size_t end = self.skipString(q, isFormatPrefix(w));
                    if (s.substr(q, end - q).find('\n') != std::string_view::npos)
                        out.push_back({q, end});
                    i = end;
                } else {
                    i = q;
                }
            } else {
                ++i;
            }
        }
        return out;
    }

    bool listEndsHere(Level level) override
    {
        (void)level;
        const Block& b = blocks.back();
        if (b.inlineEnd != npos)
            return p >= b.inlineEnd;
        if (!isLineStart(p))
            return false;
        const size_t col = indentOf(p);
        if (col >= b.indent)
            return false;
        if (commentAt(p)) {
            // A comment line less indented than the block ends it only when the code after it
            // does too: comments may stand at any indentation.
            const size_t k = nextCode(p);
            return k >= s.size() || indentOf(k) < b.indent;
        }
        for (const Block& o : blocks) {
            if (o.inlineEnd == npos && o.indent == col)
                return true;
        }
        fail(p, "unindent does not match any outer indentation level");
    }

    Item statement(pugi::xml_node parent, Level level, const Lead& lead, int& wrappers) override
    {
        (void)level;
        (void)wrappers;
        const bool inlineBody = blocks.back().inlineEnd != npos;
        if (!inlineBody && isLineStart(p) && indentOf(p) != blocks.back().indent)
            fail(p, "unexpected indent");
        const size_t start = p;
        if (s[p] == '#') {
            // The generator's trace of a BREAK that ends a case.
            pugi::xml_node n = addNode(parent, "BREAK", ModeBreak, "break", "break");
            applyLead(n, lead);
            p = lineEnd(p);
            return nodeItem(n);
        }
        const std::string_view w = wordFrom(p);
        const size_t after = skipBlanks(p + w.size());
        const std::string_view w2 = w == "async" ? wordFrom(after) : std::string_view();
        const bool compound = s[p] == '@' || (isCompoundWord(w) && !oneOf(w, {"elif", "else"})) ||
                              (w == "match" && isMatchHead(p));
        if (inlineBody && compound)
            fail(p, "a compound statement cannot follow ':' on the same line");
        if (w == "pass" && droppedPass(p)) {
            p += 4;
            if (!lead.has)
                return nodeItem({});
            // Caption lines above the generator's "pass": a CODE whose Source is empty.
            pugi::xml_node n = addNode(parent, "CODE", ModeCode, "", "");
            applyLead(n, lead);
            return nodeItem(n);
        }
        ++blocks.back().statements;
        if (s[p] == '@' || w == "def" || w == "class" || (w == "async" && w2 == "def"))
            return nodeItem(parseFunction(parent, lead));
        if (w == "if")
            return nodeItem(parseIf(parent, lead, 2));
        if (w == "elif" || w == "else")
            fail(p, "'" + std::string(w) + "' without its 'if'");
        if (w == "except" || w == "finally")
            fail(p, "'" + std::string(w) + "' without its 'try'");
        if (w == "for" || (w == "async" && w2 == "for"))
            return nodeItem(parseLoop(parent, lead, ModeFor, w == "async" ? after + 3 : p + 3, w == "async"));
        if (w == "while")
            return nodeItem(parseLoop(parent, lead, ModeWhile, p + 5, false));
        if (w == "try") {
            const size_t start = p;
            if (const pugi::xml_node t = parseTry(parent, lead))
                return nodeItem(t);
            return simpleTo(start, p); // kept as written
        }
        if (w == "with" || (w == "async" && w2 == "with"))
            return nodeItem(parseWith(parent, lead, w == "async" ? after + 4 : p + 4));
        if (w == "match" && isMatchHead(p))
            return nodeItem(parseMatch(parent, lead));
        const Logical l = logical(start);
        // A "break" inside a match case leaves the loop around the match, which no BREAK of a
        // case means (a case simply ends): it stays text and keeps its meaning.
        const bool loopBreakInCase = w == "break" && !enclosing.empty() && enclosing.back() == ModeSwitch;
        if (oneOf(w, {"break", "continue", "return"}) && !l.semicolon && !loopBreakInCase &&
            (w == "return" || l.end == start + w.size())) {
            const int mode = w == "break" ? ModeBreak : w == "continue" ? ModeContinue : ModeReturn;
            const char* tag = w == "break" ? "BREAK" : w == "continue" ? "CONTINUE" : "RETURN";
            const std::string src = textFrom(start, l.end);
            pugi::xml_node n = addNode(parent, tag, mode, captionFrom(src), src);
            applyLead(n, lead);
            p = l.end;
            return nodeItem(n);
        }
        return simpleTo(start, l.end);
    }

    // "pass" is the generator's filler when it is its block's only statement.
    bool droppedPass(size_t q)
    {
        if (blocks.size() < 2 || blocks.back().statements > 0)
            return false;
        const Logical l = logical(q);
        if (l.end != q + 4)
            return false;
        if (blocks.back().inlineEnd != npos)
            return true;
        const size_t k = nextCode(l.end);
        return k >= s.size() || indentOf(k) < blocks.back().indent;
    }

    // --- Blocks and clauses.

    // The body after a header's colon (p is right after it): the rest of the line, or the lines
    // indented below the header. A comment on the header's line goes to `owner`.
    void parseBlock(pugi::xml_node part, Markers markers, pugi::xml_node owner, size_t headerStart,
                    std::string_view keyword)
    {
        enter();
        size_t q = skipBlanks(p);
        if (q < s.size() && s[q] == '#') {
            const size_t e = lineEnd(q);
            appendComment(owner, s.substr(q, e - q));
            q = e;
        }
        if (q >= s.size() || s[q] == '\n') {
            const size_t k = nextCode(q);
            if (k >= s.size() || indentOf(k) <= blocks.back().indent)
                fail(headerStart, "expected an indented block after '" + std::string(keyword) + "'");
            blocks.push_back({indentOf(k), npos, 0});
        } else {
            blocks.push_back({0, lineEnd(logical(q).end), 0});
        }
        p = q;
        parseList(part, Level::Body, npos, markers, owner);
        blocks.pop_back();
        leave();
    }

    // The clause (one of `words`) that goes on the statement whose header stands at `col`: after
    // comment lines, at the same indentation. Its offset, or npos; p does not move.
    size_t clauseAt(size_t col, std::initializer_list<std::string_view> words,
                    std::vector<std::string_view>& comments) const
    {
        size_t q = p;
        std::vector<std::string_view> found;
        for (;;) {
            q = skipSpace(q);
            if (q < s.size() && commentAt(q)) {
                const size_t e = lineEnd(q);
                found.push_back(s.substr(q, e - q));
                q = e;
                continue;
            }
            break;
        }
        if (q >= s.size() || !isLineStart(q) || indentOf(q) != col || !oneOf(wordFrom(q), words))
            return npos;
        comments = std::move(found);
        return q;
    }

    // An `else:` of a loop or of a try, kept as text: a CODE right after `node`, which the
    // generator writes back where it stood. The comment lines above it are its caption.
    pugi::xml_node elseText(pugi::xml_node parent, pugi::xml_node node, size_t col, size_t q,
                            const std::vector<std::string_view>& comments)
    {
        const size_t colon = headerColon(q, q + 4, "else");
        expectNothingBefore(q + 4, colon, q, "else");
        const Logical head = logical(colon + 1);
        size_t end = lineEnd(head.end);
        const bool inlineBody = trimmed(s.substr(colon + 1, head.end - colon - 1)).size() > 0;
        bool body = inlineBody;
        for (size_t i = end; !inlineBody;) {
            const size_t k = skipSpace(i);
            if (k >= s.size() || indentOf(k) <= col)
                break;
            end = s[k] == '#' ? lineEnd(k) : lineEnd(logical(k).end);
            body = body || s[k] != '#';
            i = end;
        }
        if (!body)
            fail(q, "expected an indented block after 'else'");
        const std::string src = textFrom(q, end);
        pugi::xml_node n = addNode(parent, "CODE", ModeCode, captionFrom(firstLine(src)), src);
        parent.insert_move_after(n, node);
        for (size_t i = 0; i < comments.size(); ++i) {
            const std::string_view t = lineCommentText(comments[i]);
            if (i == 0)
                setCaption(n, trimmed(t));
            else
                appendComment(n, t);
        }
        p = end;
        return n;
    }

    // --- Statements.

    pugi::xml_node parseIf(pugi::xml_node parent, const Lead& lead, size_t keyword)
    {
        enter();
        const size_t start = p;
        const size_t col = blocks.back().indent;
        const size_t colon = headerColon(start, start + keyword, "if");
        const std::string cond = partText(start + keyword, colon, start);
        if (cond.empty())
            fail(start, "expected a condition after 'if'");
        IfParts ip = addIf(parent, captionFrom(cond), cond);
        applyLead(ip.node, lead);
        p = colon + 1;
        parseBlock(ip.yes, {"YES", {}}, ip.node, start, keyword == 2 ? "if" : "elif");
        std::vector<std::string_view> comments;
        const size_t q = clauseAt(col, {"elif", "else"}, comments);
        if (q != npos) {
            addComments(ip.node, comments);
            p = q;
            if (wordFrom(q) == "elif") {
                parseIf(ip.no, {}, 4);
            } else {
                const size_t c = headerColon(q, q + 4, "else");
                expectNothingBefore(q + 4, c, q, "else");
                p = c + 1;
                parseBlock(ip.no, {"NO", {}}, ip.node, q, "else");
            }
        }
        leave();
        return ip.node;
    }

    pugi::xml_node parseLoop(pugi::xml_node parent, const Lead& lead, int mode, size_t from, bool async)
    {
        const size_t start = p;
        const size_t col = blocks.back().indent;
        const char* keyword = mode == ModeFor ? "for" : "while";
        const size_t colon = headerColon(start, from, keyword);
        const std::string src = partText(from, colon, start);
        if (src.empty())
            fail(start, std::string("expected the loop's head after '") + keyword + "'");
        pugi::xml_node body;
        pugi::xml_node loop = addLoop(parent, mode, captionFrom(src), src, body);
        applyLead(loop, lead);
        if (async)
            appendComment(loop, "async for");
        p = colon + 1;
        enclosing.push_back(mode);
        parseBlock(body, {}, loop, start, keyword);
        enclosing.pop_back();
        if (mode == ModeWhile)
            asRepeat(loop, lead);
        std::vector<std::string_view> comments;
        if (const size_t q = clauseAt(col, {"else"}, comments); q != npos)
            elseText(parent, loop, col, q, comments);
        return loop;
    }

    // The generator's REPEAT: "while True:" whose body ends with "if not (C):" and "break".
    static void asRepeat(pugi::xml_node loop, const Lead& lead)
    {
        if (attrTextOrEmpty(loop, "Source") != "True")
            return;
        pugi::xml_node body = loop.first_child();
        const pugi::xml_node test = body.last_child();
        if (!test || modeOf(test) != ModeIf || !attrTextOrEmpty(test, "Comment").empty())
            return;
        const std::string_view cond = attrTextOrEmpty(test, "Source");
        if (cond.substr(0, 5) != "not (" || !closesAtEnd(cond, 4) ||
            attrTextOrEmpty(test, "Caption") != captionFrom(cond))
            return;
        const pugi::xml_node yes = test.first_child();
        const pugi::xml_node no = yes.next_sibling();
        const pugi::xml_node jump = yes.first_child();
        if (!jump || jump.next_sibling() || modeOf(jump) != ModeBreak || no.first_child() ||
            attrTextOrEmpty(jump, "Caption") != "break" || !attrTextOrEmpty(jump, "Comment").empty() ||
            attrTextOrEmpty(yes, "Caption") != "YES" || attrTextOrEmpty(no, "Caption") != "NO" ||
            !attrTextOrEmpty(yes, "Comment").empty() || !attrTextOrEmpty(no, "Comment").empty())
            return;
        const std::string inner(trimmed(cond.substr(5, cond.size() - 6)));
        checkAllocated(loop.set_name("REPEAT"));
        setAttrInt(loop, "Mode", ModeRepeat);
        setAttr(loop, "Source", inner);
        if (!lead.has)
            setCaption(loop, captionFrom(inner));
        body.remove_child(test);
    }

    pugi::xml_node parseWith(pugi::xml_node parent, const Lead& lead, size_t from)
    {
        const size_t start = p;
        const size_t colon = headerColon(start, from, "with");
        const std::string header = partText(start, colon, start);
        pugi::xml_node set = addNode(parent, "SET", ModeSet, captionFrom(header), header);
        applyLead(set, lead);
        p = colon + 1;
        parseBlock(set, {}, set, start, "with");
        return set;
    }

    std::string functionCaption(size_t head, size_t colon) const
    {
        const std::string_view w = wordFrom(head);
        if (w == "class")
            return captionFrom(s.substr(head, colon - head));
        size_t name = skipBlanks(head + w.size());
        if (w == "async")
            name = skipBlanks(name + 3);
        size_t close = colon;
        const size_t open = s.find('(', name);
        if (open < colon) {
            const std::string_view rest = s.substr(open, colon - open);
            for (size_t e = rest.size(); e > 0; --e) {
                if (rest[e - 1] == ')' && closesAtEnd(rest.substr(0, e), 0)) {
                    close = open + e;
                    break;
                }
            }
        }
        return captionFrom(s.substr(name, close - name));
    }

    pugi::xml_node parseFunction(pugi::xml_node parent, const Lead& lead)
    {
        const size_t start = p;
        const size_t col = blocks.back().indent;
        size_t q = p;
        while (q < s.size() && s[q] == '@') {
            q = nextCode(lineEnd(logical(q).end));
            if (q >= s.size() || indentOf(q) != col)
                fail(start, "a decorator without its function or class");
        }
        const std::string_view w = wordFrom(q);
        const std::string_view kw = w == "async" ? wordFrom(skipBlanks(q + 5)) : w;
        if (kw != "def" && kw != "class")
            fail(start, "a decorator without its function or class");
        const size_t colon = headerColon(q, q + w.size(), kw);
        pugi::xml_node fn = addNode(parent, "FUNCTION", ModeFunction, functionCaption(q, colon),
                                    partText(start, colon + 1, start));
        applyLead(fn, lead);
        p = colon + 1;
        enclosing.push_back(ModeFunction);
        parseBlock(fn, {}, fn, start, kw);
        enclosing.pop_back();
        return fn;
    }

    pugi::xml_node parseMatch(pugi::xml_node parent, const Lead& lead)
    {
        enter();
        const size_t start = p;
        const size_t col = blocks.back().indent;
        const size_t colon = headerColon(start, start + 5, "match");
        const std::string subject = partText(start + 5, colon, start);
        pugi::xml_node sw = addNode(parent, "CASE", ModeSwitch, captionFrom(subject), subject);
        applyLead(sw, lead);
        size_t q = skipBlanks(colon + 1);
        if (q < s.size() && s[q] == '#') {
            const size_t e = lineEnd(q);
            appendComment(sw, s.substr(q, e - q));
            q = e;
        }
        const size_t k = nextCode(q);
        if (k >= s.size() || indentOf(k) <= col)
            fail(start, "expected an indented block after 'match'");
        const size_t caseCol = indentOf(k);
        blocks.push_back({caseCol, npos, 0});
        enclosing.push_back(ModeSwitch);
        pugi::xml_node def;
        p = q;
        for (;;) {
            std::vector<std::pair<size_t, size_t>> pending;
            p = skipSpace(p);
            while (p < s.size() && s[p] == '#') {
                if (indentOf(p) < caseCol) {
                    const size_t next = nextCode(p);
                    if (next >= s.size() || indentOf(next) < caseCol)
                        break;
                }
                pending.push_back({p, lineEnd(p)});
                p = skipSpace(lineEnd(p));
            }
            if (p >= s.size() || indentOf(p) < caseCol) {
                if (!pending.empty()) {
                    for (const auto& [b, e] : pending)
                        appendComment(def ? def : sw, s.substr(b, e - b));
                }
                if (p < s.size() && s[p] != '#')
                    listEndsHere(Level::Body); // checks that the unindent lands on an open level
                break;
            }
            if (indentOf(p) > caseCol)
                fail(p, "unexpected indent");
            if (wordFrom(p) != "case")
                fail(p, "expected 'case' in the body of 'match'");
            const size_t cs = p;
            const size_t c = headerColon(cs, cs + 4, "case");
            const std::string pattern = partText(cs + 4, c, cs);
            if (pattern.empty())
                fail(cs, "expected a pattern after 'case'");
            const bool isDefault = pattern == "_" && !def;
            pugi::xml_node target = isDefault
                                        ? (def = addNode(sw, "CASE", ModeCaseDefault, "default", "default"))
                                        : addNode(sw, "CODE", ModeCaseItem, captionFrom(pattern), pattern);
            Lead caseLead;
            for (size_t i = 0; i < pending.size(); ++i) {
                const std::string_view t =
                    lineCommentText(s.substr(pending[i].first, pending[i].second - pending[i].first));
                if (i == 0) {
                    caseLead.has = true;
                    caseLead.caption = std::string(trimmed(t));
                } else {
                    caseLead.comment += (i > 1 ? "\n" : "") + std::string(t);
                }
            }
            applyLead(target, caseLead);
            p = c + 1;
            parseBlock(target, isDefault ? Markers{"default", {}} : Markers{}, target, cs, "case");
        }
        enclosing.pop_back();
        blocks.pop_back();
        if (!def)
            addNode(sw, "CASE", ModeCaseDefault, "default", "default");
        else if (def != sw.last_child())
            sw.append_move(def);
        leave();
        return sw;
    }

    // True when control can leave a block at its end (it does not end with return, raise,
    // break or continue).
    static bool endsNormally(pugi::xml_node part) { return runsOffEnd(part, {"raise", "return"}); }

    pugi::xml_node parseTry(pugi::xml_node parent, const Lead& lead)
    {
        const size_t start = p;
        const size_t col = blocks.back().indent;
        const size_t colon = headerColon(start, start + 3, "try");
        expectNothingBefore(start + 3, colon, start, "try");
        pugi::xml_node top = addNode(parent, "TRY", ModeTry, "Try", "");
        pugi::xml_node body = addNode(top, "EXCEPT", ModeCircleSet, "", "");
        p = colon + 1;
        parseBlock(body, {}, top, start, "try");
        int handlers = 0;
        bool final = false;
        pugi::xml_node elseNode;
        std::vector<pugi::xml_node> handlerParts;
        for (;;) {
            std::vector<std::string_view> comments;
            const size_t q = clauseAt(col, {"except", "else", "finally"}, comments);
            if (q == npos)
                break;
            const std::string_view w = wordFrom(q);
            if (w == "else") {
                if (handlers == 0 || elseNode)
                    fail(q, "'else' of 'try' without an 'except' before it");
                elseNode = elseText(parent, top, col, q, comments);
                continue;
            }
            if (w == "except" && elseNode)
                fail(q, "'except' after the 'else' of 'try'");
            const size_t c = headerColon(q, q + w.size(), w);
            if (handlers > 0 || elseNode) {
                top = wrapInTry(parent, top);
                if (elseNode)
                    top.first_child().append_move(elseNode);
            }
            addComments(top, comments);
            p = c + 1;
            if (w == "finally") {
                expectNothingBefore(q + 7, c, q, "finally");
                pugi::xml_node part = addNode(top, "FINALLY", ModeFinally, "finally", "");
                parseBlock(part, Markers{"finally", {}}, top, q, "finally");
                final = true;
                break;
            }
            const std::string clause = partText(q + 6, c, q);
            const std::string caption = clause.empty() ? "Except" : captionFrom(clause);
            pugi::xml_node part = addNode(top, "EXCEPT", ModeCatch, caption, clause);
            parseBlock(part, Markers{"Except", caption}, top, q, "except");
            ++handlers;
            handlerParts.push_back(part);
        }
        if (handlers == 0 && !final)
            fail(start, "expected 'except' or 'finally' after the body of 'try'");
        bool handledRunsOn = false; // a handler but the last can end normally
        for (size_t i = 0; i + 1 < handlerParts.size(); ++i)
            handledRunsOn = handledRunsOn || endsNormally(handlerParts[i]);
        if (elseNode && handledRunsOn) {
            // Nested, the else would run after that handler: the statement stays text, as
            // written.
            if (elseNode.parent() == parent)
                parent.remove_child(elseNode);
            parent.remove_child(top);
            return {};
        }
        applyLead(top, lead);
        return top;
    }

    // --- Ostrel's own code.

    // The generator writes the Root's caption and comment lines first, then its Source up to an
    // empty line. Read so when the file starts with comment lines followed by simple statements.
    // A "#!" line first and an encoding declaration on line 1 or 2, read past. The text is
    // saved as UTF-8, so a declaration of another encoding is made to name UTF-8.
    std::string readDirectives()
    {
        std::string out;
        for (int line = 0; line < 2 && p < s.size(); ++line) {
            const size_t e = lineEnd(p);
            std::string l(s.substr(p, e - p));
            const size_t at = std::min(l.find("coding:"), l.find("coding="));
            const bool cookie = trimmed(l).substr(0, 1) == "#" && at != std::string::npos;
            if (!(line == 0 && l.substr(0, 2) == "#!") && !cookie)
                break;
            if (cookie) {
                size_t b = at + 7;
                while (b < l.size() && isBlank(l[b]))
                    ++b;
                size_t n = b;
                while (n < l.size() && (isIdentChar(l[n]) || l[n] == '-' || l[n] == '.'))
                    ++n;
                std::string name = l.substr(b, n - b);
                for (char& c : name)
                    c = char(std::tolower((unsigned char)c));
                if (name != "utf-8" && name != "utf8" && name.substr(0, 6) != "utf-8-" &&
                    name.substr(0, 5) != "utf8-")
                    l.replace(b, n - b, "utf-8");
            }
            out += (out.empty() ? "" : "\n") + l;
            p = std::min(e + 1, s.size());
        }
        return out;
    }

    bool readOwnHead(pugi::xml_node root)
    {
        if (p >= s.size() || s[p] != '#' || s.substr(p, 2) == "#!")
            return false;
        size_t q = p;
        std::vector<std::string_view> comments;
        while (q < s.size() && s[q] == '#') {
            const size_t e = lineEnd(q);
            comments.push_back(s.substr(q, e - q));
            q = std::min(e + 1, s.size());
        }
        // The Source runs up to an empty line and holds only simple statements at the margin.
        size_t k = q, end = q;
        bool clean = true;
        while (k < s.size() && s[k] != '\n') {
            if (isBlank(s[k])) {
                clean = trimmed(s.substr(k, lineEnd(k) - k)).empty();
                break;
            }
            const std::string_view w = wordFrom(k);
            if (s[k] == '#' || s[k] == '@' || isCompoundWord(w) || (w == "match" && isMatchHead(k))) {
                clean = false;
                break;
            }
            end = lineEnd(logical(k).end);
            k = std::min(end + 1, s.size());
        }
        if (end == q && clean)
            return false; // comment lines and an empty line: a comment of their own
        setCaption(root, trimmed(lineCommentText(comments.front())));
        if (!clean) {
            // A Root without Source: its caption and comment lines, then the first statement
            // with its own caption line.
            for (size_t i = 1; i + 1 < comments.size(); ++i)
                appendComment(root, lineCommentText(comments[i]));
            p = comments.size() > 1 ? size_t(comments.back().data() - s.data()) : q;
            return true;
        }
        for (size_t i = 1; i < comments.size(); ++i)
            appendComment(root, lineCommentText(comments[i]));
        setAttr(root, "Source", textFrom(q, end));
        p = k;
        return true;
    }
};

} // namespace

bool readPython(std::string_view text, pugi::xml_node root)
{
    Reader reader(text);
    return reader.read(root);
}

} // namespace ostrel::import
