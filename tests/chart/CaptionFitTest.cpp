// Captions that fit their shapes: wrapping at word boundaries, decisions and FOR headers that grow
// to hold their captions, and the walk drawing the shapes where the layout made room for them.
#include "ChartTestSupport.h"

#include "chart/CaptionFit.h"
#include "chart/ChartFont.h"
#include "chart/ChartNumbers.h"
#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "chart/ChartText.h"
#include "model/XmlAttributes.h"

#include <QFontMetricsF>

#include <algorithm>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::nodeAt;
using test::parseChart;

// One wrapTextLines case: the label printed when it fails, the input, the column limit and the
// expected text, whose lines are joined by CRLF.
struct WrapCase
{
    const char* name;
    QString text;
    int columns;
    QString expected;
};

TEST(WrapTextLines, BreaksAtWordsCutsLongWordsAndKeepsShortLines)
{
    const QString crlf = QStringLiteral("\r\n");
    // Zero columns leaves the text alone, and a line that fits keeps even its double space; a word
    // longer than the limit is cut into full pieces, so 26 letters at 10 columns give 10, 10 and
    // 6, and a line break already in the text comes out as CRLF.
    const WrapCase cases[] = {
        {"never", QStringLiteral("a long caption of words"), 0, QStringLiteral("a long caption of words")},
        {"short line untouched", QStringLiteral("i <  n"), 6, QStringLiteral("i <  n")},
        {"at word boundaries", QStringLiteral("Pair out of order?"), 8,
         QStringLiteral("Pair out") + crlf + QStringLiteral("of") + crlf + QStringLiteral("order?")},
        {"greedy fill", QStringLiteral("a b c d e f"), 3,
         QStringLiteral("a b") + crlf + QStringLiteral("c d") + crlf + QStringLiteral("e f")},
        {"long word cut", QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 10,
         QStringLiteral("abcdefghij") + crlf + QStringLiteral("klmnopqrst") + crlf +
             QStringLiteral("uvwxyz")},
        {"long word after a short one", QStringLiteral("x abcdefgh"), 4,
         QStringLiteral("x") + crlf + QStringLiteral("abcd") + crlf + QStringLiteral("efgh")},
        {"own line breaks kept", QStringLiteral("ok\nthis is long"), 7,
         QStringLiteral("ok") + crlf + QStringLiteral("this is") + crlf + QStringLiteral("long")},
        // A surrogate pair is one character and is never cut in two.
        {"surrogate pairs", QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), 2,
         QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80") + crlf +
             QString::fromUtf8("\xF0\x9F\x98\x80")},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(wrapTextLines(c.text, c.columns), c.expected) << c.name;
}

TEST(WrapTextLines, NoLineIsLongerThanTheColumns)
{
    const QString text =
        QStringLiteral("while (count < limit && !found) { step(); } and a veryveryverylongidentifier");
    // The identifier is longer than every column count tried, so it must be cut as well as wrapped
    // for this to hold.
    for (int columns : {1, 5, 9, 13}) {
        for (const QString& line : splitTextLines(wrapTextLines(text, columns)))
            EXPECT_LE(line.size(), columns) << columns << ": " << line.toStdString();
    }
}

// A chart laid out and stored with the settings; the settings come back with the scale drawn at.
struct Laid
{
    std::unique_ptr<pugi::xml_document> doc;
    TVornConfig settings;
    ChartDrawing drawing;

    // Nodes are reached by child indexes from the root, such as {0, 1} for the first element's
    // second child.
    pugi::xml_node at(std::initializer_list<int> path) const { return nodeAt(*doc, path); }
    ChartBox box(std::initializer_list<int> path) const { return readChartBox(at(path)); }
    // Uses settings whose Zoom is the drawing's scale, so its sizes match the lengths the layout
    // used.
    CaptionFit fit() const { return CaptionFit(settings, drawing.lengths); }
    // BW, BH, SH and SV are the base sizes and spaces at the scale the chart was drawn at.
    double BW() const { return drawing.lengths.BW; }
    double BH() const { return drawing.lengths.BH; }
    double SH() const { return drawing.lengths.SH; }
    double SV() const { return drawing.lengths.SV; }
};

