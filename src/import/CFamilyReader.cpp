/*
 * Reads the source text of a C-family language (C++, Java, C#, JavaScript and related flavours)
 * into a tree of XML nodes: FUNCTION, IF, loops, CASE, TRY, SET and plain text items. Reader
 * builds on StatementReader, whose shared list walk (parseList) calls back here through statement,
 * readBlock, listEndsHere, wrapperEnd and the other overrides. Each statement is dispatched on its
 * first character or keyword. Every scan over brackets or statements first hands each position to
 * skipLiteral, so braces, semicolons and keywords inside strings, comments, templates and regular
 * expressions never count. readCFamily builds one Reader for each call and runs read.
 */
#include "import/CFamilyReader.h"

#include "import/ImportTree.h"
#include "import/StatementReader.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <cstring>
#include <string>
#include <vector>

namespace ostrel::import {

namespace {

// Why scanStatement stopped; callers use it to tell a declaration head from a statement or a block
// that closes its line.
enum class Stop
{
    // A ';' at depth 0; the scan's end lies just past it.
    Semicolon,
    // A '{' at depth 0 when the caller asked to stop at braces; the end is the brace itself.
    Brace,
    // A '}' that closes the enclosing list; it is left in place for the list walk to consume.
    Closer,
    // A matched block that is the last thing on its line; the end is just past its '}'.
    Block,
    // A line break that endsAtNewline judged to end the statement; the end is the newline, which
    // is not consumed.
    Newline,
    // The text ran out, so the end is the text's size.
    End
};

// The result of scanStatement: where the statement ends and which kind of stop ended it.
struct Scan
{
    size_t end;
    Stop stop;
};

// Adds the language rules for the C family to the shared statement walk. The parse methods leave
// the reader's position just past whatever they read, and the list walk depends on that.
class Reader : public StatementReader
{
public:
    // The flavour is fixed for the reader's whole life and chooses which literal forms and
    // keywords apply.
    Reader(std::string_view text, CFlavour flavour) : StatementReader(text), fl(flavour) {}

    // Returns what readRootHead reported, so false whenever the text is not Ostrel's own code.
    bool read(pugi::xml_node root)
    {
        bool named = false;
        // The script tag has to go before isOwnCode runs, because that check wants a "//" caption
        // line at the current position.
        if (fl == CFlavour::JavaScript)
            stripScriptElement();
        // ownCode has to be set before the walk starts, since parseStatement, parseDeclaration and
        // leadSpansBlankLine all read it.
        ownCode = isOwnCode();
        if (ownCode)
            named = readRootHead(root);
        // The top level has no opening brace of its own, so npos is passed where the other lists
        // pass their '{'.
        parseList(root, Level::Top, npos, {}, root);
        // A top-level list stops early only at a '}' (see listEndsHere), so text that is left over
        // means a closing brace had no partner.
        if (p < s.size())
            fail(p, "unbalanced braces: '}' without its '{'");
        return named;
    }

private:
    CFlavour fl;
    // How many matchClose calls are open at once, counting those reached through interpolations
    // and template literals; it is kept under MaxStatementDepth.
    int literalDepth = 0;

    bool js() const { return fl == CFlavour::JavaScript; }

    // A whole-word match: "if" at the start of "iffy" is false because 'f' follows, and "if"
    // inside "elif" is false because 'l' comes before.
    bool wordAt(size_t q, std::string_view w) const
    {
        return s.substr(q, w.size()) == w && (q + w.size() >= s.size() || !isIdentChar(s[q + w.size()])) &&
               (q == 0 || !isIdentChar(s[q - 1]));
    }

    bool isCommentAt(size_t q) const { return at(q, '/') && (at(q + 1, '/') || at(q + 1, '*')); }

    // --- Literals and comments: whatever braces or keywords they hold never count.

    static bool regexAllowed(char prev, std::string_view prevWord)
    {
        // prev is 0 when nothing has been scanned yet, and then a slash may start a regular
        // expression.
        if (prev == 0)
            return true;
        // prev 'a' means an identifier came before. So "a / b" is a division, while "return /x/"
        // starts a regular expression because return is in this list.
        if (prev == 'a')
            return oneOf(prevWord, {"return", "typeof", "case", "do", "else", "in", "of", "new", "delete",
                                    "void", "throw", "yield", "await", "instanceof"});
        // A slash after one of these punctuators starts a regular expression. After ')', ']' or a
        // literal (prev '"') it is a division.
        return std::strchr("(,=:[!&|?{};+-*%<>~^", prev) != nullptr;
    }

    // The end of the comment or literal that starts at `q`, or `q` when none starts there.
    size_t skipLiteral(size_t q, char prev, std::string_view prevWord)
    {
        // Which form is tried depends on the flavour and on prev/prevWord, and only those two
        // values tell a JavaScript regular expression from a division.
        const char c = s[q];
        if (c == '/' && at(q + 1, '/'))
            return lineEnd(q);
        if (c == '/' && at(q + 1, '*')) {
            const size_t e = s.find("*/", q + 2);
            if (e == npos)
                fail(q, "unterminated comment");
            return e + 2;
        }
        if (c == '"')
            return skipDoubleQuoted(q);
        if (c == '\'') {
            // C++14 digit separators: 1'000'000.
            if (fl == CFlavour::Cpp && q > 0 && isIdentChar(s[q - 1])) {
                size_t b = q;
                while (b > 0 && isIdentChar(s[b - 1]))
                    --b;
                if (s[b] >= '0' && s[b] <= '9')
                    return q + 1;
            }
            // JavaScript reads single quotes as strings and the other flavours as character
            // literals; only the error message differs.
            return skipQuoted(q, '\'', js() ? "unterminated string" : "unterminated character literal");
        }
        if (c == '`' && js())
            return skipTemplate(q);
        if (c == '/' && js() && regexAllowed(prev, prevWord))
            return skipRegex(q);
        return q;
    }

    // A backslash skips the character after it, so \' does not close the literal. A newline before
    // the closing quote is an error.
    size_t skipQuoted(size_t q, char quote, const char* message)
    {
        for (size_t i = q + 1; i < s.size(); ++i) {
            if (s[i] == '\\')
                ++i;
            else if (s[i] == quote)
                return i + 1;
            else if (s[i] == '\n')
                fail(q, message);
        }
        fail(q, message);
    }

