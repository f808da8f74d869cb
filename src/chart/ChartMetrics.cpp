#include "chart/ChartMetrics.h"

#include "chart/CaptionFit.h"
#include "chart/ChartLayout.h"
#include "chart/ChartNumbers.h"
#include "chart/ChartText.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace ostrel {

namespace {

struct Metrics
{
    double W = 0;
    double H = 0;
    double E = 0;
};

NodeWHE rounded(const Metrics& m)
{
    return {roundToInt32(m.W), roundToInt32(m.H), roundToInt32(m.E)};
}

NodeWHE store(pugi::xml_node element, const Metrics& m, const MetricsContext& context)
{
    if (context.layout) {
        context.layout->setMetrics(element, m.W, m.H, m.E);
    } else {
        setAttrDouble(element, "W", m.W);
        setAttrDouble(element, "H", m.H);
        setAttrDouble(element, "E", m.E);
    }
    return rounded(m);
}

Metrics standardBox(const ScaledLengths& l)
{
    return {2.0 * double(l.BW), double(l.BH) + double(l.SV), 0.0};
}

// Makes the measuring strings of a detailed Code element and stores its `Text`.
// With captions wrapped, each trimmed line is wrapped into the lines it is measured and shown by.
MetricsMemo::Text makeText(pugi::xml_node element, const CaptionFit* fit)
{
    MetricsMemo::Text probes;
    QStringList lines = splitTextLines(attrQString(element, "Caption"));
    if (fit && fit->wraps()) {
        QStringList wrapped;
        for (const QString& line : lines)
            wrapped << splitTextLines(fit->caption(trimBlanksAndControls(line)));
        lines = wrapped;
    }
    for (QString& line : lines) {
        line = trimBlanksAndControls(line);
        probes.widths << line + QStringLiteral("A   A");
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    setAttr(element, "Text", text);
    probes.height = text + QStringLiteral("\rAA\rAA");
    return probes;
}

// Measures the strings once before the surface's scale, where the surface can.
void learnUnscaled(MetricsMemo::Text& t, ChartSurface& surface)
{
    std::optional<double> widest;
    for (const QString& probe : t.widths) {
        const std::optional<QSizeF> size = surface.UnscaledTextSize(probe);
        if (!size)
            return;
        widest = widest ? std::max(*widest, size->width()) : size->width();
    }
    const std::optional<QSizeF> tall = surface.UnscaledTextSize(t.height);
    if (!tall)
        return;
    t.widest = widest;
    t.tallest = tall->height();
    t.unscaled = true;
}

// A detailed Code element is as wide as its widest caption line (plus a margin the width of
// "A   A") and as high as its lines plus two spare lines.
NodeWHE measureDetailedCode(pugi::xml_node element, const MetricsMemo::Facts& facts,
                            const MetricsContext& context)
{
    const ScaledLengths& l = context.lengths;
    MetricsMemo::Text made;
    MetricsMemo::Text& t =
        facts.text >= 0 ? context.memo->text(facts.text) : (made = makeText(element, context.fit));
    if (!t.unscaled)
        learnUnscaled(t, context.surface);
    double w = 2.0 * double(l.BW);
    double textHeight = 0;
    if (t.unscaled) {
        // Scaling keeps the order of sizes, so the widest string scaled is the widest scaled.
        if (t.widest)
            w = std::max(w, context.surface.ScaledTextSize(QSizeF(*t.widest, 0)).width());
        textHeight = context.surface.ScaledTextSize(QSizeF(0, t.tallest)).height();
    } else {
        for (const QString& probe : t.widths)
            w = std::max(w, context.surface.MeasureText(probe).width());
        textHeight = context.surface.MeasureText(t.height).height();
    }
    const double h = std::max(textHeight, double(l.BH)) + double(l.SV);
    return store(element, {roundHalfEven(w), roundHalfEven(h), 0.0}, context);
}

bool isSection(int mode)
{
    return IsModeInList(mode, SectionModes);
}

bool readable(const MetricsContext& context)
{
    return context.fit && context.fit->readable();
}

// A function in the Readable style is framed by its title and its end terminator, each with the
// gap below it.
double functionFrame(const ScaledLengths& l)
{
    return 2.0 * (double(l.BH) + double(l.SV));
}

bool grows(const MetricsContext& context)
{
    return context.fit && context.fit->grows();
}

DecisionSize decisionOf(pugi::xml_node element, const MetricsContext& context)
{
    return context.fit->decision(attrQString(element, "Caption"));
}

// A CASE item's column holds its diamond in the SWITCH's row: a wide diamond widens the column
// to its right tip and reaches out to the left by what it has beyond the fixed half width.
Metrics widenedForCase(pugi::xml_node element, int mode, Metrics m, const MetricsContext& context)
{
    if (!grows(context) || (mode != ModeCaseItem && mode != ModeCaseDefault))
        return m;
    const DecisionSize d = decisionOf(element, context);
    const double BW = context.lengths.BW;
    m.W = std::max(m.W, d.a + BW);
    m.E = std::max(m.E, d.a - BW);
    return m;
}

} // namespace

bool IsCodeDetailed(pugi::xml_node element, bool defaultShowDetail)
{
    const std::optional<int> show = attrInt(element, "ShowDetailCode");
    if (show == 1)
        return true;
    if (show == 2)
        return false;
    return defaultShowDetail;
}

void ClearNodeWHE(pugi::xml_node element)
{
    for (pugi::xml_node n = element; n; n = nextInSubtree(n, element))
        removeSingleLetterAttrs(n, "WHE");
}

namespace {

// An element whose children are being measured: what it is, which children it measures and the
// metrics of those measured so far.
struct Pending
{
    pugi::xml_node element;
    int mode = 0;
    int count = 0;
    int measured = 0;
    pugi::xml_node next; // the next child to measure
    std::vector<NodeWHE> c;
};

enum class Entered
{
    Done,
    Pending,
    Failed
};

MetricsMemo::Facts factsOf(pugi::xml_node element, const MetricsContext& context, MetricsMemo* memo)
{
    MetricsMemo::Facts f;
    f.element = element.internal_object();
    f.mode = modeOf(element);
    if (f.mode == ModeCode) {
        f.detailed = IsCodeDetailed(element, context.defaultShowDetail);
        if (f.detailed && memo)
            f.text = memo->addText(makeText(element, context.fit));
        return f;
    }
    f.count = childCount(element);
    f.expanded = isExpanded(element);
    return f;
}

// The first look at an element: the memo, a leaf, a collapsed element and the faults are done at
// once (the result in `done`, or the failure in `failure`); any other element has its children
// to measure first and comes back as `pending`.
Entered enter(pugi::xml_node element, const MetricsContext& context, NodeWHE& done, Pending& pending,
              Result& failure)
{
    if (context.layout ? context.layout->isMeasured(element) : hasAttr(element, "W")) {
        const ChartBox b = chartBoxIn(context.layout, element);
        done = rounded({b.W, b.H, b.E});
        return Entered::Done;
    }

    const ScaledLengths& l = context.lengths;
    MetricsMemo* memo = context.memo;
    const MetricsMemo::Facts* facts =
        memo ? memo->next(element, [&] { return factsOf(element, context, memo); }) : nullptr;
    MetricsMemo::Facts own;
    if (!facts) {
        own = factsOf(element, context, nullptr);
        facts = &own;
    }
    const int mode = facts->mode;
    if (mode == ModeCode) {
        done = facts->detailed ? measureDetailedCode(element, *facts, context)
                               : store(element, standardBox(l), context);
        return Entered::Done;
    }

    const int count = facts->count;
    const bool expanded = facts->expanded;
    if (count == 0 && mode == ModeFunction && readable(context)) {
        done = store(element, {2.0 * double(l.BW), functionFrame(l), 0.0}, context);
        return Entered::Done;
    }
    if (count == 0 && !isSection(mode)) {
        done = store(element, standardBox(l), context);
        return Entered::Done;
    }
    if (!expanded && count > 0) {
        // A collapsed element is one box; its subtree is not visited. (A collapsed CASE item
        // without statements falls through to its own rule below.)
        done = store(element, widenedForCase(element, mode, standardBox(l), context), context);
        return Entered::Done;
    }

    if (mode == ModeIf && count != 2) {
        const QString message = QStringLiteral("GetNodeWHE error! IF ChildCount = %1").arg(count);
        if (context.report)
            context.report(message);
        // Without a NO branch there is nothing to place the IF's right-hand column on.
        if (count < 2) {
            failure = Result::failure(message);
            return Entered::Failed;
        }
    }
    if (mode == ModeTry && count != 2 && context.report)
        context.report(QStringLiteral("GetNodeWHE error! TRY ChildCount = %1").arg(count));

    // Loops and IF measure only the children they place; every other kind measures them all.
    int measured = count;
    if (mode == ModeIf)
        measured = 2;
    else if (mode == ModeFor || mode == ModeWhile || mode == ModeRepeat)
        measured = 1;
    pending.element = element;
    pending.mode = mode;
    pending.count = count;
    pending.measured = measured;
    pending.next = element.first_child();
    pending.c.clear();
    pending.c.reserve(size_t(measured));
    return Entered::Pending;
}

// The metrics of an element from those of its measured children, stored and rounded.
NodeWHE finish(const Pending& p, const MetricsContext& context)
{
    const ScaledLengths& l = context.lengths;
    const double BW = l.BW, BH = l.BH, SH = l.SH, SV = l.SV;
    const std::vector<NodeWHE>& c = p.c;
    double maxW = 0, maxE = 0, sumH = 0, sumTailH = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        maxW = i == 0 ? c[i].W : std::max(maxW, double(c[i].W));
        maxE = i == 0 ? c[i].E : std::max(maxE, double(c[i].E));
        sumH += c[i].H;
        if (i >= 1)
            sumTailH += c[i].H;
    }

