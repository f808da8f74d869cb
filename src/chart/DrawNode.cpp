#include "chart/DrawNode.h"

#include "chart/CaptionFit.h"
#include "chart/ChartLayout.h"
#include "chart/ChartMetrics.h"
#include "chart/ChartNumbers.h"
#include "chart/FunctionTitle.h"
#include "chart/JumpTarget.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <vector>

namespace ostrel {

namespace {

using Points = std::vector<QPointF>;

class Walk
{
public:
    Walk(ChartSurface& surface, const ScaledLengths& lengths, const TVornConfig& settings,
         const ChartLayout* layout)
        : s(surface), cfg(settings), numbers(layout), fit(settings, lengths),
          exportStyle(surface.ExportStyle()), BW(lengths.BW), BH(lengths.BH), SH(lengths.SH), SV(lengths.SV)
    {
    }

    // Every element before its children, and the children in order: the order the figures are
    // drawn in is the order of the shapes in the exports. The elements still to be drawn wait
    // here rather than on the stack of calls, since charts nest thousands of levels deep.
    void draw(pugi::xml_node root)
    {
        m_root = root;
        std::vector<pugi::xml_node> pending{root};
        while (!pending.empty()) {
            const pugi::xml_node element = pending.back();
            pending.pop_back();
            if (!drawOne(element))
                continue;
            // The last child goes in first, so that the first comes out first.
            for (pugi::xml_node c = element.last_child(); c; c = c.previous_sibling()) {
                // Children beyond those an IF or a loop places have no position to be drawn at.
                if (isLaidOutIn(numbers, c))
                    pending.push_back(c);
            }
        }
    }

private:
    // Draws the element's own figure; true when its children are to be drawn too.
    bool drawOne(pugi::xml_node element)
    {
        const ChartBox b = box(element);
        const int mode = modeOf(element);
        const bool expanded = isExpanded(element);
        const bool hasChildren = bool(element.first_child());
        const bool section = IsModeInList(mode, SectionModes);

        if (mode == ModeCode) {
            // Code is a leaf for the metrics whatever it holds, so it is drawn as one.
            drawLeafCode(element, b);
            return false;
        }
        if (readable && drawReadable(element, mode, expanded, hasChildren, b))
            return expanded;
        if ((!hasChildren || !expanded) && !section)
            plainFigure(element, b);
        else
            figure(element, mode, expanded, hasChildren, b);
        return expanded;
    }

    ChartBox box(pugi::xml_node element) const { return chartBoxIn(numbers, element); }

    void line(double x1, double y1, double x2, double y2) { s.DrawPolyline({{x1, y1}, {x2, y2}}); }

    // The surfaces know the fixed diamond; they are told how much this one is larger.
    void decision(const QString& caption, double x, double y, const DecisionSize& d)
    {
        s.DrawDecision(fit.caption(caption), x, y, d.a - BW, d.b - BH);
    }

    void plainFigure(pugi::xml_node element, const ChartBox& b)
    {
        s.DrawBox(GetModeName(modeOf(element)), false, b.X, b.Y, b.W, b.H);
        line(b.X, b.Y + BH, b.X, b.Y + BH + SV);
    }

    // The figures the Readable style draws its own way; false for those it draws as Classic does.
    bool drawReadable(pugi::xml_node element, int mode, bool expanded, bool hasChildren, const ChartBox& b)
    {
        if (mode == ModeBreak || mode == ModeContinue || mode == ModeReturn || mode == ModeGoto) {
            // A BREAK that closes a CASE item only leaves the SWITCH, as every item does.
            if (mode == ModeBreak && endsCaseItem(element))
                return false;
            s.DrawBox(fit.caption(jumpCaption(element)), false, b.X, b.Y, b.W, b.H);
            // A GOTO, or a jump with nowhere to go inside the chart, keeps its plain connector.
            const JumpTarget target = jumpTargetOf(element, m_root);
            if (drawsArrow(element))
                arrow(jumpRoute(element, mode, target.owner, b));
            else
                line(b.X, b.Y + BH, b.X, b.Y + BH + SV);
            return true;
        }
        if (mode == ModeFunction && (expanded || !hasChildren)) {
            s.DrawTerminator(functionTitle(attrQString(element, "Caption"), GetModeName(mode)), b.X, b.Y);
            line(b.X, b.Y + BH, b.X, b.Y + BH + SV);
            s.DrawTerminator(QStringLiteral("END"), b.X, functionEnd(b));
            return true;
        }
        if (hasChildren && !expanded && !IsModeInList(mode, SectionModes)) {
            // A collapsed statement says what it does rather than what kind it is.
            const QString caption = attrQString(element, "Caption");
            s.DrawBox(caption.isEmpty() ? GetModeName(mode) : fit.caption(caption), false, b.X, b.Y, b.W,
                      b.H);
            line(b.X, b.Y + BH, b.X, b.Y + BH + SV);
            return true;
        }
        return false;
    }

