#include "codegen/CodeGenerator.h"

#include "codegen/GeneratorMessages.h"
#include "codegen/LineMap.h"
#include "codegen/PythonGenerator.h"

#include "model/NodeKinds.h"
#include "model/TextLines.h"
#include "model/XmlAttributes.h"

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

namespace {

// Number of lines a text splits into: CR LF, CR and LF each end a line, and the text after the
// last break is a line too (the entry is always followed by CR LF when it is joined).
size_t lineCountOf(std::string_view text)
{
    size_t n = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (const size_t lineBreak = lineBreakAt(text, i)) {
            ++n;
            i += lineBreak - 1;
        }
    }
    return n;
}

// The text after the last line break.
std::string_view lastLineOf(std::string_view text)
{
    const size_t at = text.find_last_of("\r\n");
    return at == std::string_view::npos ? text : text.substr(at + 1);
}

// For each line of a C-style text, whether it starts inside a literal that an earlier line
// opened: a Java text block or CSharp raw string ("\"\"\""), a CSharp verbatim string (@"), a C++
// raw string (R"d(...)d"), a JavaScript template literal, or a string continued by a backslash.
// Such lines are the literal's text and are never indented.
std::vector<bool> linesInsideLiterals(std::string_view t, GeneratorUnit unit)
{
    std::vector<bool> inside{false};
    const bool js = unit == GeneratorUnit::XMLJavaScript;
    const bool csharp = unit == GeneratorUnit::XMLCSharp;
    const bool cpp = unit == GeneratorUnit::XMLCpp;
    // Moves to the next line break at or after i, noting whether the next line is inside.
    for (size_t i = 0; i < t.size(); ++i) {
        if (const size_t lineBreak = lineBreakAt(t, i)) {
            inside.push_back(false);
            i += lineBreak - 1;
            continue;
        }
        const char c = t[i];
        // Scans a literal from `from` to its end `close` (exclusive), noting each line break.
        auto through = [&](size_t from, auto atEnd, bool escapes, char doubled = 0) {
            size_t k = from;
            while (k < t.size()) {
                if (doubled && t[k] == doubled && k + 1 < t.size() && t[k + 1] == doubled) {
                    k += 2;
                    continue;
                }
                if (escapes && t[k] == '\\' && k + 1 < t.size()) {
                    if (const size_t lb = lineBreakAt(t, k + 1)) {
                        inside.push_back(true);
                        k += 1 + lb;
                    } else {
                        k += 2;
                    }
                    continue;
                }
                if (const size_t end = atEnd(k))
                    return end;
                if (const size_t lb = lineBreakAt(t, k)) {
                    inside.push_back(true);
                    k += lb;
                    continue;
                }
                ++k;
            }
            return t.size();
        };
        if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
            while (i + 1 < t.size() && lineBreakAt(t, i + 1) == 0)
                ++i;
        } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            const size_t end = t.find("*/", i + 2);
            const size_t stop = end == std::string_view::npos ? t.size() : end + 2;
            for (size_t k = i + 2; k < stop; ++k) {
                if (const size_t lb = lineBreakAt(t, k)) {
                    inside.push_back(false); // a comment's lines are indented like code
                    k += lb - 1;
                }
            }
            i = stop - 1;
        } else if (c == '`' && js) {
            i = through(
                    i + 1, [&](size_t k) -> size_t { return t[k] == '`' ? k + 1 : 0; }, true) -
                1;
        } else if (c == '"' && t.substr(i, 3) == "\"\"\"" && !js && !cpp) {
            size_t n = 3;
            while (i + n < t.size() && t[i + n] == '"')
                ++n;
            const std::string quotes(n, '"');
            i = through(
                    i + n, [&](size_t k) -> size_t { return t.substr(k, n) == quotes ? k + n : 0; },
                    unit == GeneratorUnit::XMLJava) -
                1;
        } else if (c == '"' && csharp && i > 0 && (t[i - 1] == '@' || (i > 1 && t[i - 2] == '@'))) {
            // "" inside a verbatim string is a quote: the scan stops only at a lone one.
            i = through(
                    i + 1, [&](size_t k) -> size_t { return t[k] == '"' ? k + 1 : 0; }, false, '"') -
                1;
        } else if (c == '"' && cpp && i > 0 && t[i - 1] == 'R') {
            const size_t open = t.find('(', i);
            if (open == std::string_view::npos)
                continue;
            const std::string close = ")" + std::string(t.substr(i + 1, open - i - 1)) + "\"";
            i = through(
                    open + 1,
                    [&](size_t k) -> size_t {
                        return t.substr(k, close.size()) == close ? k + close.size() : 0;
                    },
                    false) -
                1;
        } else if (c == '"' || c == '\'') {
            i = through(
                    i + 1,
                    [&](size_t k) -> size_t {
                        if (t[k] == c)
                            return k + 1;
                        return lineBreakAt(t, k) ? k : 0; // a short literal ends with its line
                    },
                    true) -
                1;
        }
    }
    return inside;
}

