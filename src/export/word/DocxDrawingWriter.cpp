/*
 * Turns recorded shapes into DrawingML for the document body, using pugixml. writeAnchor wraps
 * each top-level shape in a floating anchor placed by its scaled left and top, then writes one wps
 * shape or a wpg group. Groups recurse through writeGroupContent, and writeMember serializes each
 * non-group member to bytes and leaves a processing-instruction marker in the tree. spliceShapes
 * must then run on the printed document XML to put each member's bytes back at its marker, in
 * order. Every shape and group draws its id from m_nextId.
 */
#include "export/word/DocxDrawingWriter.h"

#include "export/word/DocxTextBoxWriter.h"
#include "export/word/DocxXml.h"
#include "model/XmlCharacters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ostrel::docx {

namespace {

// Word's 0.75 pt default outline.
constexpr long long DefaultLineWidth = 9525;

// Any other shape type falls back to a plain rectangle.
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

void appendXfrm(pugi::xml_node parent, long long x, long long y, long long cx, long long cy)
{
    pugi::xml_node xfrm = parent.append_child("a:xfrm");
    pugi::xml_node off = xfrm.append_child("a:off");
    off.append_attribute("x") = num(x).c_str();
    off.append_attribute("y") = num(y).c_str();
    pugi::xml_node ext = xfrm.append_child("a:ext");
    ext.append_attribute("cx") = num(cx).c_str();
    ext.append_attribute("cy") = num(cy).c_str();
}

void appendPoint(pugi::xml_node parent, const char* tag, long long x, long long y)
{
    pugi::xml_node pt = parent.append_child(tag).append_child("a:pt");
    pt.append_attribute("x") = num(x).c_str();
    pt.append_attribute("y") = num(y).c_str();
}

// The freeform of a polyline, its points relative to the shape's top left corner.
void appendPolylineGeometry(pugi::xml_node spPr, const DocxShapeData& d, long long cx, long long cy,
                            double scale)
{
    pugi::xml_node geom = spPr.append_child("a:custGeom");
    for (const char* tag : {"a:avLst", "a:gdLst", "a:ahLst", "a:cxnLst"})
        geom.append_child(tag);
    // The text rectangle spans the whole shape, from 0,0 to the guides r and b.
    pugi::xml_node rect = geom.append_child("a:rect");
    rect.append_attribute("l") = "0";
    rect.append_attribute("t") = "0";
    rect.append_attribute("r") = "r";
    rect.append_attribute("b") = "b";
    pugi::xml_node path = geom.append_child("a:pathLst").append_child("a:path");
    // The path's own space is stretched onto the shape's size; a straight vertical or
    // horizontal line still needs a side that is not 0.
    path.append_attribute("w") = num(std::max<long long>(cx, 1)).c_str();
    path.append_attribute("h") = num(std::max<long long>(cy, 1)).c_str();
    // Closed means at least three points, with the last one repeating the first, as in a triangle
    // given as four points. Only such a path can be filled, and only it ends with a:close.
    const bool closed = d.points.size() > 2 && d.points.front() == d.points.back();
    if (!closed || !d.fillVisible)
        path.append_attribute("fill") = "none";
    for (std::size_t i = 0; i < d.points.size(); ++i) {
        // Points are taken relative to the shape's left and top and scaled like the extent, so
        // they are in the same EMU units as the path's w and h.
        const long long x = emu((double(d.points[i][0]) - d.left) * scale);
        const long long y = emu((double(d.points[i][1]) - d.top) * scale);
        appendPoint(path, i == 0 ? "a:moveTo" : "a:lnTo", x, y);
    }
    if (closed)
        path.append_child("a:close");
}

// White fill (or none) and a black default outline (or none).
void appendFillAndLine(pugi::xml_node spPr, const DocxShapeData& d)
{
    if (d.fillVisible) {
        pugi::xml_node colour = spPr.append_child("a:solidFill").append_child("a:srgbClr");
        colour.append_attribute("val") = "FFFFFF";
        // Transparency 0.25 becomes opacity 0.75 and alpha 75000. Values are clamped to 0..1, and
        // a transparency at or below 0 writes no alpha.
        if (d.transparency > 0) {
            const double opacity = 1.0 - std::clamp(double(d.transparency), 0.0, 1.0);
            colour.append_child("a:alpha").append_attribute("val") =
                num(std::llround(opacity * 100000.0)).c_str();
        }
    } else {
        spPr.append_child("a:noFill");
    }
    pugi::xml_node ln = spPr.append_child("a:ln");
    if (d.lineVisible) {
        ln.append_attribute("w") = num(DefaultLineWidth).c_str();
        ln.append_child("a:solidFill").append_child("a:srgbClr").append_attribute("val") = "000000";
    } else {
        ln.append_child("a:noFill");
    }
}

} // namespace