    size_t skipDoubleQuoted(size_t q)
    {
        // In C#, @""" is a verbatim string that opens with an escaped quote, not a raw string, so
        // the raw form is ruled out there.
        const bool afterAt = q > 0 && s[q - 1] == '@';
        if ((fl == CFlavour::Java || fl == CFlavour::CSharp) && !afterAt && s.substr(q, 3) == "\"\"\"") {
            // n counts the whole run of opening quotes. In C# the closing run must be exactly as
            // long.
            size_t n = 3;
            while (at(q + n, '"'))
                ++n;
            // Six or more quotes in C# cannot open a raw string that has content, so the run is
            // skipped as written.
            if (n >= 6 && fl == CFlavour::CSharp)
                return q + n; // an empty raw string is impossible; take the quotes as they are
            // Java closes a text block with three quotes whatever opened it, and C# with as many
            // quotes as opened it.
            const size_t e = s.find(std::string(fl == CFlavour::Java ? 3 : n, '"'), q + n);
            if (e == npos)
                fail(q, "unterminated text block");
            size_t end = e + (fl == CFlavour::Java ? 3 : n);
            // Quotes just after the closing delimiter are taken into the literal, so in Java
            // """a"""" the fourth closing quote is part of the content.
            while (at(end, '"'))
                ++end;
            return end;
        }
        if (fl == CFlavour::Cpp && q > 0 && s[q - 1] == 'R') {
            // The prefix is the run of identifier characters before the quote, which must end in
            // R: R, u8R, uR, UR or LR.
            size_t b = q - 1;
            while (b > 0 && isIdentChar(s[b - 1]))
                --b;
            const std::string_view prefix = s.substr(b, q - b);
            if (oneOf(prefix, {"R", "u8R", "uR", "UR", "LR"})) {
                const size_t open = s.find('(', q);
                // The delimiter between the quote and '(' may be at most 16 characters (open - q -
                // 1). Longer, or no '(' at all, is an error.
                if (open == npos || open - q > 17)
                    fail(q, "unterminated raw string");
                // For R"xy(a)xy" the closer is ")xy\"", searched from the '(' on, and the returned
                // end lies just past it.
                const std::string close = ")" + std::string(s.substr(q + 1, open - q - 1)) + "\"";
                const size_t e = s.find(close, open);
                if (e == npos)
                    fail(q, "unterminated raw string");
                return e + close.size();
            }
        }
        bool verbatim = false, interpolated = false;
        if (fl == CFlavour::CSharp) {
            const char a = q > 0 ? s[q - 1] : 0;
            const char b = q > 1 ? s[q - 2] : 0;
            // The C# prefixes @", $@" make the string verbatim and $", @$" make it interpolated;
            // $@" and @$" are both.
            verbatim = a == '@' || (a == '$' && b == '@');
            interpolated = a == '$' || (a == '@' && b == '$');
        }
        for (size_t i = q + 1; i < s.size(); ++i) {
            const char c = s[i];
            // Verbatim strings have no backslash escapes, and a doubled "" stands for one quote.
            if (c == '\\' && !verbatim) {
                ++i;
            } else if (c == '"') {
                if (verbatim && at(i + 1, '"'))
                    ++i;
                else
                    return i + 1;
            } else if (c == '{' && interpolated) {
                // "{{" is a literal brace. A single '{' opens an interpolation, skipped with
                // matchClose so that quotes inside it do not end the string; the -1 makes up for
                // the loop's ++i.
                if (at(i + 1, '{'))
                    ++i;
                else
                    i = matchClose(i) - 1;
            } else if (c == '\n' && !verbatim) {
                fail(q, "unterminated string");
            }
        }
        fail(q, "unterminated string");
    }

    // Template literals may span lines. Each ${...} is matched from its '{' so that backticks and
    // braces inside it do not end the template.
    size_t skipTemplate(size_t q)
    {
        for (size_t i = q + 1; i < s.size(); ++i) {
            if (s[i] == '\\')
                ++i;
            else if (s[i] == '`')
                return i + 1;
            else if (s[i] == '$' && at(i + 1, '{'))
                i = matchClose(i + 1) - 1;
        }
        fail(q, "unterminated template literal");
    }

    size_t skipRegex(size_t q)
    {
        // A '/' inside a character class does not end the expression. For /a[/]b/gi the end lies
        // just past the flags "gi", which are taken as identifier characters.
        bool inClass = false;
        for (size_t i = q + 1; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '\\')
                ++i;
            else if (c == '\n')
                break;
            else if (c == '[')
                inClass = true;
            else if (c == ']')
                inClass = false;
            else if (c == '/' && !inClass) {
                ++i;
                while (i < s.size() && isIdentChar(s[i]))
                    ++i;
                return i;
            }
        }
        fail(q, "unterminated regular expression");
    }

    // Only ever called with '(', '[' or '{', and any other character maps to '}'.
    static char closerOf(char c) { return c == '(' ? ')' : c == '[' ? ']' : '}'; }

    // From an opening bracket to just after its partner; literals and comments are skipped.
    size_t matchClose(size_t open)
    {
        // literalDepth goes back down only when the partner is found.
        if (++literalDepth > MaxStatementDepth)
            fail(open, "brackets and literals nest too deeply");
        // A stack of the closers still owed, the innermost last. "({[" owes "}])" in that order.
        std::string expected(1, closerOf(s[open]));
        // Starting prev at the opener lets a regular expression follow it, as in f(/x/).
        char prev = s[open];
        std::string_view prevWord;
        size_t i = open + 1;
        while (i < s.size()) {
            const char c = s[i];
            if (isBlank(c) || c == '\n') {
                ++i;
                continue;
            }
            const size_t e = skipLiteral(i, prev, prevWord);
            if (e != i) {
                if (!isCommentAt(i))
                    prev = '"';
                i = e;
                continue;
            }
            if (isIdentChar(c)) {
                prevWord = wordFrom(i);
                i += prevWord.size();
                prev = 'a';
                continue;
            }
            if (c == '(' || c == '[' || c == '{') {
                expected += closerOf(c);
            } else if (c == ')' || c == ']' || c == '}') {
                // Each closer must match the innermost one owed: in "(]" the ']' comes where ')'
                // was expected, and the read fails.
                if (expected.back() != c)
                    fail(i, std::string("unbalanced brackets: '") + c + "' where '" + expected.back() +
                                "' was expected");
                expected.pop_back();
                // The stack empties only at the partner of the first bracket, and the result lies
                // just past it.
                if (expected.empty()) {
                    --literalDepth;
                    return i + 1;
                }
            }
            prev = c;
            ++i;
        }
        fail(open, std::string("unbalanced brackets: this '") + s[open] + "' is never closed");
    }

    // --- Statements as text.

    bool keywordStartsStatement(size_t k) const
    {
        // Only these words; a line that starts with any other identifier does not by itself end
        // the statement above it.
        const std::string_view w = wordFrom(k);
        return oneOf(w, {"if", "for", "while", "do", "switch", "try", "return", "break", "continue", "else",
                         "case", "default", "foreach", "catch", "finally"});
    }

    // A line break at depth 0 ends a statement before a keyword that starts another one, a closing
    // brace, a preprocessor line and, in JavaScript, wherever the next line cannot go on with it.
    bool endsAtNewline(size_t i, char prev) const
    {
        // prev 0 means the statement has no text yet, so blank lines before it never end it.
        if (prev == 0)
            return false;
        const size_t k = skipSpace(i);
        // The end of the text, or a '}' on the next line, ends the statement in every flavour.
        if (k >= s.size() || s[k] == '}')
            return true;
        if (isIdentChar(s[k]) && keywordStartsStatement(k))
            return true;
        // A preprocessor line always starts a statement of its own outside JavaScript.
        if (s[k] == '#' && !js())
            return true;
        // Apart from the cases above, a line break does not end a statement outside JavaScript;
        // the ';' does.
        if (!js())
            return false;
        // A JavaScript line that ends in an operator or an opening bracket goes on: "a =" followed
        // by "b" on the next line is one statement.
        if (std::strchr(",([{=+-*/%&|^!~<>?:.", prev))
            return false;
        // A next line that starts with a comment ends the statement.
        if (isCommentAt(k))
            return true;
        // A brace on the next line opens the body of the head above it (Allman style).
        return std::strchr(".,?:+-*/%&|^=<>)]{", s[k]) == nullptr;
    }

