#include "import/PascalReader.h"

#include "import/ImportTree.h"
#include "import/StatementReader.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ostrel::import {

namespace {

char lowerChar(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isRoutineWord(std::string_view w)
{
    return oneOf(w, {"procedure", "function", "constructor", "destructor", "operator"});
}

class Reader : public StatementReader
{
public:
    explicit Reader(std::string_view text) : StatementReader(text) {}

    bool read(pugi::xml_node root)
    {
        bool named = false;
        ownCode = isOwnCode();
        if (ownCode) {
            named = readRootHead(root);
            readHeadUses(root);
        }
        parseList(root, Level::Top, npos, {}, root);
        if (finished) {
            // A compiler stops at the final "end.": what follows is kept as it is, unread.
            size_t rest = skipSpace(p);
            if (rest < s.size()) {
                // The generator writes the caption of that text on a line of its own above it.
                std::string caption = captionFrom(firstLine(std::string(trimmed(s.substr(rest)))));
                const size_t e = lineEnd(rest);
                if (s.substr(rest, 2) == "//" && e < s.size()) {
                    const std::string_view after = trimmed(s.substr(e + 1));
                    if (trimmed(s.substr(rest + 2, e - rest - 2)) ==
                        captionFrom(after.substr(0, after.find('\n')))) {
                        caption = std::string(trimmed(s.substr(rest + 2, e - rest - 2)));
                        rest = skipSpace(e + 1);
                    }
                }
                if (rest < s.size())
                    addNode(root, "CODE", ModeCode, caption, std::string(trimmed(s.substr(rest))));
            }
            return named;
        }
        if (p < s.size())
            fail(p, "'" + std::string(wordFrom(p)) + "' without its opening statement");
        return named;
    }

private:
    // A head of several paragraphs, as the generator writes a program's head and its uses clause:
    // a uses clause that follows the head's first paragraph after blank lines only, and ends its
    // line, belongs to the head.
    void readHeadUses(pugi::xml_node root)
    {
        std::string head(attrTextOrEmpty(root, "Source"));
        head.erase(std::remove(head.begin(), head.end(), '\r'), head.end());
        const size_t headStart = head.empty() ? npos : s.rfind(head, p);
        if (headStart == npos ||
            !(kw(headStart, "program") || kw(headStart, "library") || kw(headStart, "unit")))
            return;
        const size_t uses = skipSpace(p);
        if (!kw(uses, "uses") || !isLineStart(uses))
            return;
        const size_t semicolon = s.find(';', uses);
        if (semicolon == npos ||
            !trimmed(s.substr(semicolon + 1, lineEnd(semicolon) - semicolon - 1)).empty())
            return;
        setAttr(root, "Source", rootSourceText(s.substr(headStart, semicolon + 1 - headStart)));
        p = std::min(lineEnd(semicolon) + 1, s.size());
        // The empty line the generator writes after the head.
        if (p < s.size() && trimmed(s.substr(p, lineEnd(p) - p)).empty())
            p = std::min(lineEnd(p) + 1, s.size());
    }

    bool interfaceSection = false;
    bool finished = false; // the final "end." has been read

    // In Ostrel's own code a function's Source may be any text: it stands on the lines right above
    // a "begin" at the start of a line. The offset of that "begin", or npos.
    size_t ownHeadBegin(size_t q) const
    {
        if (!ownCode || !isLineStart(q))
            return npos;
        for (size_t i = q; i < s.size();) {
            const size_t e = lineEnd(i);
            const std::string_view line = s.substr(i, e - i);
            if (line == "begin")
                return i > q ? i : npos;
            if (trimmed(line).empty() || trimmed(line).substr(0, 2) == "//")
                return npos;
            i = e + 1;
        }
        return npos;
    }

    // Pascal keywords are case-insensitive; words are compared in lower case. A word longer than
    // any keyword reads as empty, which no keyword equals.
    struct LowerWord
    {
        char text[16];
        size_t size;
        operator std::string_view() const { return std::string_view(text, size); }
        bool operator==(std::string_view other) const { return std::string_view(*this) == other; }
    };

    LowerWord lowerWord(size_t q) const
    {
        const std::string_view w = wordFrom(q);
        LowerWord l{{}, w.size() < sizeof(l.text) ? w.size() : 0};
        for (size_t i = 0; i < l.size; ++i)
            l.text[i] = lowerChar(w[i]);
        return l;
    }

    bool kw(size_t q, std::string_view w) const
    {
        if (q >= s.size() || !isIdentChar(s[q]) || (q > 0 && isIdentChar(s[q - 1])))
            return false;
        return lowerWord(q) == w;
    }

    bool isOwnCode() const
    {
        const bool commentFirst = s.substr(0, 2) == "//";
        for (size_t i = 0; i < s.size();) {
            size_t e = s.find('\n', i);
            if (e == npos)
                e = s.size();
            const std::string_view line = s.substr(i, e - i);
            if (trimmed(line).substr(0, 15) == "end;  //end of ")
                return true;
            if (commentFirst && line == "end;")
                return true;
            i = e + 1;
        }
        return false;
    }

    // --- Comments and strings.

    bool commentAt(size_t q) const override
    {
        return q < s.size() &&
               ((s[q] == '/' && at(q + 1, '/')) || s[q] == '{' || (s[q] == '(' && at(q + 1, '*')));
    }

    size_t commentEnd(size_t q) override
    {
        if (s[q] == '/')
            return lineEnd(q);
        const bool brace = s[q] == '{';
        const size_t e = brace ? s.find('}', q + 1) : s.find("*)", q + 2);
        if (e == npos)
            fail(q, "unterminated comment");
        return e + (brace ? 1 : 2);
    }

    bool isLineComment(size_t q) const override { return s[q] == '/'; }

    size_t skipString(size_t q) const
    {
        for (size_t i = q + 1; i < s.size(); ++i) {
            if (s[i] == '\'') {
                if (at(i + 1, '\'')) {
                    ++i;
                    continue;
                }
                return i + 1;
            }
            if (s[i] == '\n')
                break;
        }
        fail(q, "unterminated string");
    }

    // --- Statements and declarations as text.

    static bool endsList(std::string_view w)
    {
        return oneOf(w, {"end", "else", "until", "except", "finally"});
    }

    // True when the class, interface or object type at `q` has a body closed by 'end' (and is no
    // forward declaration such as "TFoo = class;" or "TFoo = class(TBase);").
    bool typeHasBody(size_t q)
    {
        size_t k = skipSpace(q);
        if (at(k, ';') || kw(k, "of"))
            return false;
        if (at(k, '(')) {
            int d = 0;
            for (; k < s.size(); ++k) {
                d += s[k] == '(';
                d -= s[k] == ')';
                if (d == 0)
                    break;
            }
            k = skipSpace(k + 1);
            if (at(k, ';'))
                return false;
        }
        return true;
    }

    // From `q` to the end of a statement (after its ';', or before the word that ends its list)
    // or, with `decl`, of a declaration, whose record and class types run to their 'end'.
    // With `condition`, a line break ends it where the next line cannot go on with it (the
    // generator writes "until" lines without a semicolon).
    size_t scan(size_t q, bool decl, bool condition = false)
    {
        std::string open; // 'b' for begin/try/case/asm, 'r' for record-like types
        int brackets = 0;
        char prev = 0;
        std::string prevWord;
        size_t i = q;
        while (i < s.size()) {
            const char c = s[i];
            if (c == '\n' && condition && open.empty() && brackets == 0 && conditionEndsAt(i, prev, prevWord))
                return i;
            if (isBlank(c) || c == '\n') {
                ++i;
                continue;
            }
            if (commentAt(i)) {
                i = commentEnd(i);
                continue;
            }
            if (c == '\'') {
                i = skipString(i);
                prev = '"';
                continue;
            }
            if (isIdentChar(c)) {
                const LowerWord w = lowerWord(i);
                const size_t length = wordFrom(i).size();
                if (open.empty() && brackets == 0 && !decl && endsList(w) && i > q)
                    return i;
                if (w == "end") {
                    if (open.empty())
                        return i;
                    open.pop_back();
                } else if (w == "begin" || w == "try" || w == "asm") {
                    open += 'b';
                } else if (w == "case") {
                    if (open.empty() || open.back() != 'r')
                        open += 'b';
                } else if (w == "record") {
                    open += 'r';
                } else if (decl && oneOf(w, {"class", "object", "interface", "dispinterface"}) &&
                           (prev == '=' || prevWord == "packed") && typeHasBody(i + length)) {
                    open += 'r';
                }
                i += length;
                prev = 'a';
                prevWord = std::string_view(w);
                continue;
            }
            if (c == '(' || c == '[') {
                ++brackets;
            } else if (c == ')' || c == ']') {
                if (brackets == 0)
                    fail(i, std::string("unbalanced brackets: '") + c + "' without its opening bracket");
                --brackets;
            } else if (c == ';' && brackets == 0 && open.empty()) {
                return i + 1;
            }
            prev = c;
            prevWord.clear();
            ++i;
        }
        if (!open.empty())
            fail(q, "unbalanced begin/end: a block here is never closed by 'end'");
        if (brackets != 0)
            fail(q, "unbalanced brackets in this statement");
        return s.size();
    }

    bool conditionEndsAt(size_t i, char prev, const std::string& prevWord) const
    {
        if (std::string_view("=<>+-*/(,[").find(prev) != std::string_view::npos && prev != 0)
            return false;
        if (oneOf(prevWord, {"and", "or", "xor", "not", "div", "mod", "in", "is", "as", "shl", "shr"}))
            return false;
        const size_t k = skipSpace(i);
        if (k >= s.size() || commentAt(k))
            return true;
        if (std::string_view("=<>+-*/)],").find(s[k]) != std::string_view::npos)
            return false;
        return !(isIdentChar(s[k]) && oneOf(lowerWord(k), {"and", "or", "xor", "div", "mod", "in", "is", "as",
                                                           "shl", "shr", "then", "do", "of"}));
    }

    // The offset of `word` at depth 0 from `q`, before the statement ends.
    size_t findWord(size_t q, std::string_view word, const char* message)
    {
        int brackets = 0;
        size_t i = q;
        while (i < s.size()) {
            const char c = s[i];
            if (isBlank(c) || c == '\n') {
                ++i;
                continue;
            }
            if (commentAt(i)) {
                i = commentEnd(i);
                continue;
            }
            if (c == '\'') {
                i = skipString(i);
                continue;
            }
            if (isIdentChar(c)) {
                const LowerWord w = lowerWord(i);
                if (brackets == 0 && w == word)
                    return i;
                if (brackets == 0 && (endsList(w) || w == "begin"))
                    break;
                i += wordFrom(i).size();
                continue;
            }
            if (c == '(' || c == '[')
                ++brackets;
            else if (c == ')' || c == ']')
                --brackets;
            else if (c == ';' && brackets == 0 && !ownCode) // own heads may be any text
                break;
            ++i;
        }
        fail(skipSpace(q), message);
    }

    void consumeSemicolon()
    {
        const size_t k = skipBlanks(p);
        if (at(k, ';'))
            p = k + 1;
    }

    void expectEnd(size_t openAt, const char* what)
    {
        if (!kw(p, "end"))
            fail(p < s.size() ? p : openAt,
                 std::string("unbalanced begin/end: '") + what + "' is not closed by 'end' here");
        p += 3;
    }

    // --- What the shared list walk asks of this language.

    // Every list ends at 'end' and its kin; at file level "end." is the unit's last word, as text.
    bool listEndsHere(Level level) override
    {
        if (level == Level::Top && finished)
            return true;
        return isIdentChar(s[p]) && endsList(lowerWord(p)) && !(level == Level::Top && unitEnd(p));
    }
    std::string unclosedMessage() const override
    {
        return "unbalanced begin/end: this block is never closed";
    }

    // The main block has no head: the generator writes its caption line, an empty line for its
    // empty Source, and "begin".
    bool leadSpansBlankLine(Level level, int newlines) const override
    {
        return level == Level::Top && newlines == 2 && kw(p, "begin");
    }

    bool unitEnd(size_t q) const { return kw(q, "end") && at(skipBlanks(q + 3), '.'); }

    Item statement(pugi::xml_node parent, Level level, const Lead& lead, int&) override
    {
        const size_t start = p;
        if (s[p] == ';') {
            ++p;
            return noItem();
        }
        if (s[p] == '\'')
            return simpleTo(start, scan(start, level == Level::Top));
        if (!isIdentChar(s[p]))
            return simpleTo(start, scan(start, level == Level::Top));
        const LowerWord w = lowerWord(p);
        if (w == "begin")
            return nodeItem(parseBlock(parent, lead, level == Level::Top));
        if (w == "if")
            return nodeItem(parseIf(parent, lead));
        if (w == "for" || w == "while")
            return nodeItem(parseLoop(parent, lead, w == "for" ? ModeFor : ModeWhile));
        if (w == "repeat")
            return nodeItem(parseRepeat(parent, lead));
        if (w == "case")
            return nodeItem(parseCase(parent, lead));
        if (w == "try")
            return nodeItem(parseTry(parent, lead));
        if (w == "with")
            return nodeItem(parseHeaderBlock(parent, lead));
        if (w == "on" && level != Level::Top) {
            // An exception handler whose statement is plain code stays text as a whole, so that
            // the generated code still reads "on ... do"; one with control flow is a SET.
            pugi::xml_node set = parseHeaderBlock(parent, lead);
            for (pugi::xml_node c = set.first_child(); c; c = c.next_sibling()) {
                if (modeOf(c) != ModeCode)
                    return nodeItem(set);
            }
            parent.remove_child(set);
            return simpleTo(start, p);
        }
        // "return;" is what the editor gives a new EXIT, in every language.
        if (w == "exit" || w == "break" || w == "continue" || w == "return") {
            const size_t e = scan(start, false);
            const std::string src = textFrom(start, e);
            const bool exit = w == "exit" || w == "return";
            const int mode = exit ? ModeReturn : w == "break" ? ModeBreak : ModeContinue;
            const char* tag = exit ? "RETURN" : w == "break" ? "BREAK" : "CONTINUE";
            pugi::xml_node n = addNode(parent, tag, mode, captionFrom(src), src);
            applyLead(n, lead);
            p = e;
            return nodeItem(n);
        }
        if (level == Level::Top && !isRoutineWord(w) && w != "class") {
            if (const size_t begin = ownHeadBegin(start); begin != npos) {
                size_t headEnd = begin;
                while (headEnd > start && (isBlank(s[headEnd - 1]) || s[headEnd - 1] == '\n'))
                    --headEnd;
                const std::string head = textFrom(start, headEnd);
                pugi::xml_node fn =
                    addNode(parent, "FUNCTION", ModeFunction, captionFrom(firstLine(head)), head);
                applyLead(fn, lead);
                p = begin + 5;
                parseList(fn, Level::Body, begin, {}, fn);
                expectEnd(begin, "begin");
                // The main block with its declarations above it.
                if (at(skipBlanks(p), '.')) {
                    p = skipBlanks(p) + 1;
                    finished = true;
                    keepMainBlockAsCode(fn, start, lead);
                }
                consumeSemicolon();
                return nodeItem(fn);
            }
        }
        if (level == Level::Top || level == Level::Class) {
            if (isRoutineWord(w) || (w == "class" && isRoutineWord(lowerWord(skipSpace(p + 5)))))
                return parseRoutine(parent, lead);
            if (w == "interface" || w == "implementation") {
                interfaceSection = w == "interface";
                return simpleTo(start, p + wordFrom(p).size());
            }
            if (w == "initialization" || w == "finalization")
                return simpleTo(start, p + wordFrom(p).size());
            if (unitEnd(p)) {
                finished = level == Level::Top;
                return simpleTo(start, skipBlanks(p + 3) + 1);
            }
            return simpleTo(start, scan(start, true));
        }
        // A label ("retry:") is text of its own.
        const size_t after = skipBlanks(p + wordFrom(p).size());
        if (at(after, ':') && !at(after + 1, '='))
            return simpleTo(start, after + 1);
        return simpleTo(start, scan(start, false));
    }

    // --- Routines.

    static bool isDirective(std::string_view w)
    {
        return oneOf(w, {"overload",    "virtual",  "override",     "stdcall", "cdecl",      "register",
                         "pascal",      "safecall", "inline",       "forward", "external",   "abstract",
                         "reintroduce", "dynamic",  "static",       "message", "deprecated", "platform",
                         "assembler",   "final",    "experimental", "varargs", "export",     "far",
                         "near",        "dispid"});
    }

    // The end of a routine's head with its directives; `declaration` tells whether no body follows.
    size_t routineHead(size_t q, bool& declaration)
    {
        size_t i = q;
        if (kw(i, "class"))
            i = skipSpace(i + 5);
        size_t end = scan(i + wordFrom(i).size(), true);
        for (;;) {
            const size_t k = skipSpace(end);
            const LowerWord w = k < s.size() && isIdentChar(s[k]) ? lowerWord(k) : LowerWord{{}, 0};
            if (!isDirective(w))
                break;
            if (w == "forward" || w == "external")
                declaration = true;
            end = scan(k, true);
        }
        return end;
    }

    // Skips a nested routine as text; the offset after it.
    size_t skipRoutine(size_t q)
    {
        enter();
        bool declaration = interfaceSection;
        size_t end = routineHead(q, declaration);
        if (!declaration) {
            const size_t begin = declarationsEnd(end, q);
            end = scan(begin, true);
        }
        leave();
        return end;
    }

    // The local declarations after a head that ends at `from`: the offset of the body's 'begin'.
    size_t declarationsEnd(size_t from, size_t routineStart)
    {
        size_t k = from;
        for (;;) {
            for (;;) {
                k = skipSpace(k);
                if (k < s.size() && commentAt(k))
                    k = commentEnd(k);
                else
                    break;
            }
            if (k >= s.size())
                fail(routineStart, "this routine has no body ('begin' is missing)");
            const LowerWord w = isIdentChar(s[k]) ? lowerWord(k) : LowerWord{{}, 0};
            if (w == "begin" || w == "asm")
                return k;
            if (oneOf(w, {"var", "const", "type", "label", "resourcestring", "threadvar"})) {
                k += wordFrom(k).size();
            } else if (isRoutineWord(w) || (w == "class" && isRoutineWord(lowerWord(skipSpace(k + 5))))) {
                k = skipRoutine(k);
            } else if (endsList(w) || oneOf(w, {"if", "for", "while", "repeat", "case", "try", "with"})) {
                fail(k, "expected 'begin' for the body of the routine");
            } else {
                k = scan(k, true);
            }
        }
    }

    std::string routineCaption(std::string_view head) const
    {
        size_t b = 0;
        // Skip "class" and the routine word.
        for (int words = 0; words < 2 && b < head.size(); ++words) {
            size_t e = b;
            while (e < head.size() && isIdentChar(head[e]))
                ++e;
            std::string w(head.substr(b, e - b));
            for (char& c : w)
                c = lowerChar(c);
            if (w != "class" && !isRoutineWord(w))
                break;
            b = e;
            while (b < head.size() && (isBlank(head[b]) || head[b] == '\n'))
                ++b;
        }
        int d = 0;
        size_t e = b;
        for (; e < head.size(); ++e) {
            const char c = head[e];
            if (c == '(')
                ++d;
            else if (c == ')')
                --d;
            else if (d == 0 && (c == ';' || c == ':'))
                break;
        }
        return captionFrom(head.substr(b, e - b));
    }

    Item parseRoutine(pugi::xml_node parent, const Lead& lead)
    {
        const size_t start = p;
        bool declaration = interfaceSection;
        const size_t headEnd = routineHead(start, declaration);
        if (declaration)
            return simpleTo(start, headEnd);
        const size_t begin = declarationsEnd(headEnd, start);
        if (kw(begin, "asm"))
            return simpleTo(start, scan(begin, false));
        // The Source is the head with its declarations, as the generator writes it back.
        size_t declEnd = begin;
        while (declEnd > headEnd && (isBlank(s[declEnd - 1]) || s[declEnd - 1] == '\n'))
            --declEnd;
        pugi::xml_node fn =
            addNode(parent, "FUNCTION", ModeFunction, routineCaption(s.substr(start, headEnd - start)),
                    textFrom(start, declEnd));
        applyLead(fn, lead);
        p = begin + 5;
        parseList(fn, Level::Body, begin, {}, fn);
        expectEnd(begin, "begin");
        consumeSemicolon();
        return nodeItem(fn);
    }

    // --- Compound statements.

    // 'begin ... end' as a SET; the main block of a program ("begin ... end.") as a function.
    pugi::xml_node parseBlock(pugi::xml_node parent, const Lead& lead, bool top)
    {
        const size_t begin = p;
        pugi::xml_node n = addNode(parent, "SET", ModeSet, "", "");
        applyLead(n, lead);
        p += 5;
        parseList(n, Level::Body, begin, {}, n);
        expectEnd(begin, "begin");
        if (top) {
            setAttrInt(n, "Mode", ModeFunction);
            checkAllocated(n.set_name("FUNCTION"));
            if (!lead.has)
                setCaption(n, "begin");
            if (at(skipBlanks(p), '.')) {
                p = skipBlanks(p) + 1;
                finished = true;
                keepMainBlockAsCode(n, begin, lead);
            }
        }
        consumeSemicolon();
        return n;
    }

    // In Ostrel's own code every statement of a function's body stands below its caption line.
    // A main block whose statements have none was written from one CODE node holding the whole
    // block ("begin ... end.", with the declarations above it): it comes back as that CODE, as
    // written. `from` is where the block's text starts, p just after its final '.'.
    void keepMainBlockAsCode(pugi::xml_node n, size_t from, const Lead& lead)
    {
        if (!ownCode || attrTextOrEmpty(n, "Comment") != std::string_view(lead.comment))
            return;
        for (size_t i = from; i < p;) {
            const size_t q = skipBlanks(i);
            if (s.substr(q, 2) == "//" || at(q, '{') || s.substr(q, 2) == "(*")
                return;
            const size_t e = lineEnd(i);
            if (e >= p)
                break;
            i = e + 1;
        }
        while (n.first_child())
            n.remove_child(n.first_child());
        const std::string text = textFrom(from, p);
        checkAllocated(n.set_name("CODE"));
        setAttrInt(n, "Mode", ModeCode);
        setAttr(n, "Source", text);
        if (!lead.has)
            setCaption(n, captionFrom(firstLine(text)));
    }

    // The one statement of a branch, a loop, a case item or a 'with' (read by readBody): a
    // 'begin ... end' block gives its statements to the part directly.
    bool readBlock(pugi::xml_node part, Markers markers, pugi::xml_node owner,
                   const std::vector<std::string_view>& comments) override
    {
        const bool empty = s[p] == ';' || (isIdentChar(s[p]) && endsList(lowerWord(p)));
        if (!empty && !kw(p, "begin"))
            return false;
        addComments(owner, comments);
        if (empty)
            return true;
        const size_t begin = p;
        p += 5;
        parseList(part, Level::Body, begin, markers, owner);
        expectEnd(begin, "begin");
        return true;
    }

    bool keywordAt(size_t q, std::string_view w) const override { return kw(q, w); }
    void readIf(pugi::xml_node parent) override { parseIf(parent, {}); }

    pugi::xml_node parseIf(pugi::xml_node parent, const Lead& lead)
    {
        enter();
        p += 2;
        const size_t then = findWord(p, "then", "expected 'then' after the condition of 'if'");
        const std::string cond = textFrom(p, then);
        IfParts ip = addIf(parent, captionFrom(cond), cond);
        applyLead(ip.node, lead);
        p = then + 4;
        readBody(ip.yes, {"YES", {}}, ip.node);
        readElse(ip);
        consumeSemicolon();
        leave();
        return ip.node;
    }

    pugi::xml_node parseLoop(pugi::xml_node parent, const Lead& lead, int mode)
    {
        p += mode == ModeFor ? 3 : 5;
        const size_t doAt = findWord(p, "do",
                                     mode == ModeFor ? "expected 'do' after the head of 'for'"
                                                     : "expected 'do' after the "
                                                       "condition of 'while'");
        const std::string src = textFrom(p, doAt);
        pugi::xml_node body;
        pugi::xml_node loop = addLoop(parent, mode, captionFrom(src), src, body);
        applyLead(loop, lead);
        p = doAt + 2;
        readBody(body, {}, loop);
        consumeSemicolon();
        return loop;
    }

    pugi::xml_node parseRepeat(pugi::xml_node parent, const Lead& lead)
    {
        const size_t start = p;
        pugi::xml_node body;
        pugi::xml_node loop = addLoop(parent, ModeRepeat, "", "", body);
        p += 6;
        parseList(body, Level::Body, start, {}, loop);
        if (!kw(p, "until"))
            fail(p < s.size() ? p : start, "'repeat' is not closed by 'until' here");
        p += 5;
        const size_t b = skipBlanks(p);
        size_t e = scan(b, false, true);
        if (e > b && s[e - 1] == ';')
            --e;
        const std::string cond = textFrom(b, e);
        setAttr(loop, "Source", cond);
        setCaption(loop, captionFrom(cond));
        applyLead(loop, lead);
        p = e;
        consumeSemicolon();
        return loop;
    }

    // The labels of a case item, up to their ':'.
    size_t labelEnd(size_t q)
    {
        int brackets = 0;
        for (size_t i = q; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '\'') {
                i = skipString(i) - 1;
            } else if (commentAt(i)) {
                i = commentEnd(i) - 1;
            } else if (c == '(' || c == '[') {
                ++brackets;
            } else if (c == ')' || c == ']') {
                --brackets;
            } else if (c == ':' && brackets == 0 && !at(i + 1, '=')) {
                return i;
            } else if (c == ';') {
                break;
            }
        }
        fail(q, "expected ':' after the case label");
    }

    pugi::xml_node parseCase(pugi::xml_node parent, const Lead& lead)
    {
        enter();
        const size_t start = p;
        p += 4;
        const size_t of = findWord(p, "of", "expected 'of' after the selector of 'case'");
        const std::string src = textFrom(p, of);
        pugi::xml_node sw = addNode(parent, "CASE", ModeSwitch, captionFrom(src), src);
        applyLead(sw, lead);
        p = of + 2;
        pugi::xml_node last = sw;
        pugi::xml_node def;
        std::vector<std::pair<size_t, size_t>> pending;
        for (;;) {
            p = skipSpace(p);
            if (p >= s.size())
                fail(start, "unbalanced begin/end: 'case' is never closed by 'end'");
            if (commentAt(p)) {
                const size_t e = commentEnd(p);
                if (isLineComment(p) && isLineStart(p))
                    pending.push_back({p, e});
                else if (!(isLineComment(p) && isEndMarker(s.substr(p + 2, e - p - 2))))
                    appendComment(last, s.substr(p, e - p));
                p = e;
                continue;
            }
            Lead itemLead;
            for (size_t i = 0; i < pending.size(); ++i) {
                const std::string_view t =
                    s.substr(pending[i].first + 2, pending[i].second - pending[i].first - 2);
                if (i == 0) {
                    itemLead.has = true;
                    itemLead.caption = std::string(trimmed(t));
                } else {
                    itemLead.comment += (i > 1 ? "\n" : "") + std::string(t);
                }
            }
            pending.clear();
            if (kw(p, "end")) {
                p += 3;
                break;
            }
            if (kw(p, "else") || kw(p, "otherwise")) {
                const size_t at0 = p;
                p += kw(p, "else") ? 4 : 9;
                def = addNode(sw, "CASE", ModeCaseDefault, "default", "default");
                applyLead(def, itemLead);
                parseList(def, Level::Body, at0, {"default", {}}, def);
                expectEnd(start, "case");
                break;
            }
            const size_t colon = labelEnd(p);
            const std::string labels = textFrom(p, colon);
            pugi::xml_node item = addNode(sw, "CODE", ModeCaseItem, captionFrom(labels), labels);
            applyLead(item, itemLead);
            p = colon + 1;
            readBody(item, {}, item);
            consumeSemicolon();
            last = item;
        }
        for (const auto& [b, e] : pending)
            appendComment(last, s.substr(b, e - b));
        if (!def)
            addNode(sw, "CASE", ModeCaseDefault, "default", "default");
        consumeSemicolon();
        leave();
        return sw;
    }

    pugi::xml_node parseTry(pugi::xml_node parent, const Lead& lead)
    {
        const size_t start = p;
        pugi::xml_node top = addNode(parent, "TRY", ModeTry, "Try", "");
        applyLead(top, lead);
        pugi::xml_node body = addNode(top, "EXCEPT", ModeCircleSet, "", "");
        p += 3;
        parseList(body, Level::Body, start, {}, top);
        if (!kw(p, "except") && !kw(p, "finally"))
            fail(p < s.size() ? p : start, "'try' needs 'except' or 'finally' here");
        // The keyword, as written, is the part's Source: the generator writes it back on a line
        // of its own. `finally` makes a FINALLY part.
        const std::string keyword(wordFrom(p));
        const std::string caption = captionFrom(keyword);
        const bool isFinally = kw(p, "finally");
        pugi::xml_node part = addNode(top, isFinally ? "FINALLY" : "EXCEPT",
                                      isFinally ? ModeFinally : ModeCatch, caption, keyword);
        p += keyword.size();
        parseList(part, Level::Body, start, {"Except", caption}, top);
        if (!isFinally && kw(p, "else")) {
            // The statements for the exceptions no 'on' handler takes: the keyword stays a line of
            // its own in the except part, where the generator writes it back (without a caption
            // line, which would read as a comment of the handlers before it).
            addNode(part, "CODE", ModeCode, "", std::string(wordFrom(p)));
            p += 4;
            parseList(part, Level::Body, start, {}, top);
        }
        expectEnd(start, "try");
        consumeSemicolon();
        return top;
    }

    // 'with ... do' and 'on ... do' blocks: a SET whose Source is the header.
    pugi::xml_node parseHeaderBlock(pugi::xml_node parent, const Lead& lead)
    {
        const size_t start = p;
        const size_t doAt = findWord(p + 2, "do", "expected 'do' after the header");
        const std::string header = textFrom(start, doAt + 2);
        pugi::xml_node set = addNode(parent, "SET", ModeSet, captionFrom(header), header);
        applyLead(set, lead);
        p = doAt + 2;
        readBody(set, {}, set);
        consumeSemicolon();
        return set;
    }
};

} // namespace

bool readPascal(std::string_view text, pugi::xml_node root)
{
    Reader reader(text);
    return reader.read(root);
}

} // namespace ostrel::import