    // Whether the element is a jump that the Readable style draws with an arrow to its target
    // instead of a connector to the next figure.
    bool drawsArrow(pugi::xml_node element) const
    {
        const int mode = modeOf(element);
        if (mode != ModeBreak && mode != ModeContinue && mode != ModeReturn)
            return false;
        return !(mode == ModeBreak && endsCaseItem(element)) && jumpTargetOf(element, m_root).found;
    }

    // Whether the last figure of a sequence, looking into the sequences it ends with, is a jump
    // drawn with an arrow: then nothing comes out of the sequence's bottom.
    bool endsInArrow(pugi::xml_node sequence) const
    {
        pugi::xml_node n = sequence;
        while (n.first_child() && isExpanded(n) && !hasOwnFigure(modeOf(n)))
            n = n.last_child();
        return n != sequence && drawsArrow(n);
    }

    static bool hasOwnFigure(int mode)
    {
        switch (mode) {
        case ModeCode:
        case ModeIf:
        case ModeFor:
        case ModeWhile:
        case ModeRepeat:
        case ModeSwitch:
        case ModeCaseItem:
        case ModeCaseDefault:
        case ModeTry:
        case ModeCatch:
        case ModeFinally:
        case ModeFunction:
        case ModeGoto:
        case ModeBreak:
        case ModeContinue:
        case ModeReturn:
            return true;
        default:
            return false;
        }
    }

    double functionEnd(const ChartBox& f) const { return f.Y + f.H - BH - SV; }

    // Where a jump's arrow runs: out of the side of its box to a lane beside the statement it
    // leaves, along the lane and in to the point control goes to, which the route ends on.
    Points jumpRoute(pugi::xml_node jump, int mode, pugi::xml_node owner, const ChartBox& j)
    {
        const double midY = j.Y + BH / 2;
        if (!owner) {
            // EXIT outside any function: to END, below the chart root.
            const ChartBox r = box(m_root);
            const double endY = roundHalfEven(r.Y) + roundHalfEven(r.H);
            const double lane = r.X - BW + r.W + SH / 2;
            return {{j.X + BW, midY}, {lane, midY}, {lane, endY - SV / 2}, {r.X, endY - SV / 2}, {r.X, endY}};
        }
        const ChartBox o = box(owner);
        const int ownerMode = modeOf(owner);
        if (mode == ModeReturn) {
            const double endY = functionEnd(o);
            const double lane = o.X - BW + o.W + SH / 2;
            return {{j.X + BW, midY}, {lane, midY}, {lane, endY - SV / 2}, {o.X, endY - SV / 2}, {o.X, endY}};
        }
        if (mode == ModeBreak && ownerMode == ModeSwitch) {
            // Down the gap right of the jump's column to the SWITCH's join line, and along it.
            pugi::xml_node item = jump;
            while (item.parent() != owner)
                item = item.parent();
            const ChartBox i = box(item);
            const double lane = i.X - BW + i.W + SH / 2;
            const double joinY = o.Y + o.H - SV;
            return {{j.X + BW, midY}, {lane, midY}, {lane, joinY}, {o.X, joinY}, {o.X, o.Y + o.H}};
        }
        if (mode == ModeBreak) {
            // The loop's exit lane to the point after the loop.
            const double lane = o.X + o.W - BW;
            return {{j.X + BW, midY},
                    {lane, midY},
                    {lane, o.Y + o.H - SV},
                    {o.X, o.Y + o.H - SV},
                    {o.X, o.Y + o.H}};
        }
        // CONTINUE: back to the loop's test along its return lane.
        const double lane = o.X - BW - o.E;
        switch (ownerMode) {
        case ModeFor: {
            const double h = fit.forHeaderHeight(attrQString(owner, "Caption"));
            return {{j.X - BW, midY}, {lane, midY}, {lane, o.Y + h / 2}, {o.X - BW, o.Y + h / 2}};
        }
        case ModeWhile:
            return {{j.X - BW, midY}, {lane, midY}, {lane, o.Y}, {o.X, o.Y}, {o.X, o.Y + SV}};
        default: {
            // A REPEAT tests below its body: halfway into the lane, down and in above the test.
            const ChartBox body = box(owner.first_child());
            const double test = body.Y + body.H;
            const double inner = lane + SH / 2;
            return {
                {j.X - BW, midY}, {inner, midY}, {inner, test - SV / 2}, {o.X, test - SV / 2}, {o.X, test}};
        }
        }
    }