    // From `q` to the end of a simple statement. With `stopAtBrace` a '{' at depth 0 stops it.
    Scan scanStatement(size_t q, bool stopAtBrace)
    {
        // prev 0 tells endsAtNewline that nothing has been read yet.
        char prev = 0;
        std::string_view prevWord;
        size_t i = q;
        while (i < s.size()) {
            const char c = s[i];
            if (c == '\n') {
                if (endsAtNewline(i, prev))
                    return {i, Stop::Newline};
                ++i;
                continue;
            }
            if (isBlank(c)) {
                ++i;
                continue;
            }
            const size_t e = skipLiteral(i, prev, prevWord);
            if (e != i) {
                if (!isCommentAt(i))
                    prev = '"';
                i = e;
                continue;
            }
            if (isIdentChar(c)) {
                prevWord = wordFrom(i);
                i += prevWord.size();
                prev = 'a';
                continue;
            }
            if (c == ';')
                return {i + 1, Stop::Semicolon};
            // A '}' closes the enclosing list rather than this statement, so it is left for the
            // caller.
            if (c == '}')
                return {i, Stop::Closer};
            // A ')' or ']' at depth 0 has no opener, because brackets that open in the statement
            // are skipped whole below.
            if (c == ')' || c == ']')
                fail(i, std::string("unbalanced brackets: '") + c + "' without its opening bracket");
            if (c == '{') {
                if (stopAtBrace)
                    return {i, Stop::Brace};
                // Without stopAtBrace the whole block belongs to the statement, as with an
                // initializer or a lambda body.
                i = matchClose(i);
                prev = '}';
                // A block that ends its line ends the statement (a local function, say).
                const size_t k = skipBlanks(i);
                // Only blanks after the block up to the line end (or the end of text) end the
                // statement there; anything else on the line, such as a ';', keeps it going.
                if (k >= s.size() || s[k] == '\n')
                    return {i, Stop::Block};
                continue;
            }
            if (c == '(' || c == '[') {
                // Semicolons and braces inside brackets, as in "for (;;)" heads, never end the
                // statement.
                i = matchClose(i);
                prev = ')';
                continue;
            }
            prev = c;
            ++i;
        }
        return {s.size(), Stop::End};
    }

    // A preprocessor line with its continuations.
    size_t preprocessorEnd(size_t q)
    {
        size_t i = q;
        for (;;) {
            size_t e = lineEnd(i);
            // A block comment that starts on the line runs on to its end.
            const size_t c = s.substr(i, e - i).find("/*");
            if (c != npos && s.substr(i, e - i).find("//") > c) {
                const size_t ce = skipLiteral(i + c, 0, {});
                if (ce > e) {
                    i = ce;
                    continue;
                }
            }
            size_t k = e;
            while (k > i && isBlank(s[k - 1]))
                --k;
            // A trailing backslash, even with blanks after it, continues the directive on the next
            // line. On the last line of the text the directive just ends there.
            if (k > i && s[k - 1] == '\\' && e < s.size()) {
                i = e + 1;
                continue;
            }
            return e;
        }
    }

    // Takes at most one ';' after blanks, as in "struct A {...};" or own code's "};". The position
    // stays put when there is none.
    void consumeSemicolon()
    {
        const size_t k = skipBlanks(p);
        if (at(k, ';'))
            p = k + 1;
    }

    // --- The file: Ostrel's own code names the Root.

    void stripScriptElement()
    {
        // A leading "<script" line is passed over whole, and a trailing "</script>" is cut off the
        // text, so only the code between them is read.
        const size_t b = skipSpace(0);
        if (s.substr(b, 7) == "<script") {
            p = lineEnd(b);
            if (p < s.size())
                ++p;
        }
        size_t e = s.size();
        // Blanks and newlines after the closing tag are ignored when looking for it.
        while (e > 0 && (isBlank(s[e - 1]) || s[e - 1] == '\n'))
            --e;
        if (e >= 9 && s.substr(e - 9, 9) == "</script>")
            s = s.substr(0, e - 9);
    }

    // Ostrel's own code: the generator's end markers, or (in code with functions only) a caption
    // line first and functions whose body opens with "{" and closes with "};" at the line start.
    bool isOwnCode() const
    {
        // The scan starts from the current position, so a stripped script line is not checked.
        bool open = false, close = false;
        for (size_t i = p; i < s.size();) {
            size_t e = s.find('\n', i);
            if (e == npos)
                e = s.size();
            const std::string_view line = s.substr(i, e - i);
            // An end marker anywhere, even indented, settles it at once.
            if (trimmed(line).substr(0, 13) == "};  //end of " ||
                trimmed(line).substr(0, 12) == "}  //end of ")
                return true;
            // "{" and "};" must fill the whole line, untrimmed; C# also accepts a lone "}".
            open = open || line == "{";
            close = close || line == "};" || (fl == CFlavour::CSharp && line == "}");
            i = e + 1;
        }
        // Without an end marker the text must start with "//" exactly at the current position,
        // with no blank before it.
        return open && close && s.substr(p, 2) == "//";
    }

    // "default" counts only when a ':' follows, so "default:" is a label and C#'s default(T) is
    // not.
    bool isCaseLabel(size_t q) const
    {
        if (wordAt(q, "case"))
            return true;
        if (!wordAt(q, "default"))
            return false;
        return at(skipBlanks(q + 7), ':');
    }

    // --- What the shared list walk asks of this language.

