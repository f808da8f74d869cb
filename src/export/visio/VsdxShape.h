#pragma once

#include "export/visio/VisioAutomation.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel::vsdx {

// The drawing model: shapes with the cells the export sets, in page inches, y up.

enum class Figure
{
    Group,
    Line,
    Rectangle,
    Diamond,
    Stadium
};
enum class CellKind
{
    PinX,
    PinY,
    Width,
    Height,
    LinePattern,
    FillPattern,
    CharacterSize
};

class VsdxShape;

class VsdxCell final : public VisioCell
{
public:
    VsdxCell(VsdxShape& shape, CellKind kind) : m_shape(shape), m_kind(kind) {}
    QString FormulaU() const override;
    Result setFormulaU(const QString& formula) override;

private:
    VsdxShape& m_shape;
    CellKind m_kind;
};

class VsdxShape final : public VisioShape
{
public:
    VsdxShape(int id, Figure figure) : id(id), figure(figure) {}

    QString Text() const override { return text; }
    Result setText(const QString& value) override
    {
        text = value;
        return Result::success();
    }
    VisioReply<VisioCell> CellsSRC(int section, int row, int cell) override;

    // Bounds in the coordinates of whatever holds the shape (the page or its group).
    double minX() const { return pinX - std::abs(width) / 2; }
    double maxX() const { return pinX + std::abs(width) / 2; }
    double minY() const { return pinY - std::abs(height) / 2; }
    double maxY() const { return pinY + std::abs(height) / 2; }

    double value(CellKind kind) const;
    void setValue(CellKind kind, double v);

    int id;
    Figure figure;
    int masterId = 0; // 0: not an instance of a master
    double pinX = 0;
    double pinY = 0;
    double width = 0;
    double height = 0;
    // Lines: where the line begins, as fractions of width and height (it ends at the opposite
    // corner), so that the line follows when the shape is moved or resized.
    double beginX = 0;
    double beginY = 0;
    std::optional<double> linePattern;
    std::optional<double> fillPattern;
    std::optional<double> characterSize; // inches
    QString text;
    std::map<CellKind, QString> formulas;
    std::vector<std::unique_ptr<VsdxShape>> members; // groups: in stacking order

private:
    void resize(double newWidth, double newHeight);

    std::map<CellKind, std::unique_ptr<VsdxCell>> m_cells;
};

} // namespace ostrel::vsdx
