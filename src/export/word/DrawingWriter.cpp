/*
 * Turns the recorded shapes into DrawingML. writeAnchor opens a run with a wp:anchor for one
 * top-level shape and passes a lone shape to writeShape or a group to writeGroupContent, which
 * recurses through nested groups and writes the other members through writeShape. All three share
 * m_nextId, which numbers drawing objects in the order they are written, and m_scale, the
 * drawing's scale. Geometry, fill and line come from the helpers below, the text from
 * writeTextBox.
 */
#include "export/word/DrawingWriter.h"

#include "export/word/DocxTextBoxWriter.h"
#include "export/word/DocxXml.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ostrel::docx {

namespace {

// Word's 0.75 pt default outline.
constexpr long long DefaultLineWidth = 9525;

// Any type other than these four flowchart numbers is written as a plain rectangle.
const char* presetGeometry(std::int32_t type)
{
    switch (type) {
    case WordShapeFlowchartDecision:
        return "flowChartDecision";
    case WordShapeFlowchartPredefinedProcess:
        return "flowChartPredefinedProcess";
    case WordShapeFlowchartTerminator:
        return "flowChartTerminator";
    case WordShapeFlowchartProcess:
        return "flowChartProcess";
    default:
        return "rect";
    }
}

void writePair(XmlStreamWriter& out, const char* tag, const char* a, long long x, const char* b, long long y)
{
    out.start(tag);
    out.attr(a, num(x));
    out.attr(b, num(y));
    out.end();
}

void writeXfrm(XmlStreamWriter& out, long long x, long long y, long long cx, long long cy)
{
    out.start("a:xfrm");
    writePair(out, "a:off", "x", x, "y", y);
    writePair(out, "a:ext", "cx", cx, "cy", cy);
    out.end();
}

// The freeform of a polyline, its points relative to the shape's top left corner.
void writePolylineGeometry(XmlStreamWriter& out, const DocxShape& shape, const DocxBounds& d, long long cx,
                           long long cy, double scale)
{
    // The empty guide, handle and connection lists come first, in the order custGeom takes them.
    out.start("a:custGeom");
    for (const char* tag : {"a:avLst", "a:gdLst", "a:ahLst", "a:cxnLst"}) {
        out.start(tag);
        out.end();
    }
    out.start("a:rect");
    out.attr("l", "0");
    out.attr("t", "0");
    out.attr("r", "r");
    out.attr("b", "b");
    out.end();
    out.start("a:pathLst");
    out.start("a:path");
    // The path's own space is stretched onto the shape's size; a straight vertical or
    // horizontal line still needs a side that is not 0.
    out.attr("w", num(std::max<long long>(cx, 1)));
    out.attr("h", num(std::max<long long>(cy, 1)));
    const bool closed = shape.closed();
    // An open polyline never gets a fill; a closed one is filled only when its fill is visible.
    if (!closed || !shape.fillVisible())
        out.attr("fill", "none");
    const std::size_t count = shape.pointCount();
    for (std::size_t i = 0; i < count; ++i) {
        const std::array<float, 2> p = shape.point(i);
        // Points are moved to the bounds' corner, then scaled: (30, 25) with bounds at (10, 20)
        // and scale 0.5 becomes (10, 2.5) pt, x 127000 and y 31750 EMU.
        const long long x = emu((double(p[0]) - d.left) * scale);
        const long long y = emu((double(p[1]) - d.top) * scale);
        // The first point starts the path; each later one adds a straight segment to it.
        out.start(i == 0 ? "a:moveTo" : "a:lnTo");
        writePair(out, "a:pt", "x", x, "y", y);
        out.end();
    }
    if (closed) {
        out.start("a:close");
        out.end();
    }
    out.end(); // a:path
    out.end(); // a:pathLst
    out.end(); // a:custGeom
}

// Leaves a:solidFill and a:srgbClr open so the caller can add a:alpha; the caller must end both.
void writeColour(XmlStreamWriter& out, const char* value)
{
    out.start("a:solidFill");
    out.start("a:srgbClr");
    out.attr("val", value);
}

// White fill (or none) and a black default outline (or none).
void writeFillAndLine(XmlStreamWriter& out, const DocxShape& d)
{
    if (d.fillVisible()) {
        writeColour(out, "FFFFFF");
        if (const float transparency = d.transparency(); transparency > 0) {
            // Transparency is clamped to 0..1 and written as alpha in thousandths of a percent:
            // 0.25 gives opacity 0.75, val 75000; 0 writes no alpha at all.
            const double opacity = 1.0 - std::clamp(double(transparency), 0.0, 1.0);
            out.start("a:alpha");
            out.attr("val", num(std::llround(opacity * 100000.0)));
            out.end();
        }
        out.end(); // a:srgbClr
        out.end(); // a:solidFill
    } else {
        out.start("a:noFill");
        out.end();
    }
    out.start("a:ln");
    if (d.lineVisible()) {
        // The width is an attribute of a:ln, so it has to come before writeColour opens the child
        // elements.
        out.attr("w", num(DefaultLineWidth));
        writeColour(out, "000000");
        out.end();
        out.end();
    } else {
        out.start("a:noFill");
        out.end();
    }
    out.end(); // a:ln
}

} // namespace

