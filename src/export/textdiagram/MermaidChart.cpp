#include "export/textdiagram/ChartOutline.h"
#include "export/textdiagram/TextDiagram.h"

#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <QByteArray>

#include <vector>

namespace ostrel {

namespace {

// A text inside double quotes in Mermaid. Mermaid reads its own entities (#quot;, #35;) and the
// label is HTML, so every character that either could take for markup is written as a numbered
// entity, and a caption that holds "<br>", "&amp;" or "#35;" shows exactly that. A colon is one
// of them: Mermaid takes "fa:fa-car" for an icon and drops the last ";" of a line in which
// "style" or "classDef" comes before a colon and a "#". Other characters go as UTF-8, those
// beyond the Basic Multilingual Plane whole. Lines are joined by the one piece of markup let
// through, <br>.
QByteArray quoted(const QStringList& lines)
{
    QByteArray out = "\"";
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += "<br>";
        const QString& line = lines[i];
        qsizetype plainFrom = 0;
        const auto flushPlain = [&](qsizetype to) {
            if (to > plainFrom)
                out += QStringView(line).sliced(plainFrom, to - plainFrom).toUtf8();
        };
        for (qsizetype k = 0; k < line.size(); ++k) {
            const char16_t u = line[k].unicode();
            if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u >= 0x80 ||
                QByteArrayView(" .,?!-/_+=@").contains(char(u)))
                continue;
            flushPlain(k);
            plainFrom = k + 1;
            out += '#' + QByteArray::number(int(u)) + ';';
        }
        flushPlain(line.size());
    }
    return out + '"';
}

struct OpenEdge
{
    QByteArray from;
    QByteArray label; // quoted, or empty for none
};

// A loop or SWITCH that the walk is inside of: where its BREAKs and CONTINUEs lead.
struct JumpFrame
{
    bool loop;
    QByteArray test;                 // a FOR's or WHILE's test; a REPEAT's is drawn after its body
    std::vector<OpenEdge> breaks;    // leave with the construct
    std::vector<OpenEdge> continues; // wait for a REPEAT's test
};

class MermaidWalk
{
public:
    explicit MermaidWalk(const TVornConfig& settings) : m_settings(settings) {}

    QByteArray run(pugi::xml_node chartRoot)
    {
        m_nodes += "    startNode([\"START\"])\n";
        m_open.push_back({"startNode", {}});
        m_stack.push_back({Op::Enter, chartRoot});
        while (!m_stack.empty()) {
            Action a = std::move(m_stack.back());
            m_stack.pop_back();
            perform(a);
        }
        m_nodes += "    endNode([\"END\"])\n";
        m_open.insert(m_open.end(), m_exits.begin(), m_exits.end());
        connectOpen("endNode");
        return "flowchart TD\n" + m_nodes + m_edges;
    }

private:
    enum class Op
    {
        Enter,   // draw `node` and its subtree
        Branch,  // the flow goes on from `id` along an edge labelled `label`
        Collect, // the open edges join those of the other branches of the construct
        StartBranches,
        EndBranches, // the edges of all branches are the open ones
        LoopBack,    // the flow returns to the test `id`, and leaves it along NO
        StartRepeat, // the body's first figure will be where a REPEAT returns to
        EndRepeat,   // the REPEAT's test after its body
        EndSwitch,   // the SWITCH's BREAKs join the flow after it
        Box,         // a box that says `label`
    };

    struct Action
    {
        Op op;
        pugi::xml_node node = {};
        QByteArray id = {};
        QByteArray label = {};
    };

    QByteArray newId() { return "n" + QByteArray::number(++m_count); }

    // A figure with the open edges pointing at it; the flow goes on from it.
    void figure(const QByteArray& id, const QByteArray& shape)
    {
        m_nodes += "    " + id + shape + '\n';
        connectOpen(id);
        m_open.push_back({id, {}});
        // Every REPEAT still waiting for its body's first figure gets this one.
        for (auto it = m_repeatStarts.rbegin(); it != m_repeatStarts.rend() && it->isEmpty(); ++it)
            *it = id;
    }