    bool commentAt(size_t q) const override { return isCommentAt(q); }
    // Walks from b to e the same way matchClose does and returns the ranges of literals that
    // contain a newline; comments are never included.
    std::vector<std::pair<size_t, size_t>> multiLineLiterals(size_t b, size_t e) const override
    {
        std::vector<std::pair<size_t, size_t>> out;
        // skipLiteral is not const, because it can reach matchClose, which changes literalDepth.
        Reader& self = const_cast<Reader&>(*this); // the literal scan only reads
        char prev = 0;
        std::string_view prevWord;
        for (size_t i = b; i < e && i < s.size();) {
            const char c = s[i];
            if (isBlank(c) || c == '\n') {
                ++i;
                continue;
            }
            const size_t end = self.skipLiteral(i, prev, prevWord);
            if (end != i) {
                if (!isCommentAt(i)) {
                    prev = '"';
                    if (s.substr(i, end - i).find('\n') != std::string_view::npos)
                        out.push_back({i, end});
                }
                i = end;
                continue;
            }
            if (isIdentChar(c)) {
                prevWord = wordFrom(i);
                i += prevWord.size();
                prev = 'a';
                continue;
            }
            prev = c;
            ++i;
        }
        return out;
    }
    // Only called at a comment, so prev 0 has no effect on the result.
    size_t commentEnd(size_t q) override { return skipLiteral(q, 0, {}); }
    // Assumes that q is at a comment: a second '/' makes it a line comment, anything else a block
    // comment.
    bool isLineComment(size_t q) const override { return at(q + 1, '/'); }
    bool listEndsHere(Level level) override
    {
        // A '}' ends every list. Inside a case, the next case or default label also ends the
        // case's statements.
        if (s[p] == '}')
            return true;
        return level == Level::Case && isCaseLabel(p);
    }
    std::string unclosedMessage() const override { return "unbalanced braces: this '{' is never closed"; }
    bool leadSpansBlankLine(Level level, int newlines) const override
    {
        // True only in own code at the top level, with exactly two newlines, when the next
        // character is a '{' alone on its line at column 0: the body of a function with an empty
        // head (see parseStatement).
        return ownCode && level == Level::Top && newlines == 2 && s[p] == '{' && columnOf(p) == 0 &&
               lineEnd(p) == p + 1;
    }
    // Closes a class or namespace whose head parseDeclaration passed on as text. The '}' and an
    // optional ';' are consumed and the count goes down; when no '}' is next, the result is npos.
    size_t wrapperEnd(int& wrappers) override
    {
        if (s[p] != '}')
            return npos;
        ++p;
        consumeSemicolon();
        --wrappers;
        return p;
    }
    Item statement(pugi::xml_node parent, Level level, const Lead& lead, int& wrappers) override
    {
        return parseStatement(parent, level, lead, wrappers);
    }

    // Dispatches on the first character, then on the first word. Anything not recognised becomes
    // text up to where scanStatement stops.
    Item parseStatement(pugi::xml_node parent, Level level, const Lead& lead, int& wrappers)
    {
        const size_t start = p;
        const char c = s[p];
        // The whole directive, continuation lines included, becomes one text item.
        if (c == '#' && !js())
            return simpleTo(start, preprocessorEnd(p));
        if (c == ';')
            return simpleTo(start, p + 1);
        // In own code a lone '{' at column 0 opens a function whose head is empty, so start, head
        // end and brace are all at the same position.
        if (c == '{' && level == Level::Top && ownCode && columnOf(p) == 0 && lineEnd(p) == p + 1)
            return nodeItem(parseFunction(parent, lead, p, p, p)); // a function with an empty Source
        if (c == '{')
            return nodeItem(parseBareBlock(parent, lead));
        if (isIdentChar(c)) {
            const std::string_view w = wordFrom(p);
            const size_t after = skipSpace(p + w.size());
            if (w == "if")
                return nodeItem(parseIf(parent, lead));
            if (w == "for" || (w == "foreach" && fl == CFlavour::CSharp))
                return nodeItem(parseLoop(parent, lead, ModeFor, w.size()));
            if (w == "while")
                return nodeItem(parseLoop(parent, lead, ModeWhile, w.size()));
            if (w == "do")
                return nodeItem(parseDo(parent, lead));
            // A switch with arrow cases, or one whose default part cannot move to the end, becomes
            // text from its start.
            if (w == "switch") {
                if (pugi::xml_node n = parseSwitch(parent, lead))
                    return nodeItem(n);
                p = start;
                return simpleTo(start, scanStatement(start, false).end);
            }
            // The uppercase forms are handled like the keywords, here and for CATCH in parseTry.
            if (w == "try" || w == "TRY")
                return nodeItem(parseTry(parent, lead));
            if (w == "break" || w == "continue" || w == "return") {
                const int mode = w == "break" ? ModeBreak : w == "continue" ? ModeContinue : ModeReturn;
                const char* tag = w == "break" ? "BREAK" : w == "continue" ? "CONTINUE" : "RETURN";
                // The jump's whole text, up to and including its ';', is both its Source and its
                // caption.
                const Scan sc = scanStatement(start, false);
                const std::string src = textFrom(start, sc.end);
                pugi::xml_node n = addNode(parent, tag, mode, captionFrom(src), src);
                applyLead(n, lead);
                p = sc.end;
                return nodeItem(n);
            }
            // These keyword heads with a block become a SET captioned with the head: lock (x),
            // using (r), with (o), unsafe and so on. C#'s "using System;" has no '(' and stays a
            // declaration or text.
            const bool paren = at(after, '(');
            if ((w == "synchronized" && fl == CFlavour::Java && paren) ||
                (fl == CFlavour::CSharp && paren && (w == "lock" || w == "using" || w == "fixed")) ||
                (w == "with" && js() && paren) ||
                (fl == CFlavour::CSharp && at(after, '{') &&
                 (w == "unsafe" || w == "checked" || w == "unchecked")))
                return nodeItem(parseHeaderBlock(parent, lead, w.size()));
            // A label ("outer:", "public:") is text of its own.
            if (at(after, ':') && !at(after + 1, ':') && !oneOf(w, {"case", "default"}) &&
                level != Level::Top)
                return simpleTo(start, after + 1);
            // At file and class level an identifier starts a declaration, such as a function, a
            // class, a field or an initializer.
            if (level == Level::Top || level == Level::Class)
                return parseDeclaration(parent, lead, wrappers);
        }
        // Annotations and attributes open declarations too.
        if ((c == '@' || c == '[') && (level == Level::Top || level == Level::Class))
            return parseDeclaration(parent, lead, wrappers);
        return simpleTo(start, scanStatement(start, false).end);
    }

    // --- Declarations at file and class level: functions, classes, namespaces, the rest text.

    enum class Head
    {
        // A head with parameters before its body, or a JavaScript function assigned to a name; the
        // body is parsed into a FUNCTION.
        Function,
        // class, struct, namespace and the like: only the head is text, and the members are read
        // by the enclosing list up to wrapperEnd.
        Wrapper,
        // An enum or any other braced head that is neither a function nor a wrapper; the whole
        // block is kept as text.
        Block,
        // The braces belong to the value after an '=', as in "int a[] = {1, 2};", and are kept as
        // text together with the rest of the line.
        Initializer
    };