// One shape. Its position is (left, top) in points minus (offX, offY), times `scale`: inside a
// group the members keep the chart's own coordinates, a shape on its own sits at 0,0 of its
// anchor.
void DrawingWriter::writeShape(const DocxShape& shape, double scale, double offX, double offY)
{
    const DocxBounds d = shape.bounds();
    m_out.start("wps:wsp");
    // For a lone top-level shape this id equals the one writeAnchor gave its wp:docPr, since
    // writeAnchor reads m_nextId without advancing it.
    const int id = m_nextId++;
    m_out.start("wps:cNvPr");
    m_out.attr("id", num(id));
    m_out.attr("name", "Shape " + std::to_string(id));
    m_out.end();
    m_out.start("wps:cNvSpPr");
    m_out.end();
    m_out.start("wps:spPr");
    // At scale 0.5 a width of 20 pt gives cx 127000, and left 50 pt with offX 40 gives x = emu(5)
    // = 63500.
    const long long cx = emu(double(d.width) * scale);
    const long long cy = emu(double(d.height) * scale);
    writeXfrm(m_out, emu((double(d.left) - offX) * scale), emu((double(d.top) - offY) * scale), cx, cy);

    if (shape.kind() == DocxShape::Kind::Polyline) {
        writePolylineGeometry(m_out, shape, d, cx, cy, scale);
    } else {
        m_out.start("a:prstGeom");
        m_out.attr("prst", presetGeometry(shape.autoShapeType()));
        m_out.start("a:avLst");
        m_out.end();
        m_out.end();
    }
    writeFillAndLine(m_out, shape);
    m_out.end(); // wps:spPr

    // The text keeps the drawing's scale whatever the geometry's: a member of a group is
    // written unscaled and shrinks with the group's extent.
    writeTextBox(m_out, shape, m_scale);
    m_out.end(); // wps:wsp
}

// A group keeps its members in the chart's coordinates (chOff/chExt) and is itself placed at
// 0,0 of its anchor (top level) or at its bounds (a group inside a group).
void DrawingWriter::writeGroupContent(const DocxShape& shape, bool top, double scale)
{
    const DocxBounds g = shape.bounds();
    // A nested group writes its own wpg:cNvPr; the top group's id is on the anchor's wp:docPr, so
    // it only moves m_nextId past it. For the first anchor, docPr takes id 1 and the members get
    // 2, 3 and on.
    if (!top) {
        m_out.start("wpg:cNvPr");
        const int id = m_nextId++;
        m_out.attr("id", num(id));
        m_out.attr("name", "Group " + std::to_string(id));
        m_out.end();
    } else {
        m_nextId++;
    }
    m_out.start("wpg:cNvGrpSpPr");
    m_out.end();
    m_out.start("wpg:grpSpPr");
    m_out.start("a:xfrm");
    const long long chX = emu(g.left), chY = emu(g.top);
    // A zero width or height is raised to 1 EMU so the child space of a flat group is not empty.
    const long long chCx = std::max<long long>(emu(g.width), 1), chCy = std::max<long long>(emu(g.height), 1);
    m_out.start("a:off");
    // The top group sits at 0,0 of its anchor; a nested group sits at its bounds in the parent's
    // child space, which is the chart's EMU.
    m_out.attr("x", top ? std::string("0") : num(chX));
    m_out.attr("y", top ? std::string("0") : num(chY));
    m_out.end();
    // Only the top group is scaled: 100 pt wide is chCx 1270000, and at scale 0.5 cx 635000, so
    // every member shrinks by that factor; nested groups map one to one.
    writePair(m_out, "a:ext", "cx", top ? std::max<long long>(llround(double(chCx) * scale), 1) : chCx, "cy",
              top ? std::max<long long>(llround(double(chCy) * scale), 1) : chCy);
    writePair(m_out, "a:chOff", "x", chX, "y", chY);
    writePair(m_out, "a:chExt", "cx", chCx, "cy", chCy);
    m_out.end(); // a:xfrm
    m_out.end(); // wpg:grpSpPr
    // Members are written unscaled and at zero offset, because the top group's extent already does
    // the scaling.
    for (const DocxShape* child : shape.children()) {
        if (child->kind() == DocxShape::Kind::Group) {
            m_out.start("wpg:grpSp");
            writeGroupContent(*child, false, 1.0);
            m_out.end();
        } else {
            writeShape(*child, 1.0, 0.0, 0.0);
        }
    }
}

