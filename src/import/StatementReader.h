#pragma once

// The part every reader shares: walking a list of statements, turning the comment lines directly
// above a statement into its caption and comment, gathering runs of simple statements into CODE
// nodes, and keeping every other comment in the Source or Comment of the statement it belongs to.
// A reader adds how its language spells comments, statements and the ends of lists.

#include "import/ImportTree.h"

#include <pugixml.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel::import {

// Comment lines directly above a statement: the first is its caption, the others its comment.
struct Lead
{
    bool has = false;
    std::string caption;
    std::string comment;
};

// Captions that, as the first comment of a fixed part (a branch, a handler, the default part),
// are the part's own caption rather than that of the statement below: the generator writes them.
struct Markers
{
    std::string_view a, b;
    bool match(std::string_view t) const { return (!a.empty() && t == a) || (!b.empty() && t == b); }
};

// Where a list of statements stands: at file level, inside a class or namespace, in a body, or in
// a case of a switch (which ends at the next label).
enum class Level
{
    Top,
    Class,
    Body,
    Case
};

// One statement read from a list: simple text (runs of them become one CODE node) or a node.
struct Item
{
    bool simple;
    std::size_t start, end;
    pugi::xml_node node;
};

class StatementReader
{
public:
    virtual ~StatementReader() = default;

protected:
    static constexpr std::size_t npos = std::string_view::npos;

    explicit StatementReader(std::string_view text);

    std::string_view s;
    // Where each line starts, so that finding a line's start or end costs the same on a minified
    // file's one long line as on short ones.
    std::vector<std::size_t> lineStarts;
    std::size_t p = 0;

    [[noreturn]] void fail(std::size_t at, std::string message) const
    {
        throw ReadError{at, std::move(message)};
    }

    bool at(std::size_t q, char c) const { return q < s.size() && s[q] == c; }
    std::string_view wordFrom(std::size_t q) const;
    std::size_t lineEnd(std::size_t q) const;
    std::size_t lineStart(std::size_t q) const;
    bool isLineStart(std::size_t q) const;
    std::size_t skipBlanks(std::size_t q) const;
    std::size_t skipSpace(std::size_t q) const;
    std::size_t columnOf(std::size_t q) const { return q - lineStart(q); }
    // The text between two offsets, trimmed, with the statement's own indentation taken off; the
    // lines inside a literal that spans lines stay exactly as written.
    std::string textFrom(std::size_t b, std::size_t e) const;
    // The literals between two offsets that span lines (Python's triple-quoted strings), as
    // [start, end) offsets.
    virtual std::vector<std::pair<std::size_t, std::size_t>> multiLineLiterals(std::size_t b,
                                                                               std::size_t e) const
    {
        (void)b;
        (void)e;
        return {};
    }
    void enter();
    void leave() { --depth; }

    static void applyLead(pugi::xml_node node, const Lead& lead);
    // True when control can run past the end of `part`: it does not end with a BREAK, CONTINUE or
    // EXIT node, nor with a CODE whose last line starts with one of `jumps` (the language's own
    // words that leave a block, such as "throw" or "raise").
    static bool runsOffEnd(pugi::xml_node part, std::initializer_list<std::string_view> jumps);
    // Every further handler of a try wraps the TRY before it in a TRY of its own, whose body holds
    // it, so that the handlers are tried in their order. The new TRY.
    static pugi::xml_node wrapInTry(pugi::xml_node parent, pugi::xml_node top);
    static void addComments(pugi::xml_node node, const std::vector<std::string_view>& comments);
    static std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

    // The caption and Comment that comment lines (offsets of each comment) give the statement
    // below them: the first line is the caption, the others the Comment; a doc comment ("///"
    // lines or a "/** */" block) is all Comment.
    Lead leadFrom(const std::vector<std::pair<std::size_t, std::size_t>>& comments) const;
    // Skips blanks, line breaks and comments; the comments are kept for the statement's Comment.
    void gap(std::vector<std::string_view>& comments);
    Item simpleTo(std::size_t start, std::size_t end);
    static Item nodeItem(pugi::xml_node n) { return {false, 0, 0, n}; }
    // A statement that makes no node (a stray ';' after a routine or a block).
    static Item noItem() { return {false, 0, 0, {}}; }
    // The generator's root: its caption and comment lines, its Source and an empty line. The
    // generator writes the root's Source as it stands, so its lines are kept with CR LF breaks,
    // those of the rest of the generated text.
    static std::string rootSourceText(std::string_view text);
    // Reads the root's head (see rootSourceText).
    bool readRootHead(pugi::xml_node root);