    Head classify(std::string_view head) const
    {
        // d is the depth of () and []; only text at depth 0 decides the kind.
        int d = 0;
        bool assign = false;
        size_t assignAt = npos;
        bool paren = false;
        bool arrow = false;
        for (size_t i = 0; i < head.size(); ++i) {
            const char c = head[i];
            // Quoted text is skipped up to the same quote, with backslashes escaping, so words
            // inside strings never count.
            if (c == '"' || c == '\'' || c == '`') {
                const char q = c;
                for (++i; i < head.size() && head[i] != q; ++i) {
                    if (head[i] == '\\')
                        ++i;
                }
                continue;
            }
            if (c == '/' && i + 1 < head.size() && (head[i + 1] == '/' || head[i + 1] == '*')) {
                const size_t e = head[i + 1] == '/' ? head.find('\n', i) : head.find("*/", i);
                i = e == npos ? head.size() : e + (head[i + 1] == '*' ? 1 : 0);
                continue;
            }
            if (c == '@' && d == 0 && i + 1 < head.size() && isIdentChar(head[i + 1])) {
                // An annotation or attribute, with its arguments, says nothing about the kind.
                size_t e = i + 1;
                while (e < head.size() && (isIdentChar(head[e]) || head[e] == '.'))
                    ++e;
                size_t k = e;
                while (k < head.size() && isBlank(head[k]))
                    ++k;
                // Annotation arguments such as @Foo(bar) are skipped so that their '(' does not
                // set paren.
                if (k < head.size() && head[k] == '(') {
                    int a = 0;
                    for (; k < head.size(); ++k) {
                        a += head[k] == '(';
                        a -= head[k] == ')';
                        if (a == 0)
                            break;
                    }
                    e = k + 1;
                }
                i = e - 1;
                continue;
            }
            if (c == '(' || c == '[') {
                // paren records a '(' at depth 0 only when no '=' came before it, so "x = f(1)"
                // counts as an assignment and not as a function head.
                if (d == 0 && c == '(' && !assign)
                    paren = true;
                ++d;
            } else if (c == ')' || c == ']') {
                --d;
            } else if (c == '<' && d == 0 && i >= 8 && head.substr(i - 8, 8).find("template") != npos) {
                // template <class T>: the words inside are no class.
                int a = 0;
                for (; i < head.size(); ++i) {
                    a += head[i] == '<';
                    a -= head[i] == '>';
                    if (a == 0)
                        break;
                }
            } else if (d == 0 && c == '=' && i + 1 < head.size() && head[i + 1] == '>') {
                arrow = true;
                ++i;
            } else if (d == 0 && c == '=' && !assign) {
                const char before = i > 0 ? head[i - 1] : ' ';
                const char next = i + 1 < head.size() ? head[i + 1] : ' ';
                // ==, !=, <= and >= are not assignments; only the first plain '=' counts.
                if (next != '=' && !std::strchr("=!<>", before)) {
                    assign = true;
                    assignAt = i;
                }
            } else if (d == 0 && isIdentChar(c) && (i == 0 || !isIdentChar(head[i - 1])) && !paren &&
                       !assign) {
                size_t e = i;
                while (e < head.size() && isIdentChar(head[e]))
                    ++e;
                const std::string_view w = head.substr(i, e - i);
                if (w == "enum")
                    return Head::Block;
                if (oneOf(w, {"class", "struct", "interface", "namespace", "union", "record"}) ||
                    (w == "extern" && head.find('"', e) != npos && head.find('(') == npos))
                    return Head::Wrapper;
                i = e - 1;
            }
        }
        if (assign) {
            const std::string_view rhs = trimmed(head.substr(assignAt + 1));
            // "const f = (a) => {" and "f = function () {" are functions; any other assignment is
            // an initializer.
            if (rhs.substr(0, 8) == "function" || rhs.substr(0, 5) == "async" || arrow)
                return Head::Function;
            return Head::Initializer;
        }
        if (arrow)
            return Head::Function;
        // A parenthesised head is a function unless it starts with one of these words: Java's "new
        // Foo() {" opens an anonymous class body, which stays a block.
        if (paren) {
            const std::string_view w = wordFrom(p);
            if (!oneOf(w, {"new", "throw", "delete", "await", "yield"}))
                return Head::Function;
        }
        return Head::Block;
    }

    // The function's name and parameters, as its caption.
    std::string functionCaption(std::string_view head) const
    {
        int d = 0;
        size_t open = npos;
        for (size_t i = 0; i < head.size(); ++i) {
            const char c = head[i];
            // The name is the run of identifier characters, ':', '.', '~' and '$' before the first
            // depth-0 '(' that has one: "int Foo::bar(int a) const" gives "Foo::bar(int a)".
            if (c == '(' && d == 0) {
                size_t k = i;
                while (k > 0 && isBlank(head[k - 1]))
                    --k;
                size_t b = k;
                while (b > 0 && (isIdentChar(head[b - 1]) || head[b - 1] == ':' || head[b - 1] == '.' ||
                                 head[b - 1] == '~' || head[b - 1] == '$'))
                    --b;
                // A name right after '@' is an annotation, and "function" or "async" alone is not
                // a name; the search moves on to the next '('.
                if (b < k && !(b > 0 && head[b - 1] == '@')) {
                    const std::string_view name = head.substr(b, k - b);
                    if (!oneOf(name, {"function", "async"})) {
                        open = b;
                        break;
                    }
                }
            }
            if (c == '(' || c == '[')
                ++d;
            else if (c == ')' || c == ']')
                --d;
        }
        if (open == npos) {
            // const f = (a) => ..., f = function (a) ...: the name before '=' and the parameters.
            const size_t eq = head.find('=');
            const size_t par = head.find('(');
            if (eq != npos && par != npos && eq < par) {
                std::string_view left = trimmed(head.substr(0, eq));
                size_t b = left.size();
                while (b > 0 && isIdentChar(left[b - 1]))
                    --b;
                size_t close = head.find(')', par);
                // Without a ')', the caption runs to the end of the head.
                if (close == npos)
                    close = head.size() - 1;
                return captionFrom(std::string(left.substr(b)) +
                                   std::string(head.substr(par, close - par + 1)));
            }
            // Any other head is captioned whole.
            return captionFrom(head);
        }
        int pd = 0;
        size_t e = head.find('(', open);
        for (; e < head.size(); ++e) {
            pd += head[e] == '(';
            pd -= head[e] == ')';
            // pd follows nested brackets so that "f(g(x), y)" keeps its parameters whole. An
            // unclosed list keeps the rest of the head.
            if (pd == 0)
                break;
        }
        return captionFrom(head.substr(open, e == head.size() ? npos : e - open + 1));
    }

