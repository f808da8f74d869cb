/*
 * Walks the source text with one cursor, p, and turns lists of statements into nodes below a
 * parent: runs of simple statements become one CODE node, and comment lines become captions,
 * Comments or CODE nodes of their own, depending on where they stand. parseList and readBody drive
 * the walk and call the subclass's statement, readBlock and comment hooks, which move p on
 * themselves. textFrom cuts each node's Source out of the text. enter and leave pair around each
 * nested list or body to bound the depth, and every read error is thrown through fail with the
 * offset where it arose.
 */
#include "import/StatementReader.h"

#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <algorithm>

namespace ostrel::import {

StatementReader::StatementReader(std::string_view text) : s(text)
{
    // Holds the offset where each line begins, in ascending order; a text that ends in a newline
    // also gets s.size(), the start of an empty last line.
    lineStarts.push_back(0);
    for (size_t i = text.find('\n'); i != npos; i = text.find('\n', i + 1))
        lineStarts.push_back(i + 1);
}

std::string_view StatementReader::wordFrom(size_t q) const
{
    size_t e = q;
    while (e < s.size() && isIdentChar(s[e]))
        ++e;
    return s.substr(q, e - q);
}

size_t StatementReader::lineEnd(size_t q) const
{
    // Lines are short: a look ahead finds most ends at once, the table the ends of long lines.
    const size_t near = s.substr(q, 256).find('\n');
    if (near != npos)
        return q + near;
    // upper_bound finds the first line start after q, and the byte before it is the newline that
    // ends q's line; with no later line, the line runs to the end of the text.
    const auto next = std::upper_bound(lineStarts.begin(), lineStarts.end(), q);
    return next == lineStarts.end() ? s.size() : std::min(*next - 1, s.size());
}

size_t StatementReader::lineStart(size_t q) const
{
    // Scans back at most 256 characters: for "ab\ncd" and q = 4 it meets the newline at 2 and
    // returns 3, so columnOf(4) is 1.
    for (size_t i = q; i > 0 && q - i < 256; --i) {
        if (s[i - 1] == '\n')
            return i;
    }
    if (q < 256)
        return 0;
    // lineStarts[0] is 0, so upper_bound never returns begin() and the step back always lands on
    // the last line start at or before q.
    return *(std::upper_bound(lineStarts.begin(), lineStarts.end(), q) - 1);
}

bool StatementReader::isLineStart(size_t q) const
{
    // Only blanks may stand between q and the previous newline or the start of the text; any other
    // character means code stands before q on its line.
    for (size_t i = q; i > 0; --i) {
        if (s[i - 1] == '\n')
            return true;
        if (!isBlank(s[i - 1]))
            return false;
    }
    return true;
}

size_t StatementReader::skipBlanks(size_t q) const
{
    while (q < s.size() && isBlank(s[q]))
        ++q;
    return q;
}

size_t StatementReader::skipSpace(size_t q) const
{
    while (q < s.size() && (isBlank(s[q]) || s[q] == '\n'))
        ++q;
    return q;
}

std::string StatementReader::textFrom(size_t b, size_t e) const
{
    const std::string_view t = trimmed(s.substr(b, e - b));
    if (t.find('\n') == std::string_view::npos)
        return dedent(t, columnOf(b));
    const auto literals = multiLineLiterals(b, e);
    if (literals.empty())
        return dedent(t, columnOf(b));
    // The bounds are strict, so a line that starts exactly at a literal's opening quote is still
    // dedented.
    auto inside = [&](size_t q) {
        for (const auto& [lb, le] : literals) {
            if (q > lb && q < le)
                return true;
        }
        return false;
    };
    // Each later line loses at most as many leading blanks as b stands indented, measured from b
    // rather than from the trimmed start. A line that starts inside a literal keeps its leading
    // blanks, and one that ends inside a literal keeps its trailing blanks.
    const size_t column = columnOf(b);
    const size_t base = size_t(t.data() - s.data());
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i <= t.size();) {
        size_t end = t.find('\n', i);
        if (end == std::string_view::npos)
            end = t.size();
        std::string_view line = t.substr(i, end - i);
        if (i > 0) {
            out += '\n';
            if (!inside(base + i)) {
                size_t k = 0;
                while (k < line.size() && k < column && isBlank(line[k]))
                    ++k;
                line.remove_prefix(k);
            }
        }
        if (!inside(base + end)) {
            while (!line.empty() && isBlank(line.back()))
                line.remove_suffix(1);
        }
        out += line;
        if (end == t.size())
            break;
        i = end + 1;
    }
    return out;
}