    void connectOpen(const QByteArray& to)
    {
        for (const OpenEdge& e : m_open)
            edge(e.from, to, e.label);
        m_open.clear();
    }

    void edge(const QByteArray& from, const QByteArray& to, const QByteArray& label)
    {
        m_edges +=
            "    " + from + " -->" + (label.isEmpty() ? QByteArray() : '|' + label + '|') + ' ' + to + '\n';
    }

    static QByteArray yes() { return quoted({QStringLiteral("YES")}); }
    static QByteArray no() { return quoted({QStringLiteral("NO")}); }

    void perform(Action& a)
    {
        switch (a.op) {
        case Op::Enter:
            enter(a.node);
            return;
        case Op::Branch:
            m_open = {{a.id, a.label}};
            return;
        case Op::StartBranches:
            m_branches.emplace_back();
            return;
        case Op::Collect:
            m_branches.back().insert(m_branches.back().end(), m_open.begin(), m_open.end());
            m_open.clear();
            return;
        case Op::EndBranches:
            m_open = std::move(m_branches.back());
            m_branches.pop_back();
            return;
        case Op::LoopBack:
            connectOpen(a.id);
            m_open = {{a.id, no()}};
            leaveFrame();
            return;
        case Op::StartRepeat:
            m_repeatStarts.emplace_back();
            m_frames.push_back({true, {}, {}, {}});
            return;
        case Op::EndSwitch:
            leaveFrame();
            return;
        case Op::Box:
            figure(newId(), '[' + a.label + ']');
            return;
        case Op::EndRepeat: {
            const QByteArray id = newId();
            QByteArray first = m_repeatStarts.back();
            m_repeatStarts.pop_back();
            const std::vector<OpenEdge>& continues = m_frames.back().continues;
            m_open.insert(m_open.end(), continues.begin(), continues.end());
            figure(id, '{' + quoted(outlineElement(a.node, m_settings).lines) + '}');
            m_open.clear();
            edge(id, first.isEmpty() ? id : first, yes());
            m_open = {{id, no()}};
            leaveFrame();
            return;
        }
        }
    }