    Item parseDeclaration(pugi::xml_node parent, const Lead& lead, int& wrappers)
    {
        const size_t start = p;
        // Stopping at the first depth-0 '{' separates the head from its body.
        const Scan sc = scanStatement(start, true);
        if (sc.stop == Stop::Semicolon) {
            // Ostrel's own functions: the head as the user typed it ("void f();") and the body below.
            const std::string_view head = trimmed(s.substr(start, sc.end - start));
            const size_t k = skipSpace(sc.end);
            // Own code writes a function as "void f();" with its body below. A ';' head that ends
            // in ");" followed by a '{' is read as a FUNCTION whose Source keeps that ';'.
            if (head.size() >= 2 && head.substr(head.size() - 2) == ");" && at(k, '{'))
                return nodeItem(parseFunction(parent, lead, start, sc.end, k));
        }
        if (sc.stop != Stop::Brace)
            return simpleTo(start, sc.end);
        size_t brace = sc.end;
        if (fl == CFlavour::Cpp) {
            // A constructor's member initialisers with braces ("A() : x{1}, y{2} {") come before
            // its body.
            while (initialiserBraceAt(start, brace)) {
                const Scan more = scanStatement(matchClose(brace), true);
                if (more.stop != Stop::Brace)
                    return simpleTo(start, more.end);
                brace = more.end;
            }
        }
        const std::string_view head = s.substr(start, brace - start);
        Head kind = classify(head);
        // In Ostrel's own code a brace alone at the start of a line opens a function's body,
        // whatever its head looks like.
        if (ownCode && kind != Head::Wrapper && columnOf(brace) == 0 && lineEnd(brace) == brace + 1)
            kind = Head::Function;
        // Once initialiser braces have been skipped, the head must be a constructor, so it is read
        // as a function.
        if (brace != sc.end && kind != Head::Wrapper)
            kind = Head::Function;
        switch (kind) {
        case Head::Function: {
            // A function-try-block: the function holds the TRY as its one statement.
            const std::string_view h = trimmed(head);
            // "A() try {" is a function-try-block: the char before "try" must not be an identifier
            // character, so a name such as "retry" does not match.
            if (fl == CFlavour::Cpp && h.size() > 3 && h.ends_with("try") && !isIdentChar(h[h.size() - 4])) {
                // h is a view into the text, so the offset of its data plus its length minus three
                // is the position of "try" in the full text.
                const size_t tryAt = size_t(h.data() - s.data()) + h.size() - 3;
                pugi::xml_node fn =
                    addNode(parent, "FUNCTION", ModeFunction,
                            functionCaption(trimmed(s.substr(start, tryAt - start))), textFrom(start, tryAt));
                applyLead(fn, lead);
                p = tryAt;
                parseTry(fn, Lead{});
                return nodeItem(fn);
            }
            return nodeItem(parseFunction(parent, lead, start, brace, brace));
        }
        case Head::Wrapper:
            ++wrappers;
            // The head up to and including its '{' is text, and the wrapper count goes up until
            // wrapperEnd meets the matching '}'.
            return simpleTo(start, sc.end + 1);
        case Head::Block: {
            p = matchClose(brace);
            consumeSemicolon();
            return simpleTo(start, p);
        }
        case Head::Initializer:
            break;
        }
        size_t i = matchClose(brace);
        const size_t k = skipBlanks(i);
        // Text after the '}' on the same line, such as the ';' of "= {1, 2};", belongs to the
        // statement. A '}' that ends its line ends it.
        if (k < s.size() && s[k] != '\n') {
            const Scan rest = scanStatement(i, false);
            i = rest.end;
        }
        return simpleTo(start, i);
    }

    // True when a CODE's text holds more than blank and "//" comment lines.
    static bool holdsCode(std::string_view text)
    {
        // Going to b <= size also checks a last line that has no newline. "// x\n\n" holds no
        // code.
        for (size_t b = 0; b <= text.size();) {
            size_t e = text.find('\n', b);
            if (e == npos)
                e = text.size();
            const std::string_view line = trimmed(text.substr(b, e - b));
            if (!line.empty() && line.substr(0, 2) != "//")
                return true;
            b = e + 1;
        }
        return false;
    }

    // True when the brace at `brace` initialises a member in a constructor's initialiser list:
    // the head from `start` has a ':' after its parameters, and a name stands right before it.
    bool initialiserBraceAt(size_t start, size_t brace) const
    {
        size_t k = brace;
        while (k > start && isBlank(s[k - 1]))
            --k;
        // The brace must follow a name or a '>', as in x{1} or vector<int>{}. "void f() {" ends
        // with ')' and is rejected at once.
        if (k == start || !(isIdentChar(s[k - 1]) || s[k - 1] == '>'))
            return false;
        int d = 0;
        bool params = false;
        for (size_t i = start; i < k; ++i) {
            const char c = s[i];
            if (c == '(') {
                ++d;
            } else if (c == ')') {
                if (--d == 0)
                    params = true;
            } else if (c == '{') {
                ++d;
            } else if (c == '}') {
                --d;
            } else if (c == ':' && d == 0 && params && !at(i + 1, ':') && !(i > 0 && s[i - 1] == ':')) {
                return true;
            }
        }
        return false;
    }

    pugi::xml_node parseFunction(pugi::xml_node parent, const Lead& lead, size_t start, size_t headEnd,
                                 size_t open)
    {
        const std::string_view head = s.substr(start, headEnd - start);
        pugi::xml_node fn = addNode(parent, "FUNCTION", ModeFunction, functionCaption(trimmed(head)),
                                    textFrom(start, headEnd));
        applyLead(fn, lead);
        // The body is read from after its '{'. listEndsHere stops the list at the '}', which the
        // next step passes, and own code's "};" loses its ';' as well.
        p = open + 1;
        parseList(fn, Level::Body, open, {}, fn);
        ++p;
        consumeSemicolon();
        return fn;
    }

    // --- Compound statements.

    // The body of a loop, a branch or a handler (read by readBody): a block, or one statement.
    bool readBlock(pugi::xml_node part, Markers markers, pugi::xml_node owner,
                   const std::vector<std::string_view>& comments) override
    {
        // Anything other than a block or an empty ';' is left for the caller, which reads it as a
        // single statement.
        if (s[p] != ';' && s[p] != '{')
            return false;
        // The comments go to the owner only when a block or ';' follows.
        addComments(owner, comments);
        if (s[p] == ';') {
            ++p;
            return true;
        }
        const size_t open = p;
        ++p;
        parseList(part, Level::Body, open, markers, owner);
        ++p;
        consumeSemicolon();
        return true;
    }

    // "(inner)" at p, or nothing; p moves past it.
    bool parenthesised(std::string& inner)
    {
        if (!at(p, '('))
            return false;
        const size_t close = matchClose(p);
        // matchClose returns the position past the ')', so the inner text is taken without the
        // parentheses.
        inner = textFrom(p + 1, close - 1);
        p = close;
        return true;
    }

    pugi::xml_node parseBareBlock(pugi::xml_node parent, const Lead& lead)
    {
        pugi::xml_node set = addNode(parent, "SET", ModeSet, "", "");
        applyLead(set, lead);
        const size_t open = p;
        ++p;
        parseList(set, Level::Body, open, {}, set);
        ++p;
        consumeSemicolon();
        return set;
    }

    pugi::xml_node parseHeaderBlock(pugi::xml_node parent, const Lead& lead, size_t keyword)
    {
        const size_t start = p;
        // The keyword and an optional parenthesised part make the header: "lock (obj)" in full,
        // and just "unsafe" when no '(' follows.
        p += keyword;
        p = skipSpace(p);
        if (at(p, '('))
            p = matchClose(p);
        const std::string header = textFrom(start, p);
        pugi::xml_node set = addNode(parent, "SET", ModeSet, captionFrom(header), header);
        applyLead(set, lead);
        readBody(set, {}, set);
        return set;
    }

    pugi::xml_node parseIf(pugi::xml_node parent, const Lead& lead)
    {
        enter();
        p += 2;
        std::vector<std::string_view> comments;
        gap(comments);
        // The "constexpr" or "consteval" of C++ is kept as a comment on the IF. Both words have
        // nine letters, hence the step of 9.
        if (fl == CFlavour::Cpp && (wordAt(p, "constexpr") || wordAt(p, "consteval"))) {
            comments.push_back(wordFrom(p));
            p += 9;
            gap(comments);
        }
        std::string cond;
        if (!parenthesised(cond))
            fail(p, "expected '(' after 'if'");
        // The condition without its parentheses is both the caption and the Source.
        IfParts ip = addIf(parent, captionFrom(cond), cond);
        applyLead(ip.node, lead);
        addComments(ip.node, comments);
        readBody(ip.yes, {"YES", {}}, ip.node);
        readElse(ip);
        leave();
        return ip.node;
    }