    // Grown, a diamond is `a` from its axis to either tip and `b` from its top to its middle; the
    // column under it is at least as wide as its right half, and the room left of the column at
    // least what the left half has beyond the fixed half width. Otherwise a = BW and b = BH.
    const bool grow = grows(context);
    Metrics m;
    switch (p.mode) {
    case ModeIf: {
        const DecisionSize d = grow ? decisionOf(p.element, context) : DecisionSize{BW, BH};
        const double yesW = grow ? std::max(double(c[0].W), d.a + BW) : c[0].W;
        m.W = yesW + SH + c[1].E + c[1].W;
        m.H = std::max(c[0].H, c[1].H) + 2 * d.b + 2 * SV;
        m.E = grow ? std::max(double(c[0].E), d.a - BW) : c[0].E;
        break;
    }
    case ModeFor: {
        if (grow) {
            // The header's label area (its width less the arrow's half height) holds the label.
            const QString caption = attrQString(p.element, "Caption");
            const double h = context.fit->forHeaderHeight(caption);
            const double header = std::max(context.fit->forLabelWidth(caption) + h / 2, h);
            m.W = std::max(double(c[0].W), header) + SH;
            m.H = c[0].H + h + 3 * SV;
        } else {
            m.W = c[0].W + SH;
            m.H = c[0].H + BH + 3 * SV;
        }
        m.E = c[0].E + SH;
        break;
    }
    case ModeWhile:
    case ModeRepeat:
        if (grow) {
            const DecisionSize d = decisionOf(p.element, context);
            m.W = std::max(double(c[0].W), d.a + BW) + SH;
            m.H = c[0].H + 2 * d.b + 4 * SV;
            m.E = std::max(double(c[0].E), d.a - BW) + SH;
        } else {
            m.W = c[0].W + SH;
            m.H = c[0].H + 2 * BH + 4 * SV;
            m.E = c[0].E + SH;
        }
        break;
    case ModeSwitch: {
        const double rowB = grow ? context.fit->caseRowHalfHeight(p.element) : BH;
        double w = c[0].W;
        double tallest = 0;
        for (size_t i = 0; i < c.size(); ++i) {
            if (i >= 1)
                w += 2 * SH + c[i].E + c[i].W;
            const double columnH = 2 * rowB + 2 * SV + c[i].H;
            tallest = i == 0 ? columnH : std::max(tallest, columnH);
        }
        m = {w, tallest + 2 * SV, double(c[0].E)};
        break;
    }
    case ModeCaseItem:
    case ModeCaseDefault:
        // A CASE item without statements has no figure of its own: only its diamond in the
        // SWITCH's row shows it.
        m = widenedForCase(p.element, p.mode,
                           p.count == 0 ? Metrics{2 * BW, 0.0, 0.0} : Metrics{maxW, sumH, maxE}, context);
        break;
    case ModeTry:
        m = {maxW, c[0].H + 2 * BH + 2 * SV + sumTailH, maxE};
        break;
    case ModeCatch:
    case ModeFinally:
        // An expanded part without statements has nothing to measure; it is drawn as its
        // header alone, so it takes the header's room.
        m = p.count == 0 ? standardBox(l) : Metrics{maxW, BH + SV + sumH, maxE};
        break;
    default:
        m = {maxW, sumH, maxE};
        if (p.mode == ModeFunction && readable(context))
            m.H += functionFrame(l);
        break;
    }
    return store(p.element, m, context);
}

} // namespace