// The font is fixed so measurements repeat; all subtrees are expanded before drawing, and Zoom is
// set only after DrawChart because the scale comes from the drawing.
Laid layOutWith(const char* xml, bool grow, int wrap = 0)
{
    Laid l;
    l.doc = parseChart(xml);
    l.settings.FontName = QStringLiteral("DejaVu Sans");
    l.settings.GrowDecisions = grow;
    l.settings.WrapCaptions = wrap;
    SyncSubtreeExpandedAll(l.doc->document_element());
    EXPECT_TRUE(DrawChart(l.doc->document_element(), l.settings, {}, l.drawing).ok());
    l.settings.Zoom = l.drawing.scale;
    return l;
}

// The caption's box in the bold chart font, measured here on its own: its widest line and its
// lines at the font's line spacing.
QSizeF captionBox(const Laid& l, const QString& caption)
{
    // Font size times zoom is the pixel size at the drawn scale.
    const ChartFont bold(l.settings.FontName, double(l.settings.FontSize) * double(l.settings.Zoom), true);
    const QString shown = wrapTextLines(caption, l.settings.WrapCaptions);
    // The metrics' line spacing is scaled by the ratio of the chart font's pixel size to the
    // QFont's own, so the height follows the pixel size the chart font was made with.
    const double spacing =
        QFontMetricsF(bold.font()).lineSpacing() * bold.pixelSize() / double(bold.font().pixelSize());
    return {bold.measure(shown).width(), double(splitTextLines(shown).size()) * spacing};
}

// Whether the box, centred on the diamond, lies inside it.
bool insideDiamond(QSizeF text, const DecisionSize& d)
{
    // The box's corner (w/2, h/2) must satisfy x/a + y/b < 1 for half-diagonals a and b; with a =
    // 40, b = 20 a 40 by 10 box gives 0.5 + 0.25 = 0.75, inside, and touching the edge counts as
    // outside.
    return text.width() / (2 * d.a) + text.height() / (2 * d.b) < 1.0;
}

// An IF whose caption is filled in by withCaption, with one code shape in its YES branch and an
// empty NO branch.
const char* const kIf = R"(<Root Mode="0"><IF Mode="301" Caption="%1">
    <Y Mode="303"><C Mode="210" ShowDetailCode="2"/></Y><N Mode="304"/></IF></Root>)";

std::string withCaption(const char* xml, const char* caption)
{
    // The caption goes into the XML as it stands, so callers write it with entities escaped.
    return QString::fromUtf8(xml).arg(QString::fromUtf8(caption)).toStdString();
}

TEST(GrowDecisions, AWideIfGrowsItsDiamondAndMovesItsNoBranchBeyondTheTip)
{
    // Parsed, this reads v7 >= 70 && v3 != 3, wide enough to force the diamond past the base
    // width.
    const char* caption = "v7 &gt;= 70 &amp;&amp; v3 != 3";
    const std::string xml = withCaption(kIf, caption);
    const Laid l = layOutWith(xml.c_str(), true);
    const QString text = attrQString(l.at({0}), "Caption");
    const DecisionSize d = l.fit().decision(text);

    EXPECT_GT(d.a, l.BW());
    EXPECT_TRUE(insideDiamond(captionBox(l, text), d));
    // Half the drawn font size is the margin the grown diamond must keep beyond the caption's
    // width.
    const double margin = double(l.settings.FontSize) * double(l.settings.Zoom) / 2;
    EXPECT_GE(d.a, captionBox(l, text).width() + margin);

    const ChartBox b = l.box({0}), yes = l.box({0, 0}), no = l.box({0, 1});
    // The branches start below the diamond, the NO branch's room right of its tip, and the IF's
    // own room reaches the diamond's left tip.
    EXPECT_DOUBLE_EQ(yes.Y, b.Y + 2 * d.b + l.SV());
    EXPECT_DOUBLE_EQ(no.Y, yes.Y);
    EXPECT_GT(no.X - l.BW() - no.E, b.X + d.a);
    EXPECT_LE(b.X - l.BW() - b.E, b.X - d.a);
    // The IF's height is its taller branch plus the diamond's full height plus a space above and
    // below, to within a pixel.
    EXPECT_NEAR(b.H, std::max(yes.H, no.H) + 2 * d.b + 2 * l.SV(), 1.0);
}