void StatementReader::enter()
{
    // Counts one level for each nested list or body; each call needs its leave(), or the count
    // drifts and later code is refused too early.
    if (++depth > MaxStatementDepth)
        fail(p, "statements nest too deeply");
}

void StatementReader::applyLead(pugi::xml_node node, const Lead& lead)
{
    if (lead.has)
        setCaption(node, lead.caption);
    if (!lead.comment.empty())
        appendComment(node, lead.comment);
}

bool StatementReader::runsOffEnd(pugi::xml_node part, std::initializer_list<std::string_view> jumps)
{
    // An empty part has nothing to stop control, so control runs off its end.
    const pugi::xml_node last = part.last_child();
    if (!last)
        return true;
    const int mode = modeOf(last);
    if (mode == ModeBreak || mode == ModeReturn || mode == ModeContinue)
        return false;
    // Other nodes, such as a nested IF or loop, are not looked into, so control is taken to run on
    // past them.
    if (mode != ModeCode)
        return true;
    // Example: the Source "x = 1\nraise E" has the last line "raise E", which starts with "raise",
    // so with jumps {"raise"} the part does not run off its end.
    const std::string_view src = trimmed(attrTextOrEmpty(last, "Source"));
    const size_t lastLine = src.rfind('\n');
    const std::string_view line = trimmed(src.substr(lastLine == npos ? 0 : lastLine + 1));
    for (std::string_view jump : jumps) {
        if (line.starts_with(jump))
            return false;
    }
    return true;
}

pugi::xml_node StatementReader::wrapInTry(pugi::xml_node parent, pugi::xml_node top)
{
    // The new TRY goes in right after top, so it takes top's place among its siblings before top
    // is moved into its EXCEPT body.
    pugi::xml_node outer = checkAllocated(parent.insert_child_after("TRY", top));
    setAttrInt(outer, "Mode", ModeTry);
    setAttr(outer, "Caption", std::string_view("Try"));
    setAttr(outer, "Source", std::string_view());
    setAttr(outer, "Comment", std::string_view());
    pugi::xml_node body = addNode(outer, "EXCEPT", ModeCircleSet, "", "");
    checkAllocated(body.append_move(top));
    return outer;
}

void StatementReader::addComments(pugi::xml_node node, const std::vector<std::string_view>& comments)
{
    for (std::string_view c : comments)
        appendComment(node, c);
}

Lead StatementReader::leadFrom(const std::vector<std::pair<size_t, size_t>>& comments) const
{
    Lead lead;
    bool firstComment = true;
    for (size_t i = 0; i < comments.size(); ++i) {
        const auto [b, e] = comments[i];
        // Each pair is a [start, end) span in s; only a line comment has a mark for
        // lineCommentText to strip, and a block comment is dedented through textFrom.
        const bool block = !isLineComment(b);
        const std::string_view t = block ? s.substr(b, e - b) : lineCommentText(s.substr(b, e - b));
        // Only the first comment can be the caption, and only as a plain line comment; a doc line
        // or a block in first place leaves has false and puts everything in comment, joined by
        // newlines.
        if (i == 0 && !block && !isDocLine(t)) {
            lead.has = true;
            lead.caption = std::string(trimmed(t));
            continue;
        }
        lead.comment += (firstComment ? "" : "\n") + (block ? textFrom(b, e) : std::string(t));
        firstComment = false;
    }
    return lead;
}

void StatementReader::gap(std::vector<std::string_view>& comments)
{
    // Stops at the first character that is neither a space, a line break nor the start of a
    // comment, so p is left on the next statement or at the end of the text.
    for (;;) {
        p = skipSpace(p);
        if (p < s.size() && commentAt(p)) {
            const size_t e = commentEnd(p);
            comments.push_back(s.substr(p, e - p));
            p = e;
            continue;
        }
        return;
    }
}