Result GetNodeWHE(pugi::xml_node element, const MetricsContext& context, NodeWHE& result)
{
    // Children before their parent, in order: the elements whose children are being measured
    // wait here rather than on the stack of calls, since charts nest thousands of levels deep.
    if (context.memo)
        context.memo->restart();
    std::vector<Pending> pending(1);
    Result failure = Result::success();
    NodeWHE done;
    switch (enter(element, context, done, pending.back(), failure)) {
    case Entered::Done:
        result = done;
        return Result::success();
    case Entered::Failed:
        return failure;
    case Entered::Pending:
        break;
    }
    // Frames above the top stay allocated, so that their lists of children are reused.
    size_t depth = 1;
    while (depth > 0) {
        Pending& top = pending[depth - 1];
        if (int(top.c.size()) < top.measured && top.next) {
            const pugi::xml_node child = top.next;
            top.next = child.next_sibling();
            if (pending.size() == depth)
                pending.emplace_back();
            switch (enter(child, context, done, pending[depth], failure)) {
            case Entered::Done:
                pending[depth - 1].c.push_back(done);
                break;
            case Entered::Failed:
                return failure;
            case Entered::Pending:
                ++depth;
                break;
            }
            continue;
        }
        done = finish(top, context);
        if (--depth > 0)
            pending[depth - 1].c.push_back(done);
    }
    result = done;
    return Result::success();
}

} // namespace ostrel