void DrawingWriter::writeAnchor(const DocxShape& shape)
{
    const DocxBounds d = shape.bounds();
    m_out.start("w:r");
    m_out.start("w:drawing");
    m_out.start("wp:anchor");
    for (const char* attr : {"distT", "distB", "distL", "distR"})
        m_out.attr(attr, "0");
    m_out.attr("simplePos", "0");
    // m_nextId grows with every shape or group written, so each later anchor gets a larger value
    // than those before it.
    m_out.attr("relativeHeight", num(251659264LL + m_nextId));
    m_out.attr("behindDoc", "0");
    m_out.attr("locked", "0");
    m_out.attr("layoutInCell", "1");
    m_out.attr("allowOverlap", "1");
    writePair(m_out, "wp:simplePos", "x", 0, "y", 0);
    const auto position = [this](const char* tag, const char* from, long long offset) {
        m_out.start(tag);
        m_out.attr("relativeFrom", from);
        m_out.start("wp:posOffset");
        m_out.text(num(offset));
        m_out.end();
        m_out.end();
    };
    // The drawing is placed at its scaled left and top, measured from the column and from the
    // anchoring paragraph.
    position("wp:positionH", "column", emu(double(d.left) * m_scale));
    position("wp:positionV", "paragraph", emu(double(d.top) * m_scale));
    writePair(m_out, "wp:extent", "cx", std::max<long long>(emu(double(d.width) * m_scale), 1), "cy",
              std::max<long long>(emu(double(d.height) * m_scale), 1));
    m_out.start("wp:effectExtent");
    for (const char* attr : {"l", "t", "r", "b"})
        m_out.attr(attr, "0");
    m_out.end();
    m_out.start("wp:wrapTopAndBottom");
    m_out.end();
    m_out.start("wp:docPr");
    // The counter is not advanced here: the writeShape or writeGroupContent call below does that,
    // so the anchor shares its id with the shape or top group.
    const int id = m_nextId;
    m_out.attr("id", num(id));
    const bool isGroup = shape.kind() == DocxShape::Kind::Group;
    m_out.attr("name", (isGroup ? "Group " : "Shape ") + std::to_string(id));
    m_out.end();
    m_out.start("wp:cNvGraphicFramePr");
    m_out.end();
    m_out.start("a:graphic");
    m_out.start("a:graphicData");
    m_out.attr("uri", isGroup ? NsWpg : NsWps);
    if (isGroup) {
        m_out.start("wpg:wgp");
        writeGroupContent(shape, true, m_scale);
        m_out.end();
    } else {
        // A lone shape passes its own corner as offset, so it sits at 0,0 of the anchor that
        // already holds its position.
        writeShape(shape, m_scale, d.left, d.top);
    }
    m_out.end(); // a:graphicData
    m_out.end(); // a:graphic
    m_out.end(); // wp:anchor
    m_out.end(); // w:drawing
    m_out.end(); // w:r
}

} // namespace ostrel::docx