// One shape. Its position is (left, top) in points minus (offX, offY), times `scale`: inside a
// group the members keep the chart's own coordinates, a shape on its own sits at 0,0 of its
// anchor.
void DrawingWriter::writeShape(pugi::xml_node parent, const DocxShape& shape, double scale, double offX,
                               double offY)
{
    const DocxShapeData& d = shape.data;
    pugi::xml_node wsp = parent.append_child("wps:wsp");
    const int id = m_nextId++;
    pugi::xml_node cNvPr = wsp.append_child("wps:cNvPr");
    cNvPr.append_attribute("id") = id;
    cNvPr.append_attribute("name") = ("Shape " + std::to_string(id)).c_str();
    wsp.append_child("wps:cNvSpPr");
    pugi::xml_node spPr = wsp.append_child("wps:spPr");
    const long long cx = emu(double(d.width) * scale);
    const long long cy = emu(double(d.height) * scale);
    // The offset subtracts (offX, offY). writeAnchor passes the shape's own left and top, so a
    // lone shape's xfrm sits at 0,0 and the anchor places it. Members pass 0,0 and keep chart
    // coordinates.
    appendXfrm(spPr, emu((double(d.left) - offX) * scale), emu((double(d.top) - offY) * scale), cx, cy);

    // Polylines get custom geometry built from their points; other shapes get a preset chosen by
    // autoShapeType.
    if (d.kind == DocxShapeData::Kind::Polyline) {
        appendPolylineGeometry(spPr, d, cx, cy, scale);
    } else {
        pugi::xml_node geom = spPr.append_child("a:prstGeom");
        geom.append_attribute("prst") = presetGeometry(d.autoShapeType);
        geom.append_child("a:avLst");
    }
    appendFillAndLine(spPr, d);

    // The text keeps the drawing's scale whatever the geometry's: a member of a group is
    // written unscaled and shrinks with the group's extent.
    writeTextBox(wsp, d, m_scale);
}

// A group keeps its members in the chart's coordinates (chOff/chExt) and is itself placed at
// 0,0 of its anchor (top level) or at its bounds (a group inside a group).
void DrawingWriter::writeGroupContent(pugi::xml_node group, const DocxShape& shape, bool top, double scale)
{
    const DocxShapeData& g = shape.data;
    // A top-level group writes no cNvPr of its own but still uses up an id, the one writeAnchor
    // has already given to its docPr.
    if (!top) {
        pugi::xml_node cNvPr = group.append_child("wpg:cNvPr");
        const int id = m_nextId++;
        cNvPr.append_attribute("id") = id;
        cNvPr.append_attribute("name") = ("Group " + std::to_string(id)).c_str();
    } else {
        m_nextId++;
    }
    group.append_child("wpg:cNvGrpSpPr");
    pugi::xml_node xfrm = group.append_child("wpg:grpSpPr").append_child("a:xfrm");
    const long long chX = emu(g.left), chY = emu(g.top);
    // Child extents are at least 1, so the member space never has a zero side.
    const long long chCx = std::max<long long>(emu(g.width), 1), chCy = std::max<long long>(emu(g.height), 1);
    pugi::xml_node off = xfrm.append_child("a:off");
    off.append_attribute("x") = top ? "0" : num(chX).c_str();
    off.append_attribute("y") = top ? "0" : num(chY).c_str();
    pugi::xml_node ext = xfrm.append_child("a:ext");
    // Only the top-level group scales. With scale 0.5, a group 100 points wide keeps a chExt of
    // 100 points but gets an ext half that size, so every member is drawn at half size. A nested
    // group's ext equals its chExt and its offset equals its chOff, so its members map one to one.
    ext.append_attribute("cx") =
        num(top ? std::max<long long>(llround(double(chCx) * scale), 1) : chCx).c_str();
    ext.append_attribute("cy") =
        num(top ? std::max<long long>(llround(double(chCy) * scale), 1) : chCy).c_str();
    pugi::xml_node chOff = xfrm.append_child("a:chOff");
    chOff.append_attribute("x") = num(chX).c_str();
    chOff.append_attribute("y") = num(chY).c_str();
    pugi::xml_node chExt = xfrm.append_child("a:chExt");
    chExt.append_attribute("cx") = num(chCx).c_str();
    chExt.append_attribute("cy") = num(chCy).c_str();
    // Children are visited in order, and nested groups recurse in place, so the markers appear in
    // the document in the same order as m_members.
    for (const auto& child : shape.children) {
        if (child->data.kind == DocxShapeData::Kind::Group)
            writeGroupContent(group.append_child("wpg:grpSp"), *child, false, 1.0);
        else
            writeMember(group, *child);
    }
}

namespace {

// Marks where a member's text goes; a caption cannot spell it, as its "<" is escaped.
constexpr char MemberName[] = "ostrel-member";
constexpr char MemberMarker[] = "<?ostrel-member?>";

} // namespace