    bool keywordAt(size_t q, std::string_view w) const override { return wordAt(q, w); }
    void readIf(pugi::xml_node parent) override { parseIf(parent, {}); }

    pugi::xml_node parseLoop(pugi::xml_node parent, const Lead& lead, int mode, size_t keyword)
    {
        // The keyword as written is used in the error message below.
        const std::string word(s.substr(p, keyword));
        p += keyword;
        std::vector<std::string_view> comments;
        gap(comments);
        bool await = false;
        // JavaScript's "for await (...)" is read as an ordinary loop that carries the comment "for
        // await".
        if (js() && wordAt(p, "await")) {
            await = true;
            p += 5;
            gap(comments);
        }
        std::string src;
        if (!parenthesised(src))
            fail(p, "expected '(' after '" + word + "'");
        pugi::xml_node body;
        pugi::xml_node loop = addLoop(parent, mode, captionFrom(src), src, body);
        applyLead(loop, lead);
        if (await)
            appendComment(loop, "for await");
        addComments(loop, comments);
        readBody(body, {}, loop);
        return loop;
    }

    pugi::xml_node parseDo(pugi::xml_node parent, const Lead& lead)
    {
        p += 2;
        pugi::xml_node body;
        // The condition comes after the body, so the loop is created with an empty caption and
        // Source, and these are filled once "while (...)" has been read.
        pugi::xml_node loop = addLoop(parent, ModeRepeat, "", "", body);
        readBody(body, {}, loop);
        std::vector<std::string_view> comments;
        // Comments between the body and "while", and between "while" and its '(', are added to the
        // loop.
        gap(comments);
        addComments(loop, comments);
        if (!wordAt(p, "while"))
            fail(p, "expected 'while' after the body of 'do'");
        p += 5;
        comments.clear();
        gap(comments);
        addComments(loop, comments);
        std::string cond;
        if (!parenthesised(cond))
            fail(p, "expected '(' after 'while'");
        consumeSemicolon();
        setAttr(loop, "Source", cond);
        setCaption(loop, captionFrom(cond));
        // The lead is applied last, after the loop's own attributes have been set.
        applyLead(loop, lead);
        return loop;
    }

    // The text of a case label, up to its ':'.
    size_t labelEnd(size_t q)
    {
        char prev = 0;
        std::string_view prevWord;
        size_t i = q;
        while (i < s.size()) {
            const char c = s[i];
            if (isBlank(c) || c == '\n') {
                ++i;
                continue;
            }
            const size_t e = skipLiteral(i, prev, prevWord);
            if (e != i) {
                i = e;
                prev = '"';
                continue;
            }
            // "::" is skipped, so "case Color::Red:" ends at its last colon.
            if (c == ':' && at(i + 1, ':')) {
                i += 2;
                continue;
            }
            if (c == ':')
                return i;
            if (c == '(' || c == '[') {
                i = matchClose(i);
                prev = ')';
                continue;
            }
            // A brace or ';' before any ':' means the label never closes.
            if (c == '{' || c == '}' || c == ';')
                fail(q, "expected ':' after the case label");
            // "case 1 ->" is the arrow form; npos tells the caller to keep the switch as text.
            if (c == '-' && at(i + 1, '>'))
                return npos;
            if (isIdentChar(c)) {
                prevWord = wordFrom(i);
                i += prevWord.size();
                prev = 'a';
                continue;
            }
            prev = c;
            ++i;
        }
        fail(q, "expected ':' after the case label");
    }

    // A switch statement, or a null node when its cases are of the arrow form, which stays text.
    pugi::xml_node parseSwitch(pugi::xml_node parent, const Lead& lead)
    {
        p += 6;
        std::vector<std::string_view> comments;
        gap(comments);
        std::string src;
        if (!parenthesised(src))
            fail(p, "expected '(' after 'switch'");
        gap(comments);
        if (!at(p, '{'))
            fail(p, "expected '{' after the switch head");
        const size_t open = p;
        {
            // Only the first label, past any comments, is tested for the arrow form; a mix found
            // later is an error in parseSwitchBody.
            const size_t k = skipSpace(open + 1);
            size_t first = k;
            // Skip comments before the first label.
            while (first < s.size() && isCommentAt(first))
                first = skipSpace(skipLiteral(first, 0, {}));
            if (wordAt(first, "case") && labelEnd(first + 4) == npos)
                return {};
        }
        // The switch expression becomes both the caption and the Source of the CASE node.
        pugi::xml_node sw = addNode(parent, "CASE", ModeSwitch, captionFrom(src), src);
        applyLead(sw, lead);
        addComments(sw, comments);
        p = open + 1;
        // parseSwitchBody leaves the position at the switch's '}'.
        if (!parseSwitchBody(sw, open)) {
            // Moving the default part to the end would change where control falls through: the
            // switch stays text, as written.
            parent.remove_child(sw);
            return {};
        }
        ++p;
        consumeSemicolon();
        return sw;
    }

    // True when control can run off the end of a case's statements into the next case.
    static bool fallsThrough(pugi::xml_node part)
    {
        // Runs off the end unless the statements end in a throw, a goto, a plain break, a return
        // or a plain continue.
        return runsOffEnd(part, {"throw", "goto", "break;", "return", "continue;"});
    }