    // The route with an arrow head halfway along its last vertical stretch.
    void arrow(const Points& route)
    {
        s.DrawPolyline(route);
        for (size_t i = route.size() - 1; i > 0; --i) {
            const QPointF a = route[i - 1], b = route[i];
            if (a.x() == b.x() && a.y() != b.y()) {
                s.DrawArrowHead(a.x(), (a.y() + b.y()) / 2, b.y() > a.y());
                return;
            }
        }
    }

    void drawLeafCode(pugi::xml_node element, const ChartBox& b)
    {
        if (IsCodeDetailed(element, cfg.DefaultShowDetail)) {
            s.DrawTextBox(attrQString(element, "Text"), b.X, b.Y, b.W, b.H - SV);
            line(b.X, b.Y + b.H - SV, b.X, b.Y + b.H);
        } else {
            plainFigure(element, b);
        }
    }

    void figure(pugi::xml_node element, int mode, bool expanded, bool hasChildren, const ChartBox& b)
    {
        switch (mode) {
        case ModeIf:
            drawIf(element, b);
            break;
        case ModeFor:
            drawFor(element, b);
            break;
        case ModeWhile:
            drawWhile(element, b);
            break;
        case ModeRepeat:
            drawRepeat(element, b);
            break;
        case ModeSwitch:
            drawSwitch(element, b);
            break;
        case ModeCaseItem:
        case ModeCaseDefault:
            if (hasChildren && !expanded) {
                s.DrawBox(QStringLiteral("... ..."), true, b.X, b.Y, b.W, b.H);
                line(b.X, b.Y + BH, b.X, b.Y + BH + SV);
            }
            break;
        case ModeTry:
            s.DrawLoopShape(GetModeName(ModeTry), LoopShapeKind::TopSlant, false, b.X, b.Y);
            s.DrawLoopShape(QStringLiteral("TRY END"), LoopShapeKind::BottomSlant, false, b.X,
                            b.Y + b.H - BH - SV);
            break;
        case ModeCatch:
        case ModeFinally:
            s.DrawLoopShape(GetModeName(mode), LoopShapeKind::Notched, !expanded, b.X, b.Y);
            break;
        default:
            // Sequences (file, function, branches, bodies) have no figure of their own.
            break;
        }
    }

    void drawIf(pugi::xml_node element, const ChartBox& b)
    {
        const double X = b.X, Y = b.Y, H = b.H;
        pugi::xml_node yes = element.first_child();
        pugi::xml_node no = yes.next_sibling();
        const QString caption = attrQString(element, "Caption");
        const DecisionSize d = fit.decision(caption);
        decision(caption, X, Y, d);
        line(X, Y + 2 * d.b, X, Y + 2 * d.b + SV);
        const ChartBox n = box(no);
        s.DrawPolyline({{X + d.a, Y + d.b}, {n.X, Y + d.b}, {n.X, n.Y}});
        s.DrawPolyline({{n.X, n.Y + n.H}, {n.X, Y + H - SV}, {X, Y + H - SV}, {X, Y + H}});
        const ChartBox y = box(yes);
        line(X, y.Y + y.H, X, Y + H);
        if (readable) {
            s.DrawLabel(QStringLiteral("YES"), X, Y + 2 * d.b, BW, SV);
            s.DrawLabel(QStringLiteral("NO"), X + d.a, Y + d.b - SV, BW, SV);
        }
    }

    void drawFor(pugi::xml_node element, const ChartBox& b)
    {
        const double X = b.X, Y = b.Y, W = b.W, H = b.H, E = b.E;
        const double tip = X + W - BW - SH;
        const QString caption = attrQString(element, "Caption");
        const double h = fit.forHeaderHeight(caption); // BH unless it grows
        const Points header{{X - BW, Y},      {tip - h, Y},    {tip, Y + h / 2},
                            {tip - h, Y + h}, {X - BW, Y + h}, {X - BW, Y}};
        const QString shown = fit.caption(caption);
        if (exportStyle) {
            s.DrawPolyline(header);
            s.DrawLabel(QStringLiteral("for %1").arg(shown), X - BW, Y, W - SH - h / 2, h);
        } else {
            s.FillPolygon(header, cfg.IFColor);
            s.DrawLabel(shown, X - BW, Y, W - SH - h / 2, h);
        }
        line(X, Y + h, X, Y + h + SV);
        s.DrawPolyline({{tip, Y + h / 2},
                        {X + W - BW, Y + h / 2},
                        {X + W - BW, Y + H - SV},
                        {X, Y + H - SV},
                        {X, Y + H}});
        s.DrawArrowHead(X + W - BW, Y + H / 2, true);
        // A body that ends in a jump never reaches the return lane's first stretch below it.
        const pugi::xml_node body = element.first_child();
        const bool bodyJumps = readable && endsInArrow(body);
        s.DrawPolyline({{X, bodyJumps ? Y + H - 2 * SV : Y + H - 3 * SV},
                        {X, Y + H - 2 * SV},
                        {X - BW - E, Y + H - 2 * SV},
                        {X - BW - E, Y + h / 2},
                        {X - BW, Y + h / 2}});
        s.DrawArrowHead(X - BW - E, Y + H / 2, false);
    }