void DrawingWriter::writeMember(pugi::xml_node group, const DocxShape& shape)
{
    // The member is built in the reset scratch document rather than in the group and printed raw
    // as UTF-8; the group keeps only the marker.
    m_scratch.reset();
    writeShape(m_scratch, shape, 1.0, 0.0, 0.0);
    XmlCharacterWriter text;
    m_scratch.first_child().print(text, "", pugi::format_raw | pugi::format_skip_control_chars,
                                  pugi::encoding_utf8);
    m_members.push_back(text.take());
    group.append_child(pugi::node_pi).set_name(MemberName);
}

QByteArray DrawingWriter::spliceShapes(const QByteArray& xml)
{
    // With no members there is nothing to replace, and xml is returned as it is.
    if (m_members.empty())
        return xml;
    qsizetype size = xml.size();
    for (const QByteArray& member : m_members)
        size += member.size();
    QByteArray out;
    out.reserve(size);
    // The marker is matched without the literal's terminating NUL.
    const QByteArrayView marker(MemberMarker, qsizetype(sizeof MemberMarker - 1));
    qsizetype from = 0;
    for (QByteArray& member : m_members) {
        // Each member replaces the next marker after the previous one. If the markers run out
        // first, the remaining members are not written, and the rest of xml is copied as it is.
        const qsizetype at = xml.indexOf(marker, from);
        if (at < 0)
            break;
        out.append(xml.constData() + from, at - from).append(member);
        member = QByteArray(); // gone as soon as it is in place
        from = at + marker.size();
    }
    out.append(xml.constData() + from, xml.size() - from);
    // The list is emptied, so each member is spliced at most once.
    m_members.clear();
    return out;
}

void DrawingWriter::writeAnchor(pugi::xml_node paragraph, const DocxShape& shape)
{
    const DocxShapeData& d = shape.data;
    pugi::xml_node anchor = paragraph.append_child("w:r").append_child("w:drawing").append_child("wp:anchor");
    for (const char* attr : {"distT", "distB", "distL", "distR"})
        anchor.append_attribute(attr) = "0";
    anchor.append_attribute("simplePos") = "0";
    // This value grows with m_nextId, so anchors written later stack above earlier ones.
    anchor.append_attribute("relativeHeight") = num(251659264LL + m_nextId).c_str();
    anchor.append_attribute("behindDoc") = "0";
    anchor.append_attribute("locked") = "0";
    anchor.append_attribute("layoutInCell") = "1";
    anchor.append_attribute("allowOverlap") = "1";
    pugi::xml_node simplePos = anchor.append_child("wp:simplePos");
    simplePos.append_attribute("x") = "0";
    simplePos.append_attribute("y") = "0";
    pugi::xml_node posH = anchor.append_child("wp:positionH");
    // The horizontal position is measured from the column and the vertical one from the anchoring
    // paragraph, both at the drawing's scale.
    posH.append_attribute("relativeFrom") = "column";
    posH.append_child("wp:posOffset").text() = num(emu(double(d.left) * m_scale)).c_str();
    pugi::xml_node posV = anchor.append_child("wp:positionV");
    posV.append_attribute("relativeFrom") = "paragraph";
    posV.append_child("wp:posOffset").text() = num(emu(double(d.top) * m_scale)).c_str();
    pugi::xml_node extent = anchor.append_child("wp:extent");
    extent.append_attribute("cx") = num(std::max<long long>(emu(double(d.width) * m_scale), 1)).c_str();
    extent.append_attribute("cy") = num(std::max<long long>(emu(double(d.height) * m_scale), 1)).c_str();
    pugi::xml_node effect = anchor.append_child("wp:effectExtent");
    for (const char* attr : {"l", "t", "r", "b"})
        effect.append_attribute(attr) = "0";
    // Text wraps above and below the drawing, never beside it.
    anchor.append_child("wp:wrapTopAndBottom");
    pugi::xml_node docPr = anchor.append_child("wp:docPr");
    // The docPr shares its id with the shape or group written next, which reads the same counter
    // value.
    const int id = m_nextId;
    docPr.append_attribute("id") = id;
    const bool isGroup = d.kind == DocxShapeData::Kind::Group;
    docPr.append_attribute("name") = ((isGroup ? "Group " : "Shape ") + std::to_string(id)).c_str();
    anchor.append_child("wp:cNvGraphicFramePr");
    pugi::xml_node graphicData = anchor.append_child("a:graphic").append_child("a:graphicData");
    graphicData.append_attribute("uri") = isGroup ? NsWpg : NsWps;
    // Groups go through writeGroupContent at the drawing scale; a lone shape is written at that
    // scale, with its own left and top as the offset.
    if (isGroup)
        writeGroupContent(graphicData.append_child("wpg:wgp"), shape, true, m_scale);
    else
        writeShape(graphicData, shape, m_scale, d.left, d.top);
}

} // namespace ostrel::docx
