#include "export/textdiagram/ChartOutline.h"
#include "export/textdiagram/TextDiagram.h"

#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <QByteArray>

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

class PlantUmlWalk
{
public:
    explicit PlantUmlWalk(const TVornConfig& settings) : m_settings(settings) {}

    QByteArray run(pugi::xml_node chartRoot)
    {
        m_text = "@startuml\nstart\n";
        m_stack.push_back({chartRoot, {}, 0});
        while (!m_stack.empty()) {
            Action a = std::move(m_stack.back());
            m_stack.pop_back();
            if (a.node)
                enter(a.node, a.level);
            else
                line(a.level, a.text);
        }
        m_text += "stop\n@enduml\n";
        return m_text;
    }

private:
    // Draws `node` at `level`, or writes `text` at `level` when there is no node.
    struct Action
    {
        pugi::xml_node node;
        QByteArray text;
        int level;
    };

    void line(int level, const QByteArray& text) { m_text += QByteArray(2 * level, ' ') + text + '\n'; }

    void enter(pugi::xml_node node, int level)
    {
        const OutlineElement e = outlineElement(node, m_settings);
        const QByteArray label = escaped(e.lines);
        std::vector<Action> plan;
        const auto text = [&](int at, const QByteArray& t) { plan.push_back({{}, t, at}); };
        const auto child = [&](pugi::xml_node c, int at) {
            if (c)
                plan.push_back({c, {}, at});
        };
        switch (e.shape) {
        case OutlineShape::Sequence:
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
                child(c, level);
            break;
        case OutlineShape::Box:
            line(level, ':' + label + ';');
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
            child(node.first_child(), level + 1);
            text(level, "endwhile (NO)");
            break;
        case OutlineShape::Repeat:
            line(level, "repeat");
            child(node.first_child(), level + 1);
            text(level, "repeat while (" + label + ") is (YES) not (NO)");
            break;
        case OutlineShape::Switch:
            line(level, "switch (" + label + ")");
            for (pugi::xml_node item = node.first_child(); item; item = item.next_sibling()) {
                text(level, "case (" + escaped(figureLines(item, m_settings)) + ")");
                child(item, level + 1);
            }
            text(level, "endswitch");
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

    const TVornConfig& m_settings;
    QByteArray m_text;
    std::vector<Action> m_stack;
};

} // namespace

QByteArray plantUmlChart(pugi::xml_node chartRoot, const TVornConfig& settings)
{
    return PlantUmlWalk(settings).run(chartRoot);
}

} // namespace ostrel
