#include "codegen/CodeGenerator.h"

#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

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
        if (text[i] == '\n') {
            ++n;
        } else if (text[i] == '\r') {
            ++n;
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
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

QString describeNode(pugi::xml_node node)
{
    QStringList path;
    for (pugi::xml_node n = node; n.parent().type() == pugi::node_element; n = n.parent()) {
        int index = 0;
        for (pugi::xml_node s = n.previous_sibling(); s; s = s.previous_sibling())
            ++index;
        path.prepend(QString::number(index));
    }
    return QStringLiteral("<%1> \"%2\" at %3")
        .arg(QString::fromUtf8(node.name()), attrQString(node, "Caption"),
             path.isEmpty() ? QStringLiteral("the document element")
                            : QStringLiteral("path ") + path.join(QLatin1Char('/')));
}

// One entry of the output. The generated text is the entries in order: each line of an entry
// gets `level` indent strings in front. The document element's own entries are joined as they
// are, without splitting them into lines.
struct Entry
{
    std::string text;
    int level;
    bool raw;
};

class Walk
{
public:
    Walk(GeneratorUnit unit, const TCodeGenOptions& options)
        : m_pascal(unit == GeneratorUnit::XMLPascal),
          m_indentWidth(options.Indent == 0 || options.Indent > 12 ? 5 : options.Indent),
          m_options(options)
    {
    }

    bool run(pugi::xml_node root)
    {
        size_t lines = 0;
        return generateNode(root, 0, true, lines);
    }

    const QString& error() const { return m_error; }

    std::string text() const
    {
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
            size_t start = 0;
            for (;;) {
                out.append(size_t(e.level * m_indentWidth), ' ');
                size_t i = start;
                while (i < t.size() && t[i] != '\r' && t[i] != '\n')
                    ++i;
                out.append(t.substr(start, i - start));
                out += "\r\n";
                if (i >= t.size())
                    break;
                start = i + ((t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ? 2 : 1);
            }
        }
        return out;
    }

private:
    // The list of one node step: how many entries it holds and how many lines its text has.
    struct List
    {
        int level;
        bool root;
        size_t entries = 0;
        size_t lines = 0;
        size_t lastOwn = size_t(-1); // index in m_entries of this step's last own entry
    };

    void add(List& list, std::string text)
    {
        list.lines += lineCountOf(text);
        list.entries += 1;
        list.lastOwn = m_entries.size();
        m_entries.push_back({std::move(text), list.level, list.root});
    }

    bool child(List& list, pugi::xml_node node, int index, bool indented)
    {
        pugi::xml_node c = childAt(node, index);
        if (!c) {
            m_error = QStringLiteral("%1 has no child %2, which its code needs.").arg(describeNode(node)).arg(index);
            return false;
        }
        return takeOver(list, c, indented);
    }

    bool takeOver(List& list, pugi::xml_node c, bool indented)
    {
        size_t lines = 0;
        if (!generateNode(c, list.level + (indented ? 1 : 0), false, lines))
            return false;
        list.entries += lines;
        list.lines += lines;
        return true;
    }

    bool eachChild(List& list, pugi::xml_node node, bool indented)
    {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (!takeOver(list, c, indented))
                return false;
        }
        return true;
    }

    // The long-block separator: an empty entry after a list of more than 10 entries whose last
    // entry is not empty.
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

    std::string indentString() const { return std::string(size_t(m_indentWidth), ' '); }

    bool generateNode(pugi::xml_node node, int level, bool root, size_t& linesOut)
    {
        linesOut = 0;
        if (auto enabled = attrBool(node, "Enabled"); enabled && !*enabled)
            return true;

        List list{level, root};
        const std::string caption = cleanedCaption(attrTextOrEmpty(node, "Caption"));
        if (m_options.AddCaption && !caption.empty())
            add(list, "//" + caption);
        if (auto comment = attrText(node, "Comment"); m_options.AddComment && comment && !comment->empty())
            add(list, "//" + std::string(*comment));

        const std::optional<int> mode = nodeMode(node);
        if (!mode) {
            m_error = QStringLiteral("%1 has no integer Mode.").arg(describeNode(node));
            return false;
        }
        const bool ok = m_pascal ? pascalConstruct(list, node, *mode, caption)
                                 : cConstruct(list, node, *mode, caption);
        if (!ok)
            return false;
        linesOut = list.lines;
        return true;
    }

    static std::string source(pugi::xml_node node) { return std::string(attrTextOrEmpty(node, "Source")); }

    bool switchChildren(List& list, pugi::xml_node node, const std::string& defaultLine)
    {
        const int n = childCount(node);
        if (n == 0) {
            m_error = QStringLiteral("%1 has no children; a SWITCH needs at least its default part.")
                          .arg(describeNode(node));
            return false;
        }
        pugi::xml_node c = node.first_child();
        for (int i = 0; i < n - 1; ++i, c = c.next_sibling()) {
            if (!takeOver(list, c, true))
                return false;
        }
        add(list, defaultLine);
        return takeOver(list, c, true);
    }

    bool catchSource(pugi::xml_node node, std::string& out)
    {
        pugi::xml_node c = childAt(node, 1);
        if (!c) {
            m_error = QStringLiteral("%1 has no child 1, which its code needs.").arg(describeNode(node));
            return false;
        }
        out = source(c);
        return true;
    }

    bool cConstruct(List& list, pugi::xml_node node, int mode, const std::string& caption)
    {
        const std::string src = source(node);
        switch (mode) {
        case ModeFile:
            add(list, src);
            add(list, std::string());
            return eachChild(list, node, false);
        case ModeCode:
        case ModeBreak:
        case ModeContinue:
        case ModeReturn:
            add(list, src);
            break;
        case ModeSet:
        case ModeCircleSet:
        case ModeCatch:
            if (!eachChild(list, node, false))
                return false;
            break;
        case ModeYes:
        case ModeElse:
            return eachChild(list, node, false);
        case ModeIf:
            add(list, "if (" + src + ")");
            add(list, "{");
            if (!child(list, node, 0, true))
                return false;
            add(list, "}");
            add(list, "else");
            add(list, "{");
            if (!child(list, node, 1, true))
                return false;
            add(list, "};  //end of IF [" + caption + "]");
            break;
        case ModeFor:
        case ModeWhile:
            add(list, (mode == ModeFor ? "for (" : "while (") + src + ")");
            add(list, "{");
            if (!child(list, node, 0, true))
                return false;
            add(list, (mode == ModeFor ? "};  //end of FOR [" : "};  //end of WHILE [") + caption + "]");
            break;
        case ModeRepeat:
            add(list, "do");
            add(list, "{");
            if (!child(list, node, 0, true))
                return false;
            add(list, "} while (" + src + ");");
            break;
        case ModeSwitch:
            add(list, "switch (" + src + ")");
            add(list, "{");
            if (!switchChildren(list, node, indentString() + "default :"))
                return false;
            add(list, "};  //end of switch [" + caption + "]");
            break;
        case ModeCaseItem:
            add(list, "case " + src + " : ");
            add(list, "{");
            if (!eachChild(list, node, true))
                return false;
            add(list, "};  //end of CASE ITEM [" + caption + "]");
            break;
        case ModeCaseDefault:
            if (!eachChild(list, node, true))
                return false;
            break;
        case ModeTry: {
            add(list, "TRY ");
            add(list, "{");
            if (!child(list, node, 0, true))
                return false;
            add(list, "}");
            std::string except;
            if (!catchSource(node, except))
                return false;
            add(list, "CATCH (" + except + ")");
            add(list, "{");
            if (!child(list, node, 1, true))
                return false;
            add(list, "};  //end of TRY [" + caption + "]");
            break;
        }
        case ModeFunction:
            add(list, src);
            add(list, "{");
            if (!eachChild(list, node, true))
                return false;
            add(list, "};");
            add(list, std::string());
            return true;
        default:
            return true;
        }
        separate(list);
        return true;
    }

    bool pascalConstruct(List& list, pugi::xml_node node, int mode, const std::string& caption)
    {
        const std::string src = source(node);
        switch (mode) {
        case ModeFile:
        case ModeCode:
        case ModeBreak:
        case ModeContinue:
        case ModeReturn:
        case ModeSet:
        case ModeCircleSet:
        case ModeCatch:
        case ModeYes:
        case ModeElse:
            return cConstruct(list, node, mode, caption);
        case ModeIf:
            add(list, "if " + src + " then begin");
            if (!child(list, node, 0, true))
                return false;
            add(list, "end else begin");
            if (!child(list, node, 1, true))
                return false;
            add(list, "end;  //end of IF [" + caption + "]");
            break;
        case ModeFor:
        case ModeWhile:
            add(list, (mode == ModeFor ? "for " : "while ") + src + " do begin");
            if (!child(list, node, 0, true))
                return false;
            add(list, (mode == ModeFor ? "end;  //end of FOR [" : "end;  //end of WHILE [") + caption + "]");
            break;
        case ModeRepeat:
            add(list, "repeat");
            if (!child(list, node, 0, true))
                return false;
            add(list, "until " + src);
            break;
        case ModeSwitch:
            add(list, "case " + src + " of");
            if (!switchChildren(list, node, "else"))
                return false;
            add(list, "end;  //end of CASE [" + caption + "]");
            break;
        case ModeCaseItem:
            add(list, src + " : begin");
            if (!eachChild(list, node, true))
                return false;
            add(list, "end;  //end of CASE ITEM [" + caption + "]");
            break;
        case ModeCaseDefault:
            if (!eachChild(list, node, false))
                return false;
            break;
        case ModeTry: {
            add(list, "try ");
            if (!child(list, node, 0, true))
                return false;
            std::string except;
            if (!catchSource(node, except))
                return false;
            add(list, except);
            if (!child(list, node, 1, true))
                return false;
            add(list, "end;  //end of TRY [" + caption + "]");
            break;
        }
        case ModeFunction:
            add(list, src);
            add(list, "begin");
            if (!eachChild(list, node, true))
                return false;
            add(list, "end;");
            add(list, std::string());
            return true;
        default:
            return true;
        }
        separate(list);
        return true;
    }

    bool m_pascal;
    int m_indentWidth;
    TCodeGenOptions m_options;
    std::vector<Entry> m_entries;
    QString m_error;
};

} // namespace

Result GenerateCode(pugi::xml_node documentElement, GeneratorUnit unit, const TCodeGenOptions& options,
                    std::string& out)
{
    out.clear();
    setAttrBool(documentElement, "Enabled", true);
    Walk walk(unit, options);
    if (!walk.run(documentElement))
        return Result::failure(walk.error());
    out = walk.text();
    if (unit == GeneratorUnit::XMLJavaScript)
        out = "<script type=\"text/javascript\">\r" + out + "\r</script>";
    return Result::success();
}

} // namespace ostrel
