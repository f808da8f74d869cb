#include "export/textdiagram/ChartOutline.h"
#include "export/textdiagram/TextDiagram.h"

#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <QByteArray>

#include <array>
#include <vector>

namespace ostrel {

namespace {

// A text of PlantUML's activity diagrams, shown as it stands: letters, digits and blanks go as
// they are, every other character as a numbered entity, so that neither the diagram's syntax
// (";", ")") nor Creole markup ("**", "<b>", "[[...]]") in a caption is run. Some characters
// take PlantUML's Unicode form "<U+XXXX>" instead: "\\" and "$", which it cannot take as
// entities; "<" and ">", whose entities it decodes before it reads "<U+0041>" as "A"; and the
// line and paragraph separators (U+0085, U+2028, U+2029), which would end the line of the
// diagram. Characters beyond the Basic Multilingual Plane go as UTF-8, since PlantUML keeps only
// 16 bits of an entity. Lines are joined with "\n", PlantUML's own line break, which no caption
// can make since its backslashes are escaped.
QByteArray escaped(const QStringList& lines)
{
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += "\\n";
        const QString& line = lines[i];
        qsizetype plainFrom = 0;
        for (qsizetype k = 0; k < line.size(); ++k) {
            const char16_t u = line[k].unicode();
            const bool separator = u == 0x85 || u == 0x2028 || u == 0x2029;
            if (((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' ||
                 u >= 0x80) &&
                !separator)
                continue;
            if (k > plainFrom)
                out += QStringView(line).sliced(plainFrom, k - plainFrom).toUtf8();
            plainFrom = k + 1;
            if (u == '\\' || u == '$' || u == '<' || u == '>' || u < ' ' || separator)
                out += "<U+" + QByteArray::number(int(u), 16).toUpper().rightJustified(4, '0') + '>';
            else
                out += "&#" + QByteArray::number(int(u)) + ';';
        }
        if (line.size() > plainFrom)
            out += QStringView(line).sliced(plainFrom).toUtf8();
    }
    return out;
}

// PlantUML's connectors are named by one character. A chart that needs more names than these
// uses them again; by then its circles are far apart.
QByteArray connectorName(int index)
{
    static const QString names =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz123456789");
    return QString(names[index % names.size()]).toUtf8();
}

class PlantUmlWalk
{
public:
    explicit PlantUmlWalk(const TVornConfig& settings) : m_settings(settings) {}

    QByteArray run(pugi::xml_node chartRoot)
    {
        m_text = "@startuml\nstart\n";
        m_stack.push_back({Op::Enter, chartRoot, {}, 0});
        while (!m_stack.empty()) {
            Action a = std::move(m_stack.back());
            m_stack.pop_back();
            switch (a.op) {
            case Op::Enter:
                enter(a.node, a.level);
                break;
            case Op::Text:
                line(a.level, a.text);
                break;
            case Op::BodyEnd:
                if (!m_frames.back().continueName.isEmpty())
                    line(a.level, '(' + m_frames.back().continueName + ')');
                break;
            case Op::Leave:
                if (!m_frames.back().breakName.isEmpty())
                    line(a.level, '(' + m_frames.back().breakName + ')');
                m_frames.pop_back();
                break;
            }
        }
        m_text += "stop\n@enduml\n";
        return m_text;
    }

private:
    enum class Op
    {
        Enter,   // draw `node` at `level`
        Text,    // write `text` at `level`
        BodyEnd, // the end of a loop's body, where its CONTINUEs meet
        Leave,   // the end of a loop or SWITCH, where its BREAKs meet
    };

    struct Action
    {
        Op op;
        pugi::xml_node node;
        QByteArray text;
        int level;
    };

    // A loop or SWITCH that the walk is inside of. Its jumps lead to connectors, circles named
    // alike at the jump and at the target, named when the first jump needs them.
    struct JumpFrame
    {
        bool loop;
        QByteArray breakName;
        QByteArray continueName;
    };

    void line(int level, const QByteArray& text) { m_text += QByteArray(2 * level, ' ') + text + '\n'; }