bool isBlankOrControl(char c)
{
    return (unsigned char)c <= ' ';
}

// The caption with CR and LF deleted and blanks and control characters trimmed off both ends.
std::string cleanedCaption(std::string_view caption)
{
    std::string s;
    s.reserve(caption.size());
    for (char c : caption) {
        if (c != '\r' && c != '\n')
            s += c;
    }
    size_t b = 0;
    size_t e = s.size();
    while (b < e && isBlankOrControl(s[b]))
        ++b;
    while (e > b && isBlankOrControl(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string sourceOf(pugi::xml_node node)
{
    return std::string(attrTextOrEmpty(node, "Source"));
}

// A comment of several lines as comment lines: `mark` in front of every line, the line breaks
// kept as they are. A break at the very end starts no further line.
std::string commentLines(std::string_view text, std::string_view mark)
{
    std::string out(mark);
    for (size_t i = 0; i < text.size(); ++i) {
        if (const size_t lineBreak = lineBreakAt(text, i)) {
            if (i + lineBreak == text.size())
                break;
            out.append(text.substr(i, lineBreak));
            out.append(mark);
            i += lineBreak - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

// True when a line of C-style text is a statement: neither blank nor a "//" comment.
bool holdsStatement(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i < text.size() && lineBreakAt(text, i) == 0 && text.substr(i, 2) != "//")
            return true;
        while (i < text.size() && lineBreakAt(text, i) == 0)
            ++i;
        i += lineBreakAt(text, i);
    }
    return false;
}

// One entry of the output. The generated text is the entries in order: each line of an entry
// gets `level` indent strings in front. The document element's own entries are joined as they
// are, without splitting them into lines.
struct Entry
{
    std::string text;
    int level;
    bool raw;
    pugi::xml_node node; // the node that wrote it
};

// What a node's construct does, one step after the other. Children are reached through the
// steps, so the order of the output is the order of the steps.
enum class StepKind : unsigned char
{
    Line,         // append `text`
    Child,        // take over child `index`
    Children,     // take over each child in order
    SwitchItems,  // all children but the last, then `text`, then the last child
    CatchLine,    // `text` + Source of child 1 + `tail`
    TryParts,     // each part after the body: its clause line, "{", the part, and "}" between parts
    Separator,    // the long-block separator
    DefaultBreak, // "break;" when the default part just written holds no statement
};

struct Step
{
    StepKind kind;
    bool indented = false;
    int index = 0;
    std::string text;
    const char* tail = "";
};

// The list of one node step: how many entries it holds and how many lines its text has.
struct List
{
    int level;
    bool root;
    size_t entries = 0;
    size_t lines = 0;
    size_t lastOwn = size_t(-1); // index in the entries of this step's last own entry
    pugi::xml_node node = {};    // the node of the step
};

// A node step in progress. Deep documents must not exhaust the call stack, so the walk keeps
// its own stack of these instead of recursing.
struct Frame
{
    pugi::xml_node node;
    List list;
    size_t firstStep; // this frame's steps in the shared step stack: [firstStep, endStep)
    size_t nextStep;
    size_t endStep;
    pugi::xml_node cursor; // the next child of a Children, SwitchItems or TryParts step
    bool started = false;
    size_t mark = 0; // where the default part of a SWITCH starts in the entries
};

class Walk
{
public:
    Walk(GeneratorUnit unit, const TCodeGenOptions& options)
        : m_unit(unit), m_pascal(unit == GeneratorUnit::XMLPascal),
          m_indentWidth(options.Indent == 0 || options.Indent > 12 ? 5 : options.Indent), m_options(options)
    {
    }

    bool run(pugi::xml_node root)
    {
        if (!enter(root, 0, true))
            return false;
        while (!m_frames.empty()) {
            if (!advance())
                return false;
        }
        return true;
    }

    const QString& error() const { return m_error; }

    std::string text(LineMap* lineMap) const
    {
        if (lineMap) {
            for (const Entry& e : m_entries)
                lineMap->append(e.node, lineCountOf(e.text));
        }
        std::string out;
        size_t size = 0;
        for (const Entry& e : m_entries)
            size += e.text.size() + 2 + size_t(e.level * m_indentWidth);
        out.reserve(size);
        for (const Entry& e : m_entries) {
            if (e.raw) {
                out += e.text;
                out += "\r\n";
                continue;
            }
            const std::string_view t = e.text;
            // Lines inside a literal that spans lines are its text: they are not indented.
            std::vector<bool> inLiteral;
            if (e.level > 0 && t.find_first_of("\r\n") != std::string_view::npos &&
                t.find_first_of("\"'`") != std::string_view::npos)
                inLiteral = linesInsideLiterals(t, m_unit);
            size_t start = 0;
            for (size_t line = 0;; ++line) {
                if (line >= inLiteral.size() || !inLiteral[line])
                    out.append(size_t(e.level * m_indentWidth), ' ');
                size_t i = start;
                while (i < t.size() && lineBreakAt(t, i) == 0)
                    ++i;
                out.append(t.substr(start, i - start));
                out += "\r\n";
                if (i >= t.size())
                    break;
                start = i + lineBreakAt(t, i);
            }
        }
        return out;
    }

private:
    void add(List& list, std::string text)
    {
        list.lines += lineCountOf(text);
        list.entries += 1;
        list.lastOwn = m_entries.size();
        m_entries.push_back({std::move(text), list.level, list.root, list.node});
    }

    bool fail(QString message)
    {
        m_error = std::move(message);
        return false;
    }

    // The long-block separator: an empty entry after a list of more than 10 entries whose last
    // entry is not empty. A line taken over indented is never empty: it holds the indent string.
    void separate(List& list)
    {
        if (list.entries <= 10 || m_entries.empty())
            return;
        const Entry& last = m_entries.back();
        bool empty;
        if (list.lastOwn == m_entries.size() - 1)
            empty = last.text.empty();
        else
            empty = last.level == list.level && lastLineOf(last.text).empty();
        if (!empty)
            add(list, std::string());
    }

    // Starts the step of one node: its caption and comment lines, then the plan of its
    // construct. A disabled node contributes nothing and starts no step.
    bool enter(pugi::xml_node node, int level, bool root)
    {
        if (auto enabled = attrBool(node, "Enabled"); enabled && !*enabled)
            return true;

        List list{level, root};
        list.node = node;
        const std::string caption = cleanedCaption(attrTextOrEmpty(node, "Caption"));
        if (m_options.AddCaption && !caption.empty())
            add(list, "//" + caption);
        if (auto comment = attrText(node, "Comment"); m_options.AddComment && comment && !comment->empty())
            add(list, commentLines(*comment, "//"));

        const std::optional<int> mode = nodeMode(node);
        if (!mode)
            return fail(modeNotIntegerMessage(node));
        const size_t begin = m_steps.size();
        if (m_pascal)
            planPascal(node, *mode, caption);
        else
            planC(node, *mode, caption);
        m_frames.push_back(Frame{node, list, begin, begin, m_steps.size(), {}, false});
        return true;
    }

    // Runs the next step of the innermost node step, or finishes that step.
    bool advance()
    {
        const size_t fi = m_frames.size() - 1;
        Frame& f = m_frames[fi];
        if (f.nextStep == f.endStep) {
            const size_t lines = f.list.lines;
            m_steps.resize(f.firstStep); // the innermost frame's steps are the last ones
            m_frames.pop_back();
            if (!m_frames.empty()) {
                List& parent = m_frames.back().list;
                parent.entries += lines;
                parent.lines += lines;
            }
            return true;
        }
        Step& s = m_steps[f.nextStep];
        const int childLevel = f.list.level + (s.indented ? 1 : 0);
        switch (s.kind) {
        case StepKind::Line:
            add(f.list, std::move(s.text));
            ++f.nextStep;
            return true;
        case StepKind::Separator:
            separate(f.list);
            ++f.nextStep;
            return true;
        case StepKind::CatchLine: {
            pugi::xml_node c = childAt(f.node, 1);
            if (!c)
                return missingChild(f.node, 1);
            add(f.list, s.text + sourceOf(c) + s.tail);
            ++f.nextStep;
            return true;
        }
        case StepKind::DefaultBreak: {
            ++f.nextStep;
            for (size_t i = f.mark; i < m_entries.size(); ++i) {
                if (holdsStatement(m_entries[i].text))
                    return true;
            }
            // A label cannot end a block: the empty default part gets a statement.
            f.list.entries += 1;
            f.list.lines += 1;
            m_entries.push_back({"break;", f.list.level + 2, f.list.root, f.list.node});
            return true;
        }
        case StepKind::TryParts: {
            if (!f.started) {
                f.cursor = childAt(f.node, 1);
                if (!f.cursor)
                    return missingChild(f.node, 1);
                f.started = true;
            } else {
                while (f.cursor && modeOf(f.cursor) != ModeCatch && modeOf(f.cursor) != ModeFinally)
                    f.cursor = f.cursor.next_sibling();
                if (!f.cursor) {
                    f.started = false;
                    ++f.nextStep;
                    return true;
                }
                add(f.list, "}");
            }
            const pugi::xml_node c = f.cursor;
            f.cursor = c.next_sibling();
            add(f.list, clauseOf(c));
            add(f.list, "{");
            return enter(c, childLevel, false);
        }
        case StepKind::Child: {
            pugi::xml_node c = childAt(f.node, s.index);
            if (!c)
                return missingChild(f.node, s.index);
            ++f.nextStep;
            return enter(c, childLevel, false);
        }
        case StepKind::Children: {
            if (!f.started) {
                f.cursor = f.node.first_child();
                f.started = true;
            }
            if (!f.cursor) {
                f.started = false;
                ++f.nextStep;
                return true;
            }
            const pugi::xml_node c = f.cursor;
            f.cursor = c.next_sibling();
            return enter(c, childLevel, false);
        }
        case StepKind::SwitchItems: {
            if (!f.started) {
                f.cursor = f.node.first_child();
                if (!f.cursor) {
                    return fail(
                        QStringLiteral("%1 has no children; a SWITCH needs at least its default part.")
                            .arg(describeNode(f.node)));
                }
                f.started = true;
            }
            const pugi::xml_node c = f.cursor;
            if (c.next_sibling()) {
                f.cursor = c.next_sibling();
                return enter(c, childLevel, false);
            }
            // The last child is the default part, announced by its own line.
            add(f.list, std::move(s.text));
            f.mark = m_entries.size();
            f.started = false;
            ++f.nextStep;
            return enter(c, childLevel, false);
        }
        }
        return true;
    }

    bool missingChild(pugi::xml_node node, int index) { return fail(missingChildMessage(node, index)); }

    void line(std::string text) { m_steps.push_back(Step{StepKind::Line, false, 0, std::move(text)}); }
    void child(int index) { m_steps.push_back(Step{StepKind::Child, true, index, {}}); }
    void children(bool indented) { m_steps.push_back(Step{StepKind::Children, indented, 0, {}}); }
    void switchItems(std::string defaultLine)
    {
        m_steps.push_back(Step{StepKind::SwitchItems, true, 0, std::move(defaultLine)});
    }
    void catchLine(std::string head, const char* tail)
    {
        m_steps.push_back(Step{StepKind::CatchLine, false, 1, std::move(head), tail});
    }
    void separator() { m_steps.push_back(Step{StepKind::Separator, false, 0, {}}); }
    void step(StepKind kind, bool indented = false) { m_steps.push_back(Step{kind, indented, 0, {}}); }

    // The line that opens a part of a TRY in Java, CSharp and JavaScript. A handler without a
    // clause is written bare where the language allows it.
    std::string clauseOf(pugi::xml_node part) const
    {
        if (modeOf(part) == ModeFinally)
            return "finally";
        const std::string src = sourceOf(part);
        if (src.empty() && m_unit != GeneratorUnit::XMLJava)
            return "catch";
        return "catch (" + src + ")";
    }

    std::string indentString() const { return std::string(size_t(m_indentWidth), ' '); }

    // The constructs shared by every language.
    bool planCommon(pugi::xml_node node, int mode)
    {
        switch (mode) {
        case ModeFile:
            line(sourceOf(node));
            line(std::string());
            children(false);
            return true;
        case ModeCode:
        case ModeBreak:
        case ModeContinue:
        case ModeReturn:
            line(sourceOf(node));
            separator();
            return true;
        case ModeSet:
            if (!sourceOf(node).empty()) {
                // A block with a header: `synchronized (x)`, `using (...)`, `with R do`.
                line(sourceOf(node));
                line(m_pascal ? "begin" : "{");
                children(true);
                line(m_pascal ? "end;" : "}");
            } else {
                children(false);
            }
            separator();
            return true;
        case ModeCircleSet:
        case ModeCatch:
        case ModeFinally:
            children(false);
            separator();
            return true;
        case ModeYes:
        case ModeElse:
            children(false);
            return true;
        default:
            return false;
        }
    }

    // The closing line of a C-style construct. Java refuses the empty statement ';' where it
    // cannot be reached (after a case that ends with break), so its blocks close with '}' alone.
    std::string endMarker(const char* what, const std::string& caption) const
    {
        return std::string(m_unit == GeneratorUnit::XMLJava ? "}" : "};") + "  //end of " + what + " [" +
               caption + "]";
    }

    void planC(pugi::xml_node node, int mode, const std::string& caption)
    {
        if (planCommon(node, mode))
            return;
        const std::string src = sourceOf(node);
        switch (mode) {
        case ModeIf:
            line("if (" + src + ")");
            line("{");
            child(0);
            line("}");
            line("else");
            line("{");
            child(1);
            line(endMarker("IF", caption));
            break;
        case ModeFor:
        case ModeWhile:
            if (mode == ModeFor && m_unit == GeneratorUnit::XMLCSharp && src.find(';') == std::string::npos)
                line("foreach (" + src + ")");
            else
                line((mode == ModeFor ? "for (" : "while (") + src + ")");
            line("{");
            child(0);
            line(endMarker(mode == ModeFor ? "FOR" : "WHILE", caption));
            break;
        case ModeRepeat:
            line("do");
            line("{");
            child(0);
            line("} while (" + src + ");");
            break;
        case ModeSwitch:
            line("switch (" + src + ")");
            line("{");
            switchItems(indentString() + "default :");
            if (m_unit == GeneratorUnit::XMLCpp || m_unit == GeneratorUnit::XMLCSharp)
                step(StepKind::DefaultBreak);
            line(endMarker("switch", caption));
            break;
        case ModeCaseItem:
            line("case " + src + " : ");
            line("{");
            children(true);
            line(endMarker("CASE ITEM", caption));
            break;
        case ModeCaseDefault:
            children(true);
            break;
        case ModeTry:
            if (m_unit == GeneratorUnit::XMLCpp) {
                // The macro style some C++ libraries define.
                line("TRY ");
                line("{");
                child(0);
                line("}");
                catchLine("CATCH (", ")");
                line("{");
                child(1);
            } else {
                // A Java TRY's own Source holds its resources; the parts are each handler and
                // the finally part, in their order.
                line(m_unit == GeneratorUnit::XMLJava && !src.empty() ? "try " + src : std::string("try "));
                line("{");
                child(0);
                line("}");
                step(StepKind::TryParts, true);
            }
            line(endMarker("TRY", caption));
            break;
        case ModeFunction:
            line(src);
            line("{");
            children(true);
            line(m_unit == GeneratorUnit::XMLCSharp ? "}" : "};");
            line(std::string()); // a function is always followed by an empty line
            return;
        default:
            return; // no construct: only the caption and comment lines
        }
        separator();
    }

    // A program's main block: a function directly below the Root whose head is empty or only
    // declares (var, const, type, label), after which only text follows (what a compiler leaves
    // unread after the final "end.").
    static bool isMainBlock(pugi::xml_node node)
    {
        if (node.parent().parent().type() != pugi::node_document ||
            !declaresOnly(attrTextOrEmpty(node, "Source")))
            return false;
        for (pugi::xml_node n = node.next_sibling(); n; n = n.next_sibling()) {
            const auto enabled = attrBool(n, "Enabled");
            if ((!enabled || *enabled) && modeOf(n) != ModeCode)
                return false;
        }
        return true;
    }

    // True for an empty head or one that opens with a declaration section's word.
    static bool declaresOnly(std::string_view head)
    {
        if (head.empty())
            return true;
        size_t b = 0;
        while (b < head.size() && (head[b] == ' ' || head[b] == '\t' || head[b] == '\r' || head[b] == '\n'))
            ++b;
        size_t e = b;
        std::string word;
        while (e < head.size() && (std::isalnum((unsigned char)head[e]) || head[e] == '_'))
            word += char(std::tolower((unsigned char)head[e++]));
        return word == "var" || word == "const" || word == "type" || word == "label" ||
               word == "resourcestring" || word == "threadvar";
    }

    void planPascal(pugi::xml_node node, int mode, const std::string& caption)
    {
        if (planCommon(node, mode))
            return;
        const std::string src = sourceOf(node);
        switch (mode) {
        case ModeIf:
            line("if " + src + " then begin");
            child(0);
            line("end else begin");
            child(1);
            line("end;  //end of IF [" + caption + "]");
            break;
        case ModeFor:
        case ModeWhile:
            line((mode == ModeFor ? "for " : "while ") + src + " do begin");
            child(0);
            line((mode == ModeFor ? "end;  //end of FOR [" : "end;  //end of WHILE [") + caption + "]");
            break;
        case ModeRepeat:
            line("repeat");
            child(0);
            line("until " + src + ";");
            break;
        case ModeSwitch:
            line("case " + src + " of");
            switchItems("else");
            line("end;  //end of CASE [" + caption + "]");
            break;
        case ModeCaseItem:
            line(src + " : begin");
            children(true);
            line("end;  //end of CASE ITEM [" + caption + "]");
            break;
        case ModeCaseDefault:
            children(false);
            break;
        case ModeTry:
            line("try ");
            child(0);
            if (const pugi::xml_node part = childAt(node, 1);
                part && modeOf(part) == ModeFinally && sourceOf(part).empty())
                line("finally");
            else
                catchLine(std::string(), "");
            child(1);
            line("end;  //end of TRY [" + caption + "]");
            break;
        case ModeFunction:
            line(src);
            line("begin");
            children(true);
            line(isMainBlock(node) ? "end." : "end;");
            line(std::string());
            return;
        default:
            return;
        }
        separator();
    }

    GeneratorUnit m_unit;
    bool m_pascal;
    int m_indentWidth;
    TCodeGenOptions m_options;
    std::vector<Entry> m_entries;
    std::vector<Step> m_steps;
    std::vector<Frame> m_frames;
    QString m_error;
};

} // namespace

Result GenerateCode(pugi::xml_node documentElement, GeneratorUnit unit, const TCodeGenOptions& options,
                    std::string& out, LineMap* lineMap)
{
    out.clear();
    if (lineMap)
        lineMap->clear();
    setAttrBool(documentElement, "Enabled", true);
    if (unit == GeneratorUnit::XMLPython)
        return GeneratePython(documentElement, options, out, lineMap);
    Walk walk(unit, options);
    if (!walk.run(documentElement))
        return Result::failure(walk.error());
    out = walk.text(lineMap);
    if (unit == GeneratorUnit::XMLJavaScript) {
        out = "<script type=\"text/javascript\">\r" + out + "\r</script>";
        if (lineMap)
            lineMap->prependUnowned(1);
    }
    return Result::success();
}

} // namespace ostrel