    // The statements of one list, below `parent`, until the list's end (which is not consumed).
    // `openAt` is where the list's opening stands, for the message when the file ends first; npos
    // at file level. Comments at the end of the list go to `parent`'s Comment; a trailing comment
    // on the line that opens the list goes to `owner`.
    void parseList(pugi::xml_node parent, Level level, std::size_t openAt, Markers markers,
                   pugi::xml_node owner);

    // The body of a branch, a loop or a handler at p: a block, or one statement. Comments on the
    // header's line go to `owner`.
    void readBody(pugi::xml_node part, Markers markers, pugi::xml_node owner);
    // The one statement of a body that is no block (a branch, a loop body), at p: a line comment
    // right above it is its caption, other comments there go to `owner`; plain code is a CODE.
    void readLoneStatement(pugi::xml_node part, std::vector<std::string_view>& comments,
                           pugi::xml_node owner);
    // After an IF's YES branch: an `else` and its branch, where an `else if` is an IF of its own
    // in the NO branch. Without `else` nothing is read.
    void readElse(const IfParts& ip);

    // What a language adds.
    // True when the keyword `w` stands at q (in the language's letter case).
    virtual bool keywordAt(std::size_t q, std::string_view w) const { return wordFrom(q) == w; }
    // An IF from its keyword at p; only the languages whose else-chains readElse reads need it.
    virtual void readIf(pugi::xml_node parent) { (void)parent; }
    // A block at p ("{ ... }", "begin ... end") into `part`, or an empty statement, with the
    // comments above it given to `owner` first: false when neither stands there. Only the
    // languages that read bodies with readBody need it.
    virtual bool readBlock(pugi::xml_node part, Markers markers, pugi::xml_node owner,
                           const std::vector<std::string_view>& comments)
    {
        (void)part;
        (void)markers;
        (void)owner;
        (void)comments;
        return false;
    }
    virtual bool commentAt(std::size_t q) const = 0;
    virtual std::size_t commentEnd(std::size_t q) = 0;
    // True when the comment at q runs to the end of its line ("//").
    virtual bool isLineComment(std::size_t q) const = 0;
    // The text of a line comment without its mark ("//" here, "#" in Python).
    virtual std::string_view lineCommentText(std::string_view comment) const { return comment.substr(2); }
    // A doc comment line ("///"), given its text after the line comment's mark.
    virtual bool isDocLine(std::string_view text) const { return !text.empty() && text.front() == '/'; }
    // A doc comment block ("/** ... */").
    virtual bool isDocBlock(std::string_view comment) const
    {
        return comment.starts_with("/**") && !comment.starts_with("/**/");
    }
    // True when a string literal that documents the code (a Python docstring) starts at q.
    virtual bool isDocString(std::size_t q) const
    {
        (void)q;
        return false;
    }
    // True when the list ends at p.
    virtual bool listEndsHere(Level level) = 0;
    // The message when the file ends inside a list opened at `openAt`.
    virtual std::string unclosedMessage() const = 0;
    // Closes a class or namespace body that this list opened, as text: the end offset, or npos.
    virtual std::size_t wrapperEnd(int& wrappers)
    {
        (void)wrappers;
        return npos;
    }
    // Ostrel's own code, where comment lines above an empty line are the caption of a statement
    // whose Source is empty.
    bool ownCode = false;

    // True when comment lines, an empty line and then the statement at p still make its caption.
    virtual bool leadSpansBlankLine(Level level, int newlines) const
    {
        (void)level;
        (void)newlines;
        return false;
    }
    virtual Item statement(pugi::xml_node parent, Level level, const Lead& lead, int& wrappers) = 0;

private:
    // How many lists and statements the reader is inside now: enter() and leave() count it, and
    // enter() refuses code deeper than MaxStatementDepth.
    int depth = 0;
};

} // namespace ostrel::import