    void drawWhile(pugi::xml_node element, const ChartBox& b)
    {
        const double X = b.X, Y = b.Y, W = b.W, H = b.H, E = b.E;
        const ChartBox body = box(element.first_child());
        const QString caption = attrQString(element, "Caption");
        const DecisionSize d = fit.decision(caption);
        decision(caption, X, Y + SV, d);
        line(X, Y + 2 * d.b + SV, X, Y + 2 * d.b + 2 * SV);
        s.DrawPolyline({{X + d.a, Y + d.b + SV},
                        {X + W - BW, Y + d.b + SV},
                        {X + W - BW, Y + H - SV},
                        {X, Y + H - SV},
                        {X, Y + H}});
        s.DrawArrowHead(X + W - BW, Y + H / 2, true);
        s.DrawPolyline({{X, body.Y + body.H},
                        {X, Y + H - 2 * SV},
                        {X - BW - E, Y + H - 2 * SV},
                        {X - BW - E, Y},
                        {X, Y},
                        {X, Y + SV}});
        s.DrawArrowHead(X - BW - E, Y + H / 2, false);
    }

    void drawRepeat(pugi::xml_node element, const ChartBox& b)
    {
        const double X = b.X, Y = b.Y, W = b.W, H = b.H, E = b.E;
        const ChartBox body = box(element.first_child());
        const double bodyEnd = body.Y + body.H;
        const QString caption = attrQString(element, "Caption");
        const DecisionSize d = fit.decision(caption);
        decision(caption, X, bodyEnd, d);
        line(X, bodyEnd + 2 * d.b, X, bodyEnd + 2 * d.b + SV);
        const double exitY = Y + H - 3 * SV - d.b;
        s.DrawPolyline(
            {{X + d.a, exitY}, {X + W - BW, exitY}, {X + W - BW, Y + H - SV}, {X, Y + H - SV}, {X, Y + H}});
        s.DrawArrowHead(X + W - BW, Y + H - 2 * SV - d.b / 2, true);
        s.DrawPolyline({{X, Y + H - 3 * SV},
                        {X, Y + H - 2 * SV},
                        {X - BW - E, Y + H - 2 * SV},
                        {X - BW - E, Y},
                        {X, Y},
                        {X, Y + SV}});
        s.DrawArrowHead(X - BW - E, Y + (H - 2 * SV) / 2, false);
    }

    // Every item gets a diamond in the SWITCH's top row on its own axis; the diamonds are linked
    // into one horizontal line, and every column runs down to the join line above the exit.
    void drawSwitch(pugi::xml_node element, const ChartBox& S)
    {
        const double joinY = S.Y + S.H - SV;
        // The diamonds of one row are as high as the highest.
        const double rowB = fit.caseRowHalfHeight(element);
        for (pugi::xml_node item = element.first_child(); item; item = item.next_sibling()) {
            const ChartBox i = box(item);
            const QString caption = attrQString(item, "Caption");
            const DecisionSize d{fit.decision(caption).a, rowB};
            decision(caption, i.X, i.Y - 2 * rowB - 2 * SV, d);
            line(i.X, i.Y - 2 * SV, i.X, i.Y);
            if (!exportStyle)
                line(i.X - d.a, i.Y - 2 * SV - rowB, i.X - BW - i.E, i.Y - 2 * SV - rowB);
            if (item.next_sibling())
                line(i.X + d.a, i.Y - rowB - 2 * SV, i.X + i.W - BW + 2 * SH, i.Y - rowB - 2 * SV);
            else
                s.DrawPolyline({{i.X, joinY}, {S.X, joinY}, {S.X, S.Y + S.H}});
            line(i.X, i.Y + i.H, i.X, joinY);
            // The offset is fixed, not scaled: it puts the tip of the arrow head on the column's foot.
            s.DrawArrowHead(i.X, i.Y + i.H - (exportStyle ? 3.0 : 3.5), true);
        }
    }

    ChartSurface& s;
    const TVornConfig& cfg;
    const ChartLayout* numbers;
    const CaptionFit fit;
    const bool exportStyle;
    const bool readable = fit.readable();
    pugi::xml_node m_root;
    const double BW, BH, SH, SV;
};

} // namespace

void DrawNode(pugi::xml_node element, ChartSurface& surface, const ScaledLengths& lengths,
              const TVornConfig& settings, const ChartLayout* layout)
{
    Walk(surface, lengths, settings, layout).draw(element);
}

} // namespace ostrel