    void enter(pugi::xml_node node, int level)
    {
        const OutlineElement e = outlineElement(node, m_settings);
        const QByteArray label = escaped(e.lines);
        std::vector<Action> plan;
        const auto text = [&](int at, const QByteArray& t) { plan.push_back({Op::Text, {}, t, at}); };
        const auto child = [&](pugi::xml_node c, int at) {
            if (c)
                plan.push_back({Op::Enter, c, {}, at});
        };
        const auto mark = [&](Op op, int at) { plan.push_back({op, {}, {}, at}); };
        switch (e.shape) {
        case OutlineShape::Sequence:
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
                child(c, level);
            break;
        case OutlineShape::Box:
            line(level, ':' + label + ';');
            jump(node, level);
            break;
        case OutlineShape::If:
            line(level, "if (" + label + ") then (YES)");
            child(childAt(node, 0), level + 1);
            text(level, "else (NO)");
            child(childAt(node, 1), level + 1);
            text(level, "endif");
            break;
        case OutlineShape::Loop:
            line(level, "while (" + label + ") is (YES)");
            m_frames.push_back({true, {}, {}});
            child(node.first_child(), level + 1);
            mark(Op::BodyEnd, level + 1);
            text(level, "endwhile (NO)");
            mark(Op::Leave, level);
            break;
        case OutlineShape::Repeat:
            line(level, "repeat");
            m_frames.push_back({true, {}, {}});
            child(node.first_child(), level + 1);
            mark(Op::BodyEnd, level + 1);
            text(level, "repeat while (" + label + ") is (YES) not (NO)");
            mark(Op::Leave, level);
            break;
        case OutlineShape::Switch:
            m_frames.push_back({false, {}, {}});
            if (!node.first_child().next_sibling()) {
                // One part is always taken. PlantUML cannot draw a switch of one case that control
                // never leaves (a case that ends in a jump), so it is a box and its statements.
                line(level, ':' + label + ';');
                child(node.first_child(), level + 1);
                mark(Op::Leave, level);
                break;
            }
            line(level, "switch (" + label + ")");
            for (pugi::xml_node item = node.first_child(); item; item = item.next_sibling()) {
                text(level, "case (" + escaped(figureLines(item, m_settings)) + ")");
                child(item, level + 1);
            }
            text(level, "endswitch");
            mark(Op::Leave, level);
            break;
        case OutlineShape::Try: {
            // The guarded body and each EXCEPT part side by side; a FINALLY part below them.
            line(level, ':' + label + ';');
            line(level, "split");
            child(node.first_child(), level + 1);
            std::vector<pugi::xml_node> finals;
            for (pugi::xml_node part = node.first_child().next_sibling(); part; part = part.next_sibling()) {
                if (modeOf(part) == ModeFinally) {
                    finals.push_back(part);
                    continue;
                }
                text(level, "split again");
                text(level + 1, ':' + escaped(figureLines(part, m_settings)) + ';');
                child(part, level + 1);
            }
            text(level, "end split");
            for (pugi::xml_node part : finals) {
                text(level, ':' + escaped(figureLines(part, m_settings)) + ';');
                child(part, level);
            }
            break;
        }
        }
        for (auto it = plan.rbegin(); it != plan.rend(); ++it)
            m_stack.push_back(std::move(*it));
    }

    // A BREAK, CONTINUE or EXIT leads to its target, never to the statement after it: a
    // connector to the point after its loop or SWITCH or to its loop's test, or the end. A jump
    // with nothing around it to leave (outside any loop, or below a chart root inside one)
    // leaves the chart.
    void jump(pugi::xml_node node, int level)
    {
        const int mode = modeOf(node);
        if (mode != ModeBreak && mode != ModeContinue && mode != ModeReturn)
            return;
        auto frame = m_frames.rbegin();
        if (mode == ModeContinue) {
            while (frame != m_frames.rend() && !frame->loop)
                ++frame;
        }
        if (mode == ModeReturn || frame == m_frames.rend()) {
            line(level, "stop");
            return;
        }
        // PlantUML cannot detach a flow that stands right in a case of a switch; there the
        // flow ends after the connector instead, and a BREAK that closes its case simply runs
        // on to the point after the switch, which is where it leads.
        const bool inCase =
            IsModeInList(modeOf(node.parent()), std::array{int(ModeCaseItem), int(ModeCaseDefault)});
        if (inCase && mode == ModeBreak && !node.next_sibling())
            return;
        QByteArray& name = mode == ModeBreak ? frame->breakName : frame->continueName;
        if (name.isEmpty())
            name = connectorName(m_connectors++);
        line(level, '(' + name + ')');
        line(level, inCase ? "end" : "detach");
    }

    const TVornConfig& m_settings;
    QByteArray m_text;
    std::vector<JumpFrame> m_frames;
    int m_connectors = 0;
    std::vector<Action> m_stack;
};

} // namespace

QByteArray plantUmlChart(pugi::xml_node chartRoot, const TVornConfig& settings)
{
    return PlantUmlWalk(settings).run(chartRoot);
}

} // namespace ostrel