void StatementReader::readBody(pugi::xml_node part, Markers markers, pugi::xml_node owner)
{
    enter();
    for (;;) {
        // Comments that end on the header's own line go to owner first; skipBlanks does not cross
        // a line break, so this stops at the first newline.
        p = skipBlanks(p);
        if (p < s.size() && commentAt(p) && commentEnd(p) <= lineEnd(p)) {
            const size_t e = commentEnd(p);
            appendComment(owner, s.substr(p, e - p));
            p = e;
            continue;
        }
        break;
    }
    std::vector<std::string_view> comments;
    gap(comments);
    if (p >= s.size())
        fail(p, "a statement is missing at the end of the file");
    // A block is tried first; when readBlock finds none, the body is a single statement.
    if (!readBlock(part, markers, owner, comments))
        readLoneStatement(part, comments, owner);
    leave();
}

void StatementReader::readLoneStatement(pugi::xml_node part, std::vector<std::string_view>& comments,
                                        pugi::xml_node owner)
{
    Lead lead;
    // Only a line comment in first place becomes the caption; the views point into s, so the
    // offset it needs comes from the view's position.
    if (!comments.empty() && isLineComment(size_t(comments.front().data() - s.data()))) {
        lead.has = true;
        lead.caption = std::string(trimmed(lineCommentText(comments.front())));
        comments.erase(comments.begin());
    }
    addComments(owner, comments);
    int wrappers = 0;
    // statement moves p on; a node it builds is already in place, so only simple text needs a CODE
    // here.
    const Item it = statement(part, Level::Body, lead, wrappers);
    if (it.simple) {
        const std::string src = textFrom(it.start, it.end);
        pugi::xml_node n = addNode(part, "CODE", ModeCode, captionFrom(firstLine(src)), src);
        applyLead(n, lead);
    }
}

void StatementReader::readElse(const IfParts& ip)
{
    // Without an else, the comments gap passed over belong to the next statement, so p goes back
    // to save.
    const size_t save = p;
    std::vector<std::string_view> comments;
    gap(comments);
    if (!keywordAt(p, "else")) {
        p = save;
        return;
    }
    addComments(ip.node, comments);
    // Skips the four letters of "else".
    p += 4;
    comments.clear();
    const size_t keep = p;
    gap(comments);
    // An else if becomes an IF of its own inside the NO branch, and the comments between the two
    // keywords go to that branch.
    if (keywordAt(p, "if")) {
        addComments(ip.no, comments);
        readIf(ip.no);
    } else {
        // Going back to keep lets readBody tell the comments on the else line, which go to the IF,
        // from those above the body.
        p = keep;
        readBody(ip.no, {"NO", {}}, ip.node);
    }
}

Item StatementReader::simpleTo(size_t start, size_t end)
{
    // An empty or reversed span is widened to one character, so p always moves on and the list
    // loop cannot stall: start 10 and end 10 give the span 10 to 11.
    if (end <= start)
        end = start + 1;
    p = std::min(end, s.size());
    return {true, start, p, {}};
}

bool StatementReader::readRootHead(pugi::xml_node root)
{
    bool named = false;
    size_t e = lineEnd(p);
    // A first line starting with "//" gives the root's caption, and each "//" line right below it
    // gives a line of the root's Comment.
    if (s.substr(p, 2) == "//") {
        setCaption(root, trimmed(s.substr(p + 2, e - p - 2)));
        named = true;
        p = std::min(e + 1, s.size());
        while (p < s.size() && s.substr(p, 2) == "//") {
            e = lineEnd(p);
            appendComment(root, s.substr(p + 2, e - p - 2));
            p = std::min(e + 1, s.size());
        }
    }
    const size_t start = p;
    size_t end = p;
    // The Source runs up to the first blank line, which is consumed. end stays at the end of the
    // last non-blank line, so no trailing newline is kept; without a blank line the rest of the
    // text is taken.
    while (p < s.size()) {
        e = lineEnd(p);
        const bool blank = trimmed(s.substr(p, e - p)).empty();
        if (!blank)
            end = e;
        p = std::min(e + 1, s.size());
        if (blank)
            break;
    }
    setAttr(root, "Source", rootSourceText(s.substr(start, end > start ? end - start : 0)));
    return named;
}