TEST(GrowDecisions, ACaptionThatFitsKeepsTheFixedSizeAndTheSameLayout)
{
    const std::string xml = withCaption(kIf, "x");
    const Laid grown = layOutWith(xml.c_str(), true);
    const Laid fixed = layOutWith(xml.c_str(), false);
    // A caption that fits gets exactly the base sizes, and every box of the IF, its branches and
    // the code shape matches the layout that does not grow, all five fields at once.
    EXPECT_EQ(grown.fit().decision(QStringLiteral("x")), (DecisionSize{grown.BW(), grown.BH()}));
    for (auto path : {std::initializer_list<int>{0}, {0, 0}, {0, 1}, {0, 0, 0}}) {
        const ChartBox g = grown.box(path), f = fixed.box(path);
        EXPECT_EQ(std::tie(g.X, g.Y, g.W, g.H, g.E), std::tie(f.X, f.Y, f.W, f.H, f.E));
    }
}

TEST(GrowDecisions, WrappingMakesATallerNarrowerDiamondThatStillHoldsEveryLine)
{
    const std::string xml = withCaption(kIf, "the first of the pair is out of order");
    const Laid wide = layOutWith(xml.c_str(), true);
    // At 12 columns the caption takes several lines, trading width for height.
    const Laid wrapped = layOutWith(xml.c_str(), true, 12);
    const QString text = attrQString(wrapped.at({0}), "Caption");
    const DecisionSize w = wide.fit().decision(text), n = wrapped.fit().decision(text);
    EXPECT_LT(n.a, w.a);
    EXPECT_GT(n.b, w.b);
    EXPECT_TRUE(insideDiamond(captionBox(wrapped, text), n));
    EXPECT_LT(wrapped.box({0}).W, wide.box({0}).W);
    EXPECT_GT(wrapped.box({0}).H, wide.box({0}).H);
}

TEST(GrowDecisions, LoopsMakeRoomForTheirDiamondsAndTheForHeader)
{
    // A FOR, a WHILE and a REPEAT, each holding one shape, with captions wrapped at 20 columns.
    const Laid l = layOutWith(R"(<Root Mode="0">
        <FOR Mode="501" Caption="int index = 0; index &lt; count * 2; index += step"><B Mode="217"/></FOR>
        <WHILE Mode="601" Caption="not yet at the end of the input file"><B Mode="217"/></WHILE>
        <REPEAT Mode="701" Caption="the queue is empty again"><B Mode="217"/></REPEAT></Root>)",
                              true, 20);
    const CaptionFit fit = l.fit();

    const QString forCaption = attrQString(l.at({0}), "Caption");
    const double h = fit.forHeaderHeight(forCaption);
    EXPECT_GT(h, l.BH()); // three lines
    const ChartBox f = l.box({0});
    // The body starts one vertical space below the grown header.
    EXPECT_DOUBLE_EQ(l.box({0, 0}).Y, f.Y + h + l.SV());
    // The label area of the header holds the label as the exports write it.
    EXPECT_GE(f.W - l.SH() - h / 2,
              captionBox(l, QStringLiteral("for ") + wrapTextLines(forCaption, 20)).width());

    // Indexes 1 and 2 are the WHILE and the REPEAT; each gets a diamond taller than the base.
    for (int i : {1, 2}) {
        const QString caption = attrQString(l.at({i}), "Caption");
        const DecisionSize d = fit.decision(caption);
        EXPECT_GT(d.b, l.BH()) << i;
        EXPECT_TRUE(insideDiamond(captionBox(l, caption), d)) << i;
        const ChartBox b = l.box({i});
        // The back line left of the diamond and the exit line right of it clear its tips.
        EXPECT_LT(b.X - l.BW() - b.E, b.X - d.a) << i;
        EXPECT_GT(b.X + b.W - l.BW(), b.X + d.a) << i;
        // A loop's height is its body plus the diamond's full height plus four vertical spaces.
        EXPECT_NEAR(b.H, l.box({i, 0}).H + 2 * d.b + 4 * l.SV(), 1.0) << i;
    }
    // In the WHILE the body starts two spaces below the grown diamond.
    EXPECT_DOUBLE_EQ(l.box({1, 0}).Y,
                     l.box({1}).Y + 2 * fit.decision(attrQString(l.at({1}), "Caption")).b + 2 * l.SV());
}

