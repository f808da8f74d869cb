/*
 * Writes the drawing model as Visio shape-sheet XML through XmlStreamWriter. writeShape emits a
 * shape's cells, then its character and paragraph sections, its geometry, its text and,
 * recursively, its group members. geometryOf turns each figure into rows of points in local
 * inches, and each point carries a Width/Height formula so that the outline follows a resize.
 * Every number goes through number, which writes fixed notation with no trailing zeros.
 */
#include "export/visio/VsdxShapeXml.h"

#include "chart/ChartText.h"
#include "export/visio/VsdxShape.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace ostrel::vsdx {

std::string number(double v)
{
    // Anything that would round to zero at twelve decimals is written as plain "0", so tiny
    // negatives never come out as a signed zero.
    if (std::abs(v) < 5e-13)
        return "0";
    // Room for the largest double written out in full with its twelve decimals; a smaller buffer
    // would leave the digits of a huge value unwritten and the text undefined.
    char buf[std::numeric_limits<double>::max_exponent10 + 32];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 12);
    if (res.ec != std::errc())
        return "0";
    std::string s(buf, res.ptr);
    // Trailing zeros are cut, then a bare point: 2.5 is written as "2.500000000000" and becomes
    // "2.5", and 3.0 becomes "3".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

void cell(XmlStreamWriter& out, const char* name, std::string_view value, const char* unit,
          std::string_view formula)
{
    // Emits one empty Cell element. U is left out when there is no unit and F when the formula is
    // empty, so such a cell holds a plain value.
    out.start("Cell");
    out.attr("N", name);
    out.attr("V", value);
    if (unit)
        out.attr("U", unit);
    if (!formula.empty())
        out.attr("F", formula);
    out.end();
}

void cell(XmlStreamWriter& out, const char* name, double value, const char* unit, std::string_view formula)
{
    cell(out, name, number(value), unit, formula);
}

void startRowSection(XmlStreamWriter& out, const char* section)
{
    // Leaves the Section and its single Row (IX 0) open for the caller's cells; endRowSection must
    // follow to close both.
    out.start("Section");
    out.attr("N", section);
    out.start("Row");
    out.attr("IX", "0");
}

void endRowSection(XmlStreamWriter& out)
{
    out.end();
    out.end();
}

namespace {

// One row of a geometry section: a point in local inches with the formula that keeps it there
// when the shape is resized; arcs carry their bulge.
struct GeometryRow
{
    const char* type;
    double x;
    double y;
    std::string xFormula;
    std::string yFormula;
    std::optional<double> bulge;
    std::string bulgeFormula;
};

std::string fractionOf(const char* size, double fraction)
{
    // For example, fractionOf("Width", 0.5) gives "Width*0.5".
    return std::string(size) + "*" + number(fraction);
}

std::vector<GeometryRow> geometryOf(const VsdxShape& s, double w, double h)
{
    // Places a point at fractions (fx, fy) of the absolute size and pairs it with formulas that
    // recompute it from the shape's Width and Height.
    auto at = [&](const char* type, double fx, double fy) {
        return GeometryRow{type, fx * w, fy * h, fractionOf("Width", fx), fractionOf("Height", fy), {}, {}};
    };
    switch (s.figure) {
    case Figure::Group:
        return {};
    case Figure::Line: {
        // A flipped size mirrors the line within its box.
        const double bx = s.width < 0 ? 1 - s.beginX : s.beginX;
        const double by = s.height < 0 ? 1 - s.beginY : s.beginY;
        return {at("MoveTo", bx, by), at("LineTo", 1 - bx, 1 - by)};
    }
    case Figure::Rectangle:
        return {at("MoveTo", 0, 0), at("LineTo", 1, 0), at("LineTo", 1, 1), at("LineTo", 0, 1),
                at("LineTo", 0, 0)};
    case Figure::Diamond:
        return {at("MoveTo", 0.5, 0), at("LineTo", 1, 0.5), at("LineTo", 0.5, 1), at("LineTo", 0, 0.5),
                at("LineTo", 0.5, 0)};
    case Figure::Stadium: {
        // Straight top and bottom with half-round ends, drawn counter-clockwise so that a
        // positive bulge rounds the ends outwards.
        const double r = std::min(w, h) / 2;
        const std::string rf = "MIN(Width,Height)/2";
        const std::string rightF = "Width-" + rf;
        return {
            {"MoveTo", r, 0, rf, "Height*0", {}, {}},       {"LineTo", w - r, 0, rightF, "Height*0", {}, {}},
            {"ArcTo", w - r, h, rightF, "Height*1", r, rf}, {"LineTo", r, h, rf, "Height*1", {}, {}},
            {"ArcTo", r, 0, rf, "Height*0", r, rf},
        };
    }
    }
    // Only a Figure value outside the listed ones reaches this line, and it gets no geometry.
    return {};
}

void geometrySection(XmlStreamWriter& out, const VsdxShape& s, double w, double h)
{
    const std::vector<GeometryRow> rows = geometryOf(s, w, h);
    // Groups have no rows and so get no Geometry section.
    if (rows.empty())
        return;
    out.start("Section");
    out.attr("N", "Geometry");
    out.attr("IX", "0");
    // Only lines are left unfilled; the rows that follow are numbered from 1.
    cell(out, "NoFill", s.figure == Figure::Line ? "1" : "0");
    cell(out, "NoLine", "0");
    cell(out, "NoShow", "0");
    cell(out, "NoSnap", "0");
    int ix = 1;
    for (const GeometryRow& r : rows) {
        out.start("Row");
        out.attr("T", r.type);
        out.attr("IX", ix++);
        cell(out, "X", r.x, nullptr, r.xFormula);
        cell(out, "Y", r.y, nullptr, r.yFormula);
        if (r.bulge)
            cell(out, "A", *r.bulge, nullptr, r.bulgeFormula);
        out.end();
    }
    out.end();
}

// Visio keeps paragraph breaks as line feeds; characters XML cannot carry are dropped.
std::string shapeText(const QString& text)
{
    const QString t = splitTextLines(text).join(QLatin1Char('\n'));
    QString clean;
    clean.reserve(t.size());
    for (QChar c : t) {
        const char16_t u = c.unicode();
        // Line feeds and tabs are kept. Other control characters are dropped, and so are U+FFFE
        // and U+FFFF, which XML 1.0 cannot carry.
        if ((u >= 0x20 && u != 0xFFFE && u != 0xFFFF) || u == '\n' || u == '\t')
            clean.append(c);
    }
    return clean.toStdString();
}

} // namespace