std::string StatementReader::rootSourceText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Example: "a\nb" becomes "a\r\nb".
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void StatementReader::parseList(pugi::xml_node parent, Level level, size_t openAt, Markers markers,
                                pugi::xml_node owner)
{
    enter();
    std::vector<std::pair<size_t, size_t>> pending; // own-line line comments waiting for a statement
    // The span [runStart, runEnd) is the current run of simple statements, with npos when none is
    // open; runLead and runStatements go with it.
    size_t runStart = npos, runEnd = 0;
    Lead runLead;
    // The node or run that a comment later on the same line attaches to; blank lines and own-line
    // comments clear it.
    pugi::xml_node lastNode = owner;
    bool lastIsRun = false;
    // Stays true until the first statement or comment node, so only the list's very first line
    // comment can be matched against markers.
    bool atStart = true;
    // Counts the open class or namespace bodies: statement raises it and wrapperEnd closes them.
    int wrappers = 0;

    int runStatements = 0;

    auto codeNode = [&](size_t b, size_t e, const Lead& lead, int statements) {
        const std::string src = textFrom(b, e);
        // A comment's or docstring's marks never reach the caption.
        const bool remark = commentAt(b) || isDocString(b);
        // A count above one tells codeCaption that the CODE holds a run of several statements.
        pugi::xml_node n = addNode(parent, "CODE", ModeCode,
                                   remark ? captionOfComment(src) : codeCaption(src, statements > 1), src);
        applyLead(n, lead);
        return n;
    };
    auto closeRun = [&] {
        if (runStart == npos)
            return;
        lastNode = codeNode(runStart, runEnd, runLead, runStatements);
        runStart = npos;
    };
    // Comment lines that no statement follows directly are text of their own.
    auto detachedComments = [&] {
        if (pending.empty())
            return;
        closeRun();
        // The generator writes such a CODE's caption on a line of its own above its comment lines.
        Lead lead;
        // With at least two lines, the first becomes the caption only when it equals the caption
        // that captionOfComment derives from the rest; otherwise every line, the first included,
        // stays in the Source.
        if (pending.size() > 1) {
            const auto [b, e] = pending.front();
            const std::string_view first = trimmed(lineCommentText(s.substr(b, e - b)));
            if (isLineComment(b) && !first.empty() &&
                first == captionOfComment(textFrom(pending[1].first, pending.back().second))) {
                lead.has = true;
                lead.caption = std::string(first);
                pending.erase(pending.begin());
            }
        }
        lastNode = codeNode(pending.front().first, pending.back().second, lead, 1);
        lastIsRun = false;
        pending.clear();
    };
    auto leadOf = [&] {
        Lead lead = leadFrom(pending);
        pending.clear();
        return lead;
    };
    auto addSimple = [&](size_t b, size_t e, bool hadLead, Lead lead) {
        // A statement with comment lines above it always starts a new run, so its caption is not
        // shared with the statements before it.
        if (runStart != npos && !hadLead) {
            runEnd = e;
            ++runStatements;
        } else {
            closeRun();
            runStart = b;
            runEnd = e;
            runLead = std::move(lead);
            runStatements = 1;
        }
        lastIsRun = true;
    };

    for (;;) {
        // Counts the line breaks crossed: two or more mean at least one blank line, which ends the
        // run and detaches waiting comments unless the language lets the lead span it.
        int newlines = 0;
        while (p < s.size() && (isBlank(s[p]) || s[p] == '\n')) {
            newlines += s[p] == '\n';
            ++p;
        }
        if (newlines >= 2 && !(p < s.size() && !pending.empty() && leadSpansBlankLine(level, newlines))) {
            if (ownCode && !pending.empty()) {
                // The generator wrote a caption line and an empty Source.
                closeRun();
                lastNode = addNode(parent, "CODE", ModeCode, "", "");
                // leadOf clears pending, so detachedComments below finds nothing left.
                applyLead(lastNode, leadOf());
                atStart = false;
            }
            detachedComments();
            closeRun();
            // After a blank line, nothing above can take a comment that follows later on the same
            // line.
            lastNode = {};
            lastIsRun = false;
        }
        if (p >= s.size()) {
            if (openAt != npos)
                fail(openAt, unclosedMessage());
            if (wrappers > 0)
                fail(p, "unbalanced braces: a class or namespace body is never closed");
            break;
        }
        const bool ownLine = isLineStart(p);
        // While a class or namespace body is open, its closing text is tried first and joins the
        // run of simple text.
        if (wrappers > 0) {
            const size_t b = p;
            const size_t e = wrapperEnd(wrappers);
            if (e != npos) {
                p = e;
                const bool hadLead = !pending.empty();
                addSimple(b, e, hadLead, leadOf());
                continue;
            }
        }
        if (listEndsHere(level))
            break;
        if (commentAt(p)) {
            const size_t e = commentEnd(p);
            const std::string_view text = s.substr(p, e - p);
            const bool line = isLineComment(p);
            // For a comment after code: inside a run, widening runEnd keeps it in the CODE's
            // Source; after a node it joins that node's Comment, except a line comment that
            // isEndMarker accepts, which is passed over; with no node it waits as a lead.
            if (!ownLine) {
                // A comment after code on the same line stays with that code.
                if (lastIsRun && runStart != npos)
                    runEnd = e;
                else if (lastNode && !(line && isEndMarker(lineCommentText(text))))
                    appendComment(lastNode, text);
                else if (!lastNode)
                    pending.push_back({p, e});
                p = e;
                continue;
            }
            if (line) {
                const std::string_view t = trimmed(lineCommentText(text));
                // Only the list's first line comment, with nothing pending before it, can be the
                // marker caption of the fixed part.
                if (atStart && pending.empty() && markers.match(t)) {
                    setCaption(parent, t);
                    atStart = false;
                    p = e;
                    continue;
                }
                pending.push_back({p, e});
                // Clearing lastNode stops a later same-line comment from reaching the node above
                // these lines.
                lastNode = {};
                lastIsRun = false;
                p = e;
                continue;
            }
            // A doc comment right above a statement is that statement's Comment.
            if (isDocBlock(text)) {
                // The doc block must end its line, and the next line must hold a statement rather
                // than a blank, a closing brace or another comment; otherwise the block becomes a
                // CODE of its own below.
                size_t k = skipBlanks(e);
                if (at(k, '\n')) {
                    k = skipBlanks(k + 1);
                    if (k < s.size() && s[k] != '\n' && s[k] != '}' && !commentAt(k)) {
                        pending.push_back({p, e});
                        lastNode = {};
                        lastIsRun = false;
                        p = e;
                        continue;
                    }
                }
            }
            // A block comment on lines of its own is a CODE node of its own.
            closeRun();
            lastNode = codeNode(p, e, leadOf(), 1);
            lastIsRun = false;
            atStart = false;
            p = e;
            continue;
        }
        atStart = false;
        const bool hadLead = !pending.empty();
        Lead lead = leadOf();
        // Inside an open wrapper, statements are read at class level whatever this list is.
        const Item it = statement(parent, wrappers > 0 ? Level::Class : level, lead, wrappers);
        if (!it.simple && !it.node) {
            // An empty statement: it stays in the run of code it ends, and after a node it is the
            // separator the generator writes anyway.
            if (lastIsRun && runStart != npos) {
                runEnd = p;
            } else if (lead.has) {
                // An empty statement has no node to carry the lead, so the caption and comment go
                // to the node before it, or to parent when there is none.
                const pugi::xml_node target = lastNode ? lastNode : parent;
                appendComment(target, lead.caption);
                if (!lead.comment.empty())
                    appendComment(target, lead.comment);
            }
            continue;
        }
        if (it.simple) {
            addSimple(it.start, it.end, hadLead, std::move(lead));
        } else {
            // The statement's node is in place already; the run before it goes in front of it.
            if (runStart != npos) {
                // closeRun appends the run's CODE after the node that statement already appended,
                // so the CODE is moved in front of that node to keep the text's order.
                closeRun();
                parent.insert_move_before(lastNode, it.node);
            }
            lastNode = it.node;
            lastIsRun = false;
        }
    }
    closeRun();
    if (!pending.empty() && level == Level::Case && p < s.size()) {
        // Comment lines right above the next case label are that label's caption.
        p = pending.front().first;
        pending.clear();
    }
    // Comment lines left over become a CODE of their own at file level; in any nested list they
    // join parent's Comment.
    if (!pending.empty()) {
        if (level == Level::Top) {
            detachedComments();
        } else {
            for (const auto& [b, e] : pending)
                appendComment(parent, s.substr(b, e - b));
        }
    }
    leave();
}

} // namespace ostrel::import