    // The parts of a switch; false when its default part stands before other cases and control
    // falls into it or out of it, which the default part's place at the end cannot keep.
    bool parseSwitchBody(pugi::xml_node sw, size_t open)
    {
        enter();
        // def is the one default node; companions holds the text items for labels that share its
        // statements; last takes trailing comments.
        pugi::xml_node def;
        std::vector<pugi::xml_node> companions;
        pugi::xml_node last = sw;
        // Line comments at the start of a line wait here and become the lead of the next label.
        std::vector<std::pair<size_t, size_t>> pending;
        for (;;) {
            p = skipSpace(p);
            if (p >= s.size())
                fail(open, "unbalanced braces: this '{' is never closed");
            if (s[p] == '}')
                break;
            if (isCommentAt(p)) {
                const size_t e = skipLiteral(p, 0, {});
                // Other comments go to the part read last, except "//" end markers, which are
                // dropped.
                if (s[p + 1] == '/' && isLineStart(p))
                    pending.push_back({p, e});
                else if (!(s[p + 1] == '/' && isEndMarker(s.substr(p + 2, e - p - 2))))
                    appendComment(last, s.substr(p, e - p));
                p = e;
                continue;
            }
            if (!isCaseLabel(p))
                fail(p, "a statement in a switch before its first case label");
            const Lead lead = leadFrom(pending);
            pending.clear();
            std::vector<std::string> labels;
            bool isDefault = false;
            // Stacked labels such as "case 1: case 2:" are gathered into one part.
            for (;;) {
                if (wordAt(p, "case")) {
                    const size_t b = p + 4;
                    const size_t e = labelEnd(b);
                    if (e == npos)
                        fail(b, "a case of the arrow form among the usual ones");
                    labels.push_back(textFrom(b, e));
                    p = e + 1;
                } else {
                    // isCaseLabel has already checked that a ':' follows "default", so one step
                    // past it lands after the colon.
                    p = skipBlanks(p + 7) + 1;
                    isDefault = true;
                }
                const size_t k = skipSpace(p);
                if (!isCaseLabel(k))
                    break;
                p = k;
            }
            pugi::xml_node target;
            if (isDefault) {
                if (!def)
                    def = addNode(sw, "CASE", ModeCaseDefault, "default", "default");
                target = def;
                // Labels that share the default's statements become an empty CASE item right
                // before the default part, into which it falls through.
                if (!labels.empty()) {
                    std::string src;
                    for (const std::string& l : labels)
                        src += (src.empty() ? "" : ": case ") + l;
                    // "case 1: default: x();" gives the text item "1", placed later right before
                    // the default part, into which it falls.
                    companions.push_back(addNode(sw, "CODE", ModeCaseItem, captionFrom(src), src));
                }
                applyLead(def, lead);
            } else {
                std::string src;
                for (const std::string& l : labels)
                    src += (src.empty() ? "" : ": case ") + l;
                target = addNode(sw, "CODE", ModeCaseItem, captionFrom(src), src);
                applyLead(target, lead);
            }
            const Markers markers = isDefault ? Markers{"default", {}} : Markers{};
            // A block right after the label holds the case's statements.
            const size_t k = skipSpace(p);
            // A '{' right after the label is read as its own list first. The list after it, at
            // Level::Case, then reads on until the next label or the switch's '}'.
            if (at(k, '{')) {
                p = k + 1;
                parseList(target, Level::Body, k, markers, target);
                ++p;
                consumeSemicolon();
            }
            parseList(target, Level::Case, open, at(k, '{') ? Markers{} : markers, target);
            last = target;
        }
        for (const auto& [b, e] : pending)
            appendComment(last, s.substr(b, e - b));
        bool keepsMeaning = true;
        if (def && def != sw.last_child()) {
            const pugi::xml_node before = def.previous_sibling();
            // A default that is not last keeps its meaning only if neither it nor the part before
            // it falls through: "case 1: a(); default: b(); break;" falls into default and gives
            // false.
            keepsMeaning = !fallsThrough(def) && !(before && fallsThrough(before));
        }
        if (def && (fl == CFlavour::Cpp || fl == CFlavour::CSharp)) {
            // A default part whose only statement is a plain break is an empty one: the generator
            // writes that break when nothing else in the part is code.
            const pugi::xml_node last = def.last_child();
            // The final child must be a plain "break;" with no comment, and every other child must
            // be CODE that holds only comments or blanks.
            bool onlyBreak =
                last && modeOf(last) == ModeBreak && attrTextOrEmpty(last, "Source") == "break;" &&
                attrTextOrEmpty(last, "Comment").empty() && attrTextOrEmpty(last, "Caption") == "break;";
            for (pugi::xml_node c = def.first_child(); onlyBreak && c != last; c = c.next_sibling())
                onlyBreak = modeOf(c) == ModeCode && !holdsCode(attrTextOrEmpty(c, "Source"));
            if (onlyBreak)
                def.remove_child(last);
        }
        // A switch with no default gets an empty one, and a default found elsewhere is moved to
        // the end.
        if (!def)
            def = addNode(sw, "CASE", ModeCaseDefault, "default", "default");
        else if (def != sw.last_child())
            sw.append_move(def);
        // Each companion item is put right before the default it falls into.
        for (pugi::xml_node c : companions)
            sw.insert_move_before(c, def);
        leave();
        return keepsMeaning;
    }

    pugi::xml_node parseTry(pugi::xml_node parent, const Lead& lead)
    {
        p += 3;
        std::vector<std::string_view> comments;
        gap(comments);
        std::string resources;
        // The parenthesised resources of "try (...)" are kept with their parentheses as the TRY's
        // Source.
        if (at(p, '(')) {
            const size_t close = matchClose(p);
            resources = textFrom(p, close);
            p = close;
            gap(comments);
        }
        if (!at(p, '{'))
            fail(p, "expected '{' after 'try'");
        pugi::xml_node top = addNode(parent, "TRY", ModeTry, "Try", resources);
        addComments(top, comments);
        // The protected statements go into a first EXCEPT part of mode ModeCircleSet; comments
        // found in them are given to the TRY.
        pugi::xml_node body = addNode(top, "EXCEPT", ModeCircleSet, "", "");
        size_t open = p;
        ++p;
        parseList(body, Level::Body, open, {}, top);
        ++p;
        int handlers = 0;
        for (;;) {
            const size_t save = p;
            comments.clear();
            gap(comments);
            std::string clause;
            bool isFinally = false;
            if (wordAt(p, "catch") || wordAt(p, "CATCH")) {
                p += 5;
                gap(comments);
                parenthesised(clause);
                gap(comments);
                // A C# filter "when (...)" is added to the catch clause after a space.
                if (wordAt(p, "when")) {
                    const size_t b = p;
                    p += 4;
                    p = skipSpace(p);
                    if (at(p, '('))
                        p = matchClose(p);
                    clause += (clause.empty() ? "" : " ") + textFrom(b, p);
                    gap(comments);
                }
            } else if (wordAt(p, "finally")) {
                p += 7;
                isFinally = true;
                clause = "finally";
                gap(comments);
            } else {
                // Going back to save leaves the comments read by gap for the statement that comes
                // next.
                p = save;
                break;
            }
            if (!at(p, '{'))
                fail(p, "expected '{' to start the handler");
            if (handlers > 0)
                top = wrapInTry(parent, top);
            addComments(top, comments);
            // A catch without a clause gets the caption "Except".
            const std::string caption = isFinally        ? "finally"
                                        : clause.empty() ? "Except"
                                                         : captionFrom(clause);
            pugi::xml_node part = isFinally ? addNode(top, "FINALLY", ModeFinally, caption, "")
                                            : addNode(top, "EXCEPT", ModeCatch, caption, clause);
            open = p;
            ++p;
            parseList(part, Level::Body, open, Markers{"Except", caption}, top);
            ++p;
            ++handlers;
        }
        // A try with no handler still gets an empty Except part.
        if (handlers == 0)
            addNode(top, "EXCEPT", ModeCatch, "Except", "");
        consumeSemicolon();
        // The lead goes on top, which after several handlers is the node from the last wrapInTry
        // call.
        applyLead(top, lead);
        return top;
    }
};

} // namespace

// Returns whatever read returns, which is true only when own code's root head was named.
bool readCFamily(std::string_view text, CFlavour flavour, pugi::xml_node root)
{
    Reader reader(text, flavour);
    return reader.read(root);
}

} // namespace ostrel::import