void writeShape(XmlStreamWriter& out, const VsdxShape& s, double dx, double dy)
{
    // Width and Height are written as absolute values; a negative size only mirrors a line's
    // geometry.
    const double w = std::abs(s.width);
    const double h = std::abs(s.height);
    out.start("Shape");
    out.attr("ID", s.id);
    out.attr("Type", s.figure == Figure::Group ? "Group" : "Shape");
    out.attr("LineStyle", "0");
    out.attr("FillStyle", "0");
    out.attr("TextStyle", "0");
    if (s.masterId > 0)
        out.attr("Master", s.masterId);
    // Only the pin moves by (dx, dy). LocPin stays at the centre through its formulas, so the pin
    // is the shape's middle.
    cell(out, "PinX", s.pinX + dx);
    cell(out, "PinY", s.pinY + dy);
    cell(out, "Width", w);
    cell(out, "Height", h);
    cell(out, "LocPinX", w / 2, nullptr, "Width*0.5");
    cell(out, "LocPinY", h / 2, nullptr, "Height*0.5");
    cell(out, "Angle", "0");
    // A group gets line and fill cells only when a pattern was set on it; every other figure
    // always gets them.
    if (s.figure != Figure::Group || s.linePattern || s.fillPattern) {
        cell(out, "LineWeight", LineWeight);
        cell(out, "LineColor", "#000000");
        cell(out, "LinePattern", s.value(CellKind::LinePattern));
        cell(out, "FillForegnd", "#FFFFFF");
        cell(out, "FillPattern", s.value(CellKind::FillPattern));
    }
    // Text, or a character size that was set, brings centring and a Character section. The size
    // value is in inches, 12/72 by default, and is marked with unit PT.
    if (!s.text.isEmpty() || s.characterSize) {
        cell(out, "VerticalAlign", "1");
        startRowSection(out, "Character");
        cell(out, "Size", s.characterSize.value_or(DefaultCharacterSize), "PT");
        endRowSection(out);
        startRowSection(out, "Paragraph");
        cell(out, "HorzAlign", "1");
        endRowSection(out);
    }
    geometrySection(out, s, w, h);
    if (!s.text.isEmpty()) {
        out.start("Text");
        out.text(shapeText(s.text));
        out.end();
    }
    // Members are written with no offset, since their pins are already relative to their group.
    if (!s.members.empty()) {
        out.start("Shapes");
        for (const auto& m : s.members)
            writeShape(out, *m, 0, 0);
        out.end();
    }
    out.end();
}

} // namespace ostrel::vsdx