TEST(GrowDecisions, CaseDiamondsShareOneRowAndKeepClearOfEachOther)
{
    const Laid l = layOutWith(R"(<Root Mode="0"><SW Mode="801" Caption="s">
        <A Mode="804" Caption="1"/>
        <B Mode="804" Caption="a rather long case label"><C Mode="210" ShowDetailCode="2"/></B>
        <D Mode="805" Caption="default"/></SW></Root>)",
                              true, 10);
    const CaptionFit fit = l.fit();
    // One half-height serves the whole row of case diamonds; the long label wrapped at 10 columns
    // makes it taller than the base.
    const double rowB = fit.caseRowHalfHeight(l.at({0}));
    EXPECT_GT(rowB, l.BH());
    const ChartBox sw = l.box({0});
    double previousTip = -1e9;
    // Going left to right, each diamond's left tip must lie right of the previous one's right tip,
    // and the last tip must stay within the SW's right edge.
    for (int i : {0, 1, 2}) {
        const ChartBox item = l.box({0, i});
        const DecisionSize d = fit.decision(attrQString(l.at({0, i}), "Caption"));
        // Every case item starts at the same height: the SW's top plus the full row height plus
        // two spaces.
        EXPECT_DOUBLE_EQ(item.Y, sw.Y + 2 * rowB + 2 * l.SV()) << i;
        EXPECT_GT(item.X - d.a, previousTip) << i;
        previousTip = item.X + d.a;
    }
    EXPECT_LE(previousTip, sw.X - l.BW() + sw.W);
}

TEST(GrowDecisions, TheWalkDrawsTheGrownDiamondWithTheWrappedCaption)
{
    // 26 letters at 10 columns wrap to three lines, as the expected call spells out.
    const std::string xml = withCaption(kIf, "abcdefghijklmnopqrstuvwxyz");
    const Laid l = layOutWith(xml.c_str(), true, 10);
    const DecisionSize d = l.fit().decision(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    test::RecordingSurface surface;
    // The walk draws the laid-out chart onto a surface that records each call as a line of text.
    DrawChartFigures(l.doc->document_element(), readChartBox(l.doc->document_element()), surface,
                     l.drawing.lengths, l.settings);
    const ChartBox b = l.box({0});
    const auto num = [](double v) { return QString::fromStdString(formatDouble(v)); };
    // The call carries the wrapped caption, the box's position and how far the diamond grew beyond
    // the base sizes; num formats as the chart's numbers do, so the strings can match.
    const QString expected = QStringLiteral("decision 'abcdefghij\r\nklmnopqrst\r\nuvwxyz' %1,%2 +%3+%4")
                                 .arg(num(b.X), num(b.Y), num(d.a - l.BW()), num(d.b - l.BH()));
    EXPECT_TRUE(surface.calls.contains(expected)) << surface.calls.join(QLatin1Char('\n')).toStdString();
}

TEST(WrapCaptions, DetailedCodeIsMeasuredAndShownByItsWrappedLines)
{
    const char* xml = R"(<Root Mode="0"><C Mode="210" ShowDetailCode="1"
        Caption="total = total + price * quantity - discount;&#10;done"/></Root>)";
    const Laid plain = layOutWith(xml, false);
    const Laid wrapped = layOutWith(xml, false, 16);
    // The wrapped shape's Text attribute holds the lines as shown.
    const QStringList lines = splitTextLines(attrQString(wrapped.at({0}), "Text"));
    ASSERT_GE(lines.size(), 4); // three wrapped lines, "done", and the empty end
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 16) << line.toStdString();
    // The caption's own break survives wrapping: "done" is the line just before the empty end.
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("done"));
    // Wrapping makes the detailed code shape narrower and taller than the unwrapped one.
    EXPECT_LT(wrapped.box({0}).W, plain.box({0}).W);
    EXPECT_GT(wrapped.box({0}).H, plain.box({0}).H);
}

} // namespace
} // namespace ostrel
