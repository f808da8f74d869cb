/*
 * Maps the (section, row, cell) addresses the automation uses to the few shape values this drawing
 * keeps. Each address is exposed as a VsdxCell, created on first request and cached per shape.
 * Setting a formula parses it as a number with an optional unit and converts lengths to inches.
 * The value is then stored on the shape and the formula text is remembered, so FormulaU returns it
 * as written. Width and height changes go through resize, so a group scales its members with it.
 */
#include "export/visio/VsdxShape.h"

#include "model/XmlAttributes.h"

#include <QByteArray>

#include <string_view>

namespace ostrel::vsdx {

namespace {

// Section, row and cell numbers of the cells this drawing keeps.
std::optional<CellKind> cellAt(int section, int row, int cell)
{
    struct Address
    {
        int section, row, cell;
        CellKind kind;
    };
    // Any address not listed here makes CellsSRC fail.
    static const Address addresses[] = {
        {1, 1, 0, CellKind::PinX},          {1, 1, 1, CellKind::PinY},
        {1, 1, 2, CellKind::Width},         {1, 1, 3, CellKind::Height},
        {1, 2, 2, CellKind::LinePattern},   {1, 3, 2, CellKind::FillPattern},
        {3, 0, 7, CellKind::CharacterSize},
    };
    for (const Address& a : addresses) {
        if (a.section == section && a.row == row && a.cell == cell)
            return a.kind;
    }
    return std::nullopt;
}

// A formula as the export writes them: a number, optionally followed by a unit. Lengths
// without a unit are inches, character sizes points. Returns the value in inches (patterns:
// the number itself).
std::optional<double> evaluateFormula(const QString& formula, CellKind kind)
{
    QString text = formula.trimmed();
    if (text.startsWith(QLatin1Char('=')))
        text = text.mid(1).trimmed();
    const bool isLength = kind != CellKind::LinePattern && kind != CellKind::FillPattern;
    // Without a unit, lengths are inches and character sizes are points: "12" for CharacterSize
    // gives 12/72 inch, and "2.54 cm" for Width gives 1 inch.
    double inchesPerUnit = kind == CellKind::CharacterSize ? 1.0 / 72 : 1.0;
    if (isLength) {
        static const struct
        {
            const char* unit;
            double inches;
        } units[] = {{"pt", 1.0 / 72}, {"in", 1.0}, {"mm", 1.0 / 25.4}, {"cm", 1.0 / 2.54}};
        for (const auto& u : units) {
            if (text.endsWith(QLatin1String(u.unit), Qt::CaseInsensitive)) {
                // Every unit in the table is two letters long, so the last two characters are
                // dropped.
                text = text.left(text.size() - 2).trimmed();
                inchesPerUnit = u.inches;
                break;
            }
        }
    }
    const QByteArray number = text.toUtf8();
    const std::optional<double> v = parseDouble(std::string_view(number.constData(), size_t(number.size())));
    if (!v)
        return std::nullopt;
    // Patterns take no unit and must be whole and non-negative: "2" is accepted, while "1.5" and
    // "-1" are refused.
    if (!isLength && (*v < 0 || *v != std::floor(*v)))
        return std::nullopt; // patterns are numbered from 0
    return *v * inchesPerUnit;
}

} // namespace

double VsdxShape::value(CellKind kind) const
{
    switch (kind) {
    case CellKind::PinX:
        return pinX;
    case CellKind::PinY:
        return pinY;
    case CellKind::Width:
        return width;
    case CellKind::Height:
        return height;
    case CellKind::LinePattern:
        // An unset pattern defaults to 1, except that groups get no line, and groups and lines get
        // no fill.
        return linePattern.value_or(figure == Figure::Group ? 0 : 1);
    case CellKind::FillPattern:
        return fillPattern.value_or(figure == Figure::Group || figure == Figure::Line ? 0 : 1);
    case CellKind::CharacterSize:
        return characterSize.value_or(0);
    }
    return 0;
}

void VsdxShape::setValue(CellKind kind, double v)
{
    switch (kind) {
    case CellKind::PinX:
        pinX = v;
        break;
    case CellKind::PinY:
        pinY = v;
        break;
    case CellKind::Width:
        resize(v, height);
        break;
    case CellKind::Height:
        resize(width, v);
        break;
    case CellKind::LinePattern:
        linePattern = v;
        break;
    case CellKind::FillPattern:
        fillPattern = v;
        break;
    case CellKind::CharacterSize:
        characterSize = v;
        break;
    }
}

void VsdxShape::resize(double newWidth, double newHeight)
{
    // A group stretches its members with it, as Visio does; a member of a group of no extent
    // stays where it is.
    const double fx = width != 0 ? newWidth / width : 1;
    const double fy = height != 0 ? newHeight / height : 1;
    for (auto& m : members) {
        m->pinX *= fx;
        m->pinY *= fy;
        // The recursion also scales the members of nested groups.
        m->resize(m->width * fx, m->height * fy);
    }
    width = newWidth;
    height = newHeight;
}

VisioReply<VisioCell> VsdxShape::CellsSRC(int section, int row, int cell)
{
    const std::optional<CellKind> kind = cellAt(section, row, cell);
    if (!kind) {
        return VisioReply<VisioCell>::failure(
            QStringLiteral("Cell (%1, %2, %3) does not exist in this drawing.")
                .arg(section)
                .arg(row)
                .arg(cell));
    }
    // One cell per kind per shape, so repeated calls return the same object.
    std::unique_ptr<VsdxCell>& c = m_cells[*kind];
    if (!c)
        c = std::make_unique<VsdxCell>(*this, *kind);
    return VisioReply<VisioCell>::of(*c);
}

QString VsdxCell::FormulaU() const
{
    auto it = m_shape.formulas.find(m_kind);
    if (it != m_shape.formulas.end())
        return it->second;
    // When no formula has been set, the current value is returned, formatted.
    return toQString(formatDouble(m_shape.value(m_kind)));
}

Result VsdxCell::setFormulaU(const QString& formula)
{
    // The formula is evaluated before anything changes, so a failing formula leaves both the shape
    // and its stored formula as they were.
    const std::optional<double> v = evaluateFormula(formula, m_kind);
    if (!v)
        return Result::failure(QStringLiteral("The formula \"%1\" cannot be evaluated.").arg(formula));
    m_shape.setValue(m_kind, *v);
    m_shape.formulas[m_kind] = formula;
    return Result::success();
}

} // namespace ostrel::vsdx
