#include "codegen/PythonGenerator.h"

#include "codegen/GeneratorMessages.h"
#include "codegen/LineMap.h"
#include "model/NodeKinds.h"
#include "model/TextLines.h"
#include "model/XmlAttributes.h"

#include <string_view>
#include <vector>

namespace ostrel {

namespace {

constexpr int kSpacesPerLevel = 4;

// For each line of a text, whether it starts inside a string literal that an earlier line
// opened (a triple-quoted string, or a string continued by a backslash): such lines are part of
// the string and must not be indented.
std::vector<bool> linesInsideStrings(std::string_view text)
{
    std::vector<bool> inside{false};
    char quote = 0;
    bool triple = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (const size_t lineBreak = lineBreakAt(text, i)) {
            if (quote && !triple)
                quote = 0; // an unterminated short string ends with its line
            inside.push_back(quote != 0);
            i += lineBreak - 1;
            continue;
        }
        if (!quote) {
            if (c == '#') {
                while (i + 1 < text.size() && lineBreakAt(text, i + 1) == 0)
                    ++i;
            } else if (c == '\'' || c == '"') {
                quote = c;
                triple = text.substr(i, 3) == std::string(3, c);
                if (triple)
                    i += 2;
            }
            continue;
        }
        if (c == '\\') {
            // An escaped character; an escaped line break continues the string on the next line.
            if (const size_t lineBreak = lineBreakAt(text, i + 1)) {
                inside.push_back(true);
                i += lineBreak;
            } else {
                ++i;
            }
            continue;
        }
        if (c == quote && (!triple || text.substr(i, 3) == std::string(3, c))) {
            if (triple)
                i += 2;
            quote = 0;
        }
    }
    return inside;
}

bool isBlank(char c)
{
    return (unsigned char)c <= ' ';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view trimmedRight(std::string_view s)
{
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// True when the text holds a line that Python runs: one that is neither blank nor a comment.
bool holdsStatement(std::string_view text)
{
    for (std::string_view line : textLines(text)) {
        line = trimmed(line);
        if (!line.empty() && line.front() != '#')
            return true;
    }
    return false;
}

// A clause head with the colon that ends it, added only when the text does not end with one.
std::string head(std::string_view text)
{
    std::string s(trimmedRight(text));
    if (s.empty() || s.back() != ':')
        s += ':';
    return s;
}

// The comment lines of a text: every line starts with "#", blank ones included, so that a
// caption or comment of several lines never spills into the code.
std::string commentLines(std::string_view text)
{
    std::string out;
    for (std::string_view line : textLines(text)) {
        if (!out.empty())
            out += '\n';
        line = trimmedRight(line);
        out += line.empty() ? std::string("#") : "# " + std::string(line);
    }
    return out;
}

// The lines that Python reads only at the very top of a file: a "#!" line first, an encoding
// declaration on line 1 or 2. Where they end in `src` (after their line break), or 0.
size_t directivesEnd(std::string_view src)
{
    size_t end = 0;
    for (int line = 0; line < 2 && end < src.size(); ++line) {
        size_t e = end;
        while (e < src.size() && lineBreakAt(src, e) == 0)
            ++e;
        const std::string_view l = src.substr(end, e - end);
        const bool cookie = trimmed(l).starts_with("#") && (l.find("coding:") != std::string_view::npos ||
                                                            l.find("coding=") != std::string_view::npos);
        if (!(line == 0 && l.starts_with("#!")) && !cookie)
            break;
        end = e + lineBreakAt(src, e);
    }
    return end;
}

// What the walk does next. Each node is turned into a short list of these, pushed onto one stack,
// so that no document is too deep for the walk.
enum class Op : unsigned char
{
    Enter,     // write `node` and its subtree at `level`
    Comment,   // `text` as lines at `level`, no statement
    Statement, // `text` as lines at `level`, a statement of the block it stands in
    Clause,    // `text` at `level`: the head of an `else`, `except`, `finally` or `case` part
    Open,      // a block starts: the entries after this hold its body
    OpenElse,  // the same for a NO branch, which is left out whole when it holds no statement
    Close,     // the block ends; `pass` at `level` if it holds no statement
    Within,    // `node` (a loop, SWITCH or function) encloses what follows
    Without,   // ... up to here
};

struct Action
{
    Op op;
    int level = 0;
    pugi::xml_node node = {};
    std::string text = {};
};

struct Entry
{
    std::string text;
    int level;
    pugi::xml_node node = {}; // the node that wrote it
};

struct Block
{
    size_t firstEntry; // for a NO branch: its `else:` line
    bool optional;
    bool hasStatement = false;
};

class PythonWalk
{
public:
    explicit PythonWalk(const TCodeGenOptions& options) : m_options(options) {}

    bool run(pugi::xml_node root)
    {
        m_stack.push_back(Action{Op::Enter, 0, root});
        while (!m_stack.empty()) {
            Action a = std::move(m_stack.back());
            m_stack.pop_back();
            if (!perform(a))
                return false;
        }
        return true;
    }

    const QString& error() const { return m_error; }

    std::string text(LineMap* lineMap) const
    {
        std::string out;
        for (const Entry& e : m_entries) {
            const std::vector<std::string_view> lines = textLines(e.text);
            const std::vector<bool> inString = linesInsideStrings(e.text);
            size_t index = 0;
            for (std::string_view line : lines) {
                if (!line.empty() && !(index < inString.size() && inString[index]))
                    out.append(size_t(e.level * kSpacesPerLevel), ' ');
                ++index;
                out.append(line);
                out += '\n';
            }
            if (lineMap)
                lineMap->append(e.node, lines.size());
        }
        return out;
    }

private:
    bool perform(Action& a)
    {
        switch (a.op) {
        case Op::Enter:
            return enter(a.node, a.level);
        case Op::Comment:
        case Op::Clause:
            m_entries.push_back({std::move(a.text), a.level, a.node});
            return true;
        case Op::Statement:
            if (!m_blocks.empty())
                m_blocks.back().hasStatement = true;
            m_entries.push_back({std::move(a.text), a.level, a.node});
            return true;
        case Op::Open:
        case Op::OpenElse:
            // A NO branch starts at the `else:` line just written, so that it can go whole.
            m_blocks.push_back(
                Block{a.op == Op::OpenElse ? m_entries.size() - 1 : m_entries.size(), a.op == Op::OpenElse});
            return true;
        case Op::Close: {
            const Block b = m_blocks.back();
            m_blocks.pop_back();
            if (b.hasStatement)
                return true;
            if (b.optional)
                m_entries.resize(b.firstEntry);
            else
                m_entries.push_back({"pass", a.level});
            return true;
        }
        case Op::Within:
            m_enclosing.push_back(nodeMode(a.node).value_or(ModeFile));
            return true;
        case Op::Without:
            m_enclosing.pop_back();
            return true;
        }
        return true;
    }

    bool enter(pugi::xml_node node, int level)
    {
        if (auto enabled = attrBool(node, "Enabled"); enabled && !*enabled)
            return true;
        const std::optional<int> mode = nodeMode(node);
        if (!mode)
            return fail(modeNotIntegerMessage(node));

        std::vector<Action> plan;
        if (*mode == ModeFile) {
            // The interpreter line and the encoding declaration stay on top, above the caption.
            const std::string_view src = attrTextOrEmpty(node, "Source");
            if (const size_t end = directivesEnd(src))
                plan.push_back({Op::Comment, level, {}, std::string(trimmedRight(src.substr(0, end)))});
        }
        const std::string_view caption = trimmed(attrTextOrEmpty(node, "Caption"));
        if (m_options.AddCaption && !caption.empty())
            plan.push_back({Op::Comment, level, {}, commentLines(caption)});
        if (auto comment = attrText(node, "Comment"); m_options.AddComment && comment && !comment->empty())
            plan.push_back({Op::Comment, level, {}, commentLines(*comment)});
        if (!planConstruct(node, *mode, level, plan))
            return false;
        // The lines of this node's own entries belong to it in the line map.
        for (Action& a : plan) {
            if (a.op == Op::Comment || a.op == Op::Statement || a.op == Op::Clause)
                a.node = node;
        }
        for (auto it = plan.rbegin(); it != plan.rend(); ++it)
            m_stack.push_back(std::move(*it));
        return true;
    }

    bool planConstruct(pugi::xml_node node, int mode, int level, std::vector<Action>& plan)
    {
        const std::string_view src = attrTextOrEmpty(node, "Source");
        const int inner = level + 1;
        switch (mode) {
        case ModeFile:
            if (const std::string_view rest = src.substr(directivesEnd(src)); !trimmed(rest).empty()) {
                plan.push_back({Op::Statement, level, {}, std::string(rest)});
                plan.push_back({Op::Comment, level, {}, std::string()});
            }
            children(node, level, plan);
            return true;
        case ModeCode:
        case ModeReturn:
            if (!trimmed(src).empty())
                plan.push_back(
                    {holdsStatement(src) ? Op::Statement : Op::Comment, level, {}, std::string(src)});
            return true;
        case ModeBreak:
            // A `match` case ends by itself; the break of a CASE item leaves only its trace.
            if (!m_enclosing.empty() && m_enclosing.back() == ModeSwitch)
                plan.push_back({Op::Comment, level, {}, "# break"});
            else
                plan.push_back({Op::Statement, level, {}, "break"});
            return true;
        case ModeContinue:
            plan.push_back({Op::Statement, level, {}, "continue"});
            return true;
        case ModeSet:
            if (!trimmed(src).empty()) {
                // A block with a header: `with open(f) as fh`.
                plan.push_back({Op::Statement, level, {}, head(src)});
                block(node, inner, plan);
                return true;
            }
            children(node, level, plan);
            return true;
        case ModeCircleSet:
        case ModeYes:
        case ModeElse:
        case ModeCatch:
        case ModeFinally:
        case ModeCaseDefault:
            children(node, level, plan);
            return true;
        case ModeFunction:
            plan.push_back({Op::Statement, level, {}, head(src)});
            plan.push_back({Op::Within, level, node});
            block(node, inner, plan);
            plan.push_back({Op::Without});
            plan.push_back({Op::Comment, level, {}, std::string()});
            return true;
        case ModeIf: {
            const pugi::xml_node yes = childAt(node, 0);
            const pugi::xml_node no = childAt(node, 1);
            if (!yes || !no)
                return fail(missingChildMessage(node, yes ? 1 : 0));
            plan.push_back({Op::Statement, level, {}, head("if " + std::string(src))});
            plan.push_back({Op::Open});
            plan.push_back({Op::Enter, inner, yes});
            plan.push_back({Op::Close, inner});
            plan.push_back({Op::Clause, level, {}, "else:"});
            // A NO branch that holds nothing goes whole; one whose statements write no code keeps
            // their caption and comment lines, with `pass`.
            plan.push_back({hasEnabledChild(no) ? Op::Open : Op::OpenElse});
            plan.push_back({Op::Enter, inner, no});
            plan.push_back({Op::Close, inner});
            return true;
        }
        case ModeFor:
        case ModeWhile:
        case ModeRepeat: {
            const pugi::xml_node body = childAt(node, 0);
            if (!body)
                return fail(missingChildMessage(node, 0));
            const char* keyword = mode == ModeFor ? "for " : "while ";
            plan.push_back(
                {Op::Statement,
                 level,
                 {},
                 mode == ModeRepeat ? std::string("while True:") : head(keyword + std::string(src))});
            plan.push_back({Op::Within, level, node});
            plan.push_back({Op::Open});
            plan.push_back({Op::Enter, inner, body});
            if (mode == ModeRepeat) {
                // The test comes last, as in a do-while: the loop ends once it fails.
                plan.push_back({Op::Statement, inner, {}, "if not (" + std::string(trimmed(src)) + "):"});
                plan.push_back({Op::Statement, inner + 1, {}, "break"});
            }
            plan.push_back({Op::Close, inner});
            plan.push_back({Op::Without});
            return true;
        }
        case ModeSwitch: {
            pugi::xml_node last = node.last_child();
            if (!last) {
                return fail(QStringLiteral("%1 has no children; a SWITCH needs at least its default part.")
                                .arg(describeNode(node)));
            }
            plan.push_back({Op::Statement, level, {}, head("match " + std::string(src))});
            plan.push_back({Op::Within, level, node});
            for (pugi::xml_node c = node.first_child(); c != last; c = c.next_sibling())
                plan.push_back({Op::Enter, inner, c});
            if (!hasEnabledChild(last) && lastCaseCapturesAll(last)) {
                // After a case that takes every value, Python refuses another: an empty default
                // part could never run and is left out.
                plan.push_back({Op::Without});
                return true;
            }
            // The last part is the default, whatever it holds: `case _:` always closes the match.
            plan.push_back({Op::Clause, inner, {}, "case _:"});
            plan.push_back({Op::Open});
            plan.push_back({Op::Enter, inner + 1, last});
            plan.push_back({Op::Close, inner + 1});
            plan.push_back({Op::Without});
            return true;
        }
        case ModeCaseItem:
            plan.push_back({Op::Clause, level, {}, head("case " + std::string(src))});
            block(node, inner, plan);
            return true;
        case ModeTry: {
            const pugi::xml_node body = childAt(node, 0);
            const pugi::xml_node handler = childAt(node, 1);
            if (!body || !handler)
                return fail(missingChildMessage(node, body ? 1 : 0));
            plan.push_back({Op::Statement, level, {}, "try:"});
            plan.push_back({Op::Open});
            plan.push_back({Op::Enter, inner, body});
            plan.push_back({Op::Close, inner});
            // The EXCEPT part, then any further EXCEPT or FINALLY parts in their order.
            for (pugi::xml_node c = handler; c; c = c.next_sibling()) {
                const int partMode = modeOf(c);
                if (c != handler && partMode != ModeCatch && partMode != ModeFinally)
                    continue;
                if (partMode == ModeFinally) {
                    plan.push_back({Op::Clause, level, {}, "finally:"});
                } else {
                    const std::string_view clause = trimmed(attrTextOrEmpty(c, "Source"));
                    plan.push_back({Op::Clause,
                                    level,
                                    {},
                                    clause.empty() ? "except:" : head("except " + std::string(clause))});
                }
                plan.push_back({Op::Open});
                plan.push_back({Op::Enter, inner, c});
                plan.push_back({Op::Close, inner});
            }
            return true;
        }
        default:
            return true; // no construct: only the caption and comment lines
        }
    }

    // True when the last enabled CASE item before the default part is a bare name, a pattern
    // that matches every value.
    static bool lastCaseCapturesAll(pugi::xml_node defaultPart)
    {
        for (pugi::xml_node c = defaultPart.previous_sibling(); c; c = c.previous_sibling()) {
            if (auto enabled = attrBool(c, "Enabled"); enabled && !*enabled)
                continue;
            const std::string_view pattern = trimmed(attrTextOrEmpty(c, "Source"));
            if (pattern.empty() || (pattern[0] >= '0' && pattern[0] <= '9'))
                return false;
            for (char ch : pattern) {
                if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                      ch == '_' || (unsigned char)ch >= 0x80))
                    return false;
            }
            return true;
        }
        return false;
    }

    static bool hasEnabledChild(pugi::xml_node node)
    {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (auto enabled = attrBool(c, "Enabled"); !enabled || *enabled)
                return true;
        }
        return false;
    }

    // Every child in order, at `level`.
    static void children(pugi::xml_node node, int level, std::vector<Action>& plan)
    {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            plan.push_back({Op::Enter, level, c});
    }

    // Every child as the body of the clause just planned.
    static void block(pugi::xml_node node, int level, std::vector<Action>& plan)
    {
        plan.push_back({Op::Open});
        children(node, level, plan);
        plan.push_back({Op::Close, level});
    }

    bool fail(QString message)
    {
        m_error = std::move(message);
        return false;
    }

    TCodeGenOptions m_options;
    std::vector<Action> m_stack;
    std::vector<Entry> m_entries;
    std::vector<Block> m_blocks;
    std::vector<int> m_enclosing; // the loops, SWITCHes and functions around the current node
    QString m_error;
};

} // namespace

Result GeneratePython(pugi::xml_node documentElement, const TCodeGenOptions& options, std::string& out,
                      LineMap* lineMap)
{
    out.clear();
    if (lineMap)
        lineMap->clear();
    PythonWalk walk(options);
    if (!walk.run(documentElement))
        return Result::failure(walk.error());
    out = walk.text(lineMap);
    return Result::success();
}

} // namespace ostrel