    void enter(pugi::xml_node node)
    {
        const OutlineElement e = outlineElement(node, m_settings);
        std::vector<Action> plan;
        switch (e.shape) {
        case OutlineShape::Sequence:
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
                plan.push_back({Op::Enter, c});
            break;
        case OutlineShape::Box: {
            const QByteArray id = newId();
            figure(id, '[' + quoted(e.lines) + ']');
            jump(node, id);
            break;
        }
        case OutlineShape::If: {
            const QByteArray id = newId();
            figure(id, '{' + quoted(e.lines) + '}');
            plan.push_back({Op::StartBranches});
            plan.push_back({Op::Branch, {}, id, yes()});
            plan.push_back({Op::Enter, childAt(node, 0)});
            plan.push_back({Op::Collect});
            plan.push_back({Op::Branch, {}, id, no()});
            plan.push_back({Op::Enter, childAt(node, 1)});
            plan.push_back({Op::Collect});
            plan.push_back({Op::EndBranches});
            break;
        }
        case OutlineShape::Loop: {
            const QByteArray id = newId();
            figure(id, '{' + quoted(e.lines) + '}');
            m_frames.push_back({true, id, {}, {}});
            plan.push_back({Op::Branch, {}, id, yes()});
            plan.push_back({Op::Enter, node.first_child()});
            plan.push_back({Op::LoopBack, {}, id});
            break;
        }
        case OutlineShape::Repeat:
            plan.push_back({Op::StartRepeat});
            plan.push_back({Op::Enter, node.first_child()});
            plan.push_back({Op::EndRepeat, node});
            break;
        case OutlineShape::Switch: {
            const QByteArray id = newId();
            figure(id, '{' + quoted(e.lines) + '}');
            m_frames.push_back({false, {}, {}, {}});
            plan.push_back({Op::StartBranches});
            for (pugi::xml_node item = node.first_child(); item; item = item.next_sibling()) {
                plan.push_back({Op::Branch, {}, id, quoted(figureLines(item, m_settings))});
                plan.push_back({Op::Enter, item});
                plan.push_back({Op::Collect});
            }
            plan.push_back({Op::EndBranches});
            plan.push_back({Op::EndSwitch});
            break;
        }
        case OutlineShape::Try: {
            // The guarded body and each EXCEPT part leave the TRY side by side; a FINALLY part
            // follows where they meet.
            const QByteArray id = newId();
            figure(id, '[' + quoted(e.lines) + ']');
            plan.push_back({Op::StartBranches});
            plan.push_back({Op::Branch, {}, id, {}});
            plan.push_back({Op::Enter, node.first_child()});
            plan.push_back({Op::Collect});
            std::vector<pugi::xml_node> finals;
            for (pugi::xml_node part = node.first_child().next_sibling(); part; part = part.next_sibling()) {
                if (modeOf(part) == ModeFinally) {
                    finals.push_back(part);
                    continue;
                }
                plan.push_back({Op::Branch, {}, id, quoted(figureLines(part, m_settings))});
                plan.push_back({Op::Enter, part});
                plan.push_back({Op::Collect});
            }
            plan.push_back({Op::EndBranches});
            for (pugi::xml_node part : finals) {
                plan.push_back({Op::Box, {}, {}, quoted(figureLines(part, m_settings))});
                plan.push_back({Op::Enter, part});
            }
            break;
        }
        }
        for (auto it = plan.rbegin(); it != plan.rend(); ++it) {
            if (it->op != Op::Enter || it->node)
                m_stack.push_back(std::move(*it));
        }
    }

    // A BREAK, CONTINUE or EXIT leads to its target, never to the statement after it: after its
    // loop or SWITCH, to its loop's test, to the end. A jump with nothing around it to leave
    // (outside any loop, or below a chart root inside one) leaves the chart.
    void jump(pugi::xml_node node, const QByteArray& id)
    {
        const int mode = modeOf(node);
        if (mode != ModeBreak && mode != ModeContinue && mode != ModeReturn)
            return;
        m_open.clear();
        auto frame = m_frames.rbegin();
        if (mode == ModeContinue) {
            while (frame != m_frames.rend() && !frame->loop)
                ++frame;
        }
        if (mode == ModeReturn || frame == m_frames.rend())
            m_exits.push_back({id, {}});
        else if (mode == ModeBreak)
            frame->breaks.push_back({id, {}});
        else if (!frame->test.isEmpty())
            edge(id, frame->test, {});
        else
            frame->continues.push_back({id, {}});
    }

    // The flow after a loop or SWITCH takes in the BREAKs that left it.
    void leaveFrame()
    {
        const std::vector<OpenEdge>& breaks = m_frames.back().breaks;
        m_open.insert(m_open.end(), breaks.begin(), breaks.end());
        m_frames.pop_back();
    }

    const TVornConfig& m_settings;
    QByteArray m_nodes;
    QByteArray m_edges;
    int m_count = 0;
    std::vector<OpenEdge> m_open;
    std::vector<std::vector<OpenEdge>> m_branches;
    std::vector<QByteArray> m_repeatStarts;
    std::vector<JumpFrame> m_frames;
    std::vector<OpenEdge> m_exits; // lead to END
    std::vector<Action> m_stack;
};

} // namespace

QByteArray mermaidChart(pugi::xml_node chartRoot, const TVornConfig& settings)
{
    return MermaidWalk(settings).run(chartRoot);
}

} // namespace ostrel
