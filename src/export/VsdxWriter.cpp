#include "export/VsdxWriter.h"

#include "export/ZipPackage.h"
#include "model/XmlAttributes.h"

#include <QUuid>
#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

namespace {

// ---------------------------------------------------------------------------------------------
// The drawing model: shapes with the cells the export sets, in page inches, y up.

enum class Figure { Group, Line, Rectangle, Diamond, Stadium };
enum class CellKind { PinX, PinY, Width, Height, LinePattern, FillPattern, CharacterSize };

// Our own stencil. Sizes are what a dropped instance gets before anything resizes it.
struct MasterDefinition
{
    const char* nameU;
    Figure figure;
    double width;
    double height;
};

const MasterDefinition& decisionDefinition()
{
    static const MasterDefinition d{"Decision", Figure::Diamond, 1.0, 0.5};
    return d;
}

const MasterDefinition& startEndDefinition()
{
    static const MasterDefinition d{"Start/End", Figure::Stadium, 0.75, 0.25};
    return d;
}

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
        m->resize(m->width * fx, m->height * fy);
    }
    width = newWidth;
    height = newHeight;
}

// Section, row and cell numbers of the cells this drawing keeps.
std::optional<CellKind> cellAt(int section, int row, int cell)
{
    struct Address
    {
        int section, row, cell;
        CellKind kind;
    };
    static const Address addresses[] = {
        {1, 1, 0, CellKind::PinX},        {1, 1, 1, CellKind::PinY},        {1, 1, 2, CellKind::Width},
        {1, 1, 3, CellKind::Height},      {1, 2, 2, CellKind::LinePattern}, {1, 3, 2, CellKind::FillPattern},
        {3, 0, 7, CellKind::CharacterSize},
    };
    for (const Address& a : addresses) {
        if (a.section == section && a.row == row && a.cell == cell)
            return a.kind;
    }
    return std::nullopt;
}

VisioReply<VisioCell> VsdxShape::CellsSRC(int section, int row, int cell)
{
    const std::optional<CellKind> kind = cellAt(section, row, cell);
    if (!kind) {
        return VisioReply<VisioCell>::failure(
            QStringLiteral("Cell (%1, %2, %3) does not exist in this drawing.").arg(section).arg(row).arg(cell));
    }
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
    return toQString(formatDouble(m_shape.value(m_kind)));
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
    double inchesPerUnit = kind == CellKind::CharacterSize ? 1.0 / 72 : 1.0;
    if (isLength) {
        static const struct
        {
            const char* unit;
            double inches;
        } units[] = {{"pt", 1.0 / 72}, {"in", 1.0}, {"mm", 1.0 / 25.4}, {"cm", 1.0 / 2.54}};
        for (const auto& u : units) {
            if (text.endsWith(QLatin1String(u.unit), Qt::CaseInsensitive)) {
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
    if (!isLength && (*v < 0 || *v != std::floor(*v)))
        return std::nullopt; // patterns are numbered from 0
    return *v * inchesPerUnit;
}

Result VsdxCell::setFormulaU(const QString& formula)
{
    const std::optional<double> v = evaluateFormula(formula, m_kind);
    if (!v)
        return Result::failure(QStringLiteral("The formula \"%1\" cannot be evaluated.").arg(formula));
    m_shape.setValue(m_kind, *v);
    m_shape.formulas[m_kind] = formula;
    return Result::success();
}

class VsdxShapes final : public VisioShapes
{
public:
    int Count() const override { return int(list.size()); }
    VisioReply<VisioShape> Item(int index) override
    {
        if (index < 1 || index > Count()) {
            return VisioReply<VisioShape>::failure(
                QStringLiteral("There is no shape %1 on the page (it has %2).").arg(index).arg(Count()));
        }
        return VisioReply<VisioShape>::of(*list[size_t(index - 1)]);
    }

    int indexOf(const VsdxShape* shape) const
    {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].get() == shape)
                return int(i);
        }
        return -1;
    }

    std::vector<std::unique_ptr<VsdxShape>> list;
};

class VsdxMaster final : public VisioMaster
{
public:
    explicit VsdxMaster(const MasterDefinition& definition) : definition(definition) {}
    const MasterDefinition& definition;
};

class VsdxMasters final : public VisioMasters
{
public:
    VisioReply<VisioMaster> ItemU(const QString& name) override
    {
        for (auto& m : items) {
            if (name == QLatin1String(m->definition.nameU))
                return VisioReply<VisioMaster>::of(*m);
        }
        return VisioReply<VisioMaster>::failure(QStringLiteral("There is no master \"%1\".").arg(name));
    }

    // The id of the master in this document, counted from 1; added when new.
    int idOf(const MasterDefinition& definition)
    {
        for (size_t i = 0; i < items.size(); ++i) {
            if (&items[i]->definition == &definition)
                return int(i) + 1;
        }
        items.push_back(std::make_unique<VsdxMaster>(definition));
        return int(items.size());
    }

    std::vector<std::unique_ptr<VsdxMaster>> items;
};

class VsdxPage final : public VisioPage
{
public:
    explicit VsdxPage(VsdxMasters& documentMasters) : m_documentMasters(documentMasters) {}

    VisioReply<VisioShape> DrawLine(double xBegin, double yBegin, double xEnd, double yEnd) override
    {
        VsdxShape& s = add(Figure::Line);
        s.pinX = (xBegin + xEnd) / 2;
        s.pinY = (yBegin + yEnd) / 2;
        s.width = std::abs(xEnd - xBegin);
        s.height = std::abs(yEnd - yBegin);
        s.beginX = xBegin <= xEnd ? 0 : 1;
        s.beginY = yBegin <= yEnd ? 0 : 1;
        return VisioReply<VisioShape>::of(s);
    }

    VisioReply<VisioShape> DrawRectangle(double x1, double y1, double x2, double y2) override
    {
        VsdxShape& s = add(Figure::Rectangle);
        s.pinX = (x1 + x2) / 2;
        s.pinY = (y1 + y2) / 2;
        s.width = std::abs(x2 - x1);
        s.height = std::abs(y2 - y1);
        return VisioReply<VisioShape>::of(s);
    }

    VisioReply<VisioShape> Drop(VisioMaster& master, double x, double y) override
    {
        auto* ours = dynamic_cast<VsdxMaster*>(&master);
        if (!ours)
            return VisioReply<VisioShape>::failure(QStringLiteral("The master does not belong to this application."));
        const MasterDefinition& d = ours->definition;
        VsdxShape& s = add(d.figure);
        s.masterId = m_documentMasters.idOf(d);
        s.pinX = x;
        s.pinY = y;
        s.width = d.width;
        s.height = d.height;
        return VisioReply<VisioShape>::of(s);
    }

    VisioShapes& Shapes() override { return shapes; }

    int newId() { return m_nextId++; }

    VsdxShapes shapes;

private:
    VsdxShape& add(Figure figure)
    {
        shapes.list.push_back(std::make_unique<VsdxShape>(newId(), figure));
        return *shapes.list.back();
    }

    VsdxMasters& m_documentMasters;
    int m_nextId = 1;
};

class VsdxSelection final : public VisioSelection
{
public:
    explicit VsdxSelection(VsdxPage& page) : m_page(page) {}

    VisioReply<VisioShape> Group() override;

    std::vector<VsdxShape*> selected;

private:
    VsdxPage& m_page;
};

VisioReply<VisioShape> VsdxSelection::Group()
{
    std::vector<int> indexes;
    for (VsdxShape* s : selected) {
        const int i = m_page.shapes.indexOf(s);
        if (i >= 0 && std::find(indexes.begin(), indexes.end(), i) == indexes.end())
            indexes.push_back(i);
    }
    if (indexes.empty())
        return VisioReply<VisioShape>::failure(QStringLiteral("No shapes are selected to group."));
    std::sort(indexes.begin(), indexes.end());

    auto& list = m_page.shapes.list;
    double left = std::numeric_limits<double>::max();
    double bottom = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    double top = std::numeric_limits<double>::lowest();
    for (int i : indexes) {
        const VsdxShape& s = *list[size_t(i)];
        left = std::min(left, s.minX());
        right = std::max(right, s.maxX());
        bottom = std::min(bottom, s.minY());
        top = std::max(top, s.maxY());
    }
    auto group = std::make_unique<VsdxShape>(m_page.newId(), Figure::Group);
    group->pinX = (left + right) / 2;
    group->pinY = (bottom + top) / 2;
    group->width = right - left;
    group->height = top - bottom;
    // Members keep their stacking order and are placed from the group's bottom-left corner.
    for (int i : indexes) {
        std::unique_ptr<VsdxShape>& member = list[size_t(i)];
        member->pinX -= left;
        member->pinY -= bottom;
        group->members.push_back(std::move(member));
    }
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    list.push_back(std::move(group));
    VsdxShape& added = *list.back();
    selected = {&added};
    return VisioReply<VisioShape>::of(added);
}

class VsdxWindow final : public VisioWindow
{
public:
    explicit VsdxWindow(VsdxPage& page) : m_page(page), m_selection(page) {}

    VisioPage& Page() override { return m_page; }
    void DeselectAll() override { m_selection.selected.clear(); }
    Result Select(VisioShape& shape, int action) override
    {
        auto* ours = dynamic_cast<VsdxShape*>(&shape);
        if (!ours || m_page.shapes.indexOf(ours) < 0)
            return Result::failure(QStringLiteral("Only shapes of the page in the window can be selected."));
        auto& selected = m_selection.selected;
        switch (action) {
        case 1: // deselect
            selected.erase(std::remove(selected.begin(), selected.end(), ours), selected.end());
            return Result::success();
        case 2: // add to the selection
            if (std::find(selected.begin(), selected.end(), ours) == selected.end())
                selected.push_back(ours);
            return Result::success();
        default:
            return Result::failure(QStringLiteral("Select does not know the action %1.").arg(action));
        }
    }
    VisioSelection& Selection() override { return m_selection; }

private:
    VsdxPage& m_page;
    VsdxSelection m_selection;
};

Result writeVsdxPackage(const QString& path, const VsdxPage& page, const VsdxMasters& masters);

class VsdxDocument final : public VisioDocument
{
public:
    // A drawing with its one page and window.
    explicit VsdxDocument(QString name)
        : name(std::move(name)),
          m_page(std::make_unique<VsdxPage>(m_masters)),
          m_window(std::make_unique<VsdxWindow>(*m_page))
    {
    }
    // The flowchart stencil, opened with the template.
    static std::unique_ptr<VsdxDocument> flowchartStencil()
    {
        auto d = std::unique_ptr<VsdxDocument>(new VsdxDocument());
        d->name = visioFlowchartStencil();
        d->m_masters.items.push_back(std::make_unique<VsdxMaster>(decisionDefinition()));
        d->m_masters.items.push_back(std::make_unique<VsdxMaster>(startEndDefinition()));
        return d;
    }

    VisioMasters& Masters() override { return m_masters; }
    Result SaveAsex(const QString& fileName, int) override
    {
        if (!m_page)
            return Result::failure(QStringLiteral("%1 is a stencil and is not saved.").arg(name));
        return writeVsdxPackage(fileName, *m_page, m_masters);
    }

    VsdxWindow* window() { return m_window.get(); }

    QString name;

private:
    VsdxDocument() = default;

    VsdxMasters m_masters;
    std::unique_ptr<VsdxPage> m_page;
    std::unique_ptr<VsdxWindow> m_window;
};

class VsdxDocuments final : public VisioDocuments
{
public:
    VisioReply<VisioDocument> AddEx(const QString& templateName, int, int) override
    {
        // The measurement system and the flags only matter to Visio's user interface; this
        // drawing is always in inches.
        const bool flowchart = templateName.compare(visioFlowchartTemplate(), Qt::CaseInsensitive) == 0;
        if (!flowchart && !templateName.isEmpty())
            return VisioReply<VisioDocument>::failure(QStringLiteral("The template \"%1\" is not known.").arg(templateName));
        if (flowchart && !find(visioFlowchartStencil()))
            documents.push_back(VsdxDocument::flowchartStencil());
        documents.push_back(std::make_unique<VsdxDocument>(QStringLiteral("Drawing%1").arg(++m_drawings)));
        active = documents.back().get();
        return VisioReply<VisioDocument>::of(*active);
    }

    VisioReply<VisioDocument> Item(const QString& name) override
    {
        if (VsdxDocument* d = find(name))
            return VisioReply<VisioDocument>::of(*d);
        return VisioReply<VisioDocument>::failure(QStringLiteral("There is no open document \"%1\".").arg(name));
    }

    VsdxDocument* find(const QString& name)
    {
        for (auto& d : documents) {
            if (d->name.compare(name, Qt::CaseInsensitive) == 0)
                return d.get();
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<VsdxDocument>> documents;
    VsdxDocument* active = nullptr;

private:
    int m_drawings = 0;
};

class VsdxApplication final : public VisioApplication
{
public:
    VisioDocuments& Documents() override { return m_documents; }
    VisioReply<VisioDocument> ActiveDocument() override
    {
        if (!m_documents.active)
            return VisioReply<VisioDocument>::failure(QStringLiteral("No drawing is open."));
        return VisioReply<VisioDocument>::of(*m_documents.active);
    }
    VisioReply<VisioWindow> ActiveWindow() override
    {
        if (!m_documents.active)
            return VisioReply<VisioWindow>::failure(QStringLiteral("No drawing window is open."));
        return VisioReply<VisioWindow>::of(*m_documents.active->window());
    }
    void Quit() override
    {
        m_documents.active = nullptr;
        m_documents.documents.clear();
    }

private:
    VsdxDocuments m_documents;
};

// ---------------------------------------------------------------------------------------------
// The package.

const char* const VisioNamespace = "http://schemas.microsoft.com/office/visio/2012/main";
const char* const RelationshipsNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const PackageRelationshipsNamespace = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const VisioRelationshipPrefix = "http://schemas.microsoft.com/visio/2010/relationships/";

// Around the chart on the page, in inches.
constexpr double PageMargin = 0.25;
// Line weight of every figure: 0.01 inch, Visio's thin line.
constexpr double LineWeight = 0.01;
// Text margins: 4 points.
constexpr double TextMargin = 4.0 / 72;
// Characters of shapes whose size nobody set: 12 points.
constexpr double DefaultCharacterSize = 12.0 / 72;
const char* const FontName = "Arial";

// Numbers as cell values: fixed notation, at most 12 decimals (a trillionth of an inch), so that
// every reader takes them without exponents.
std::string number(double v)
{
    if (std::abs(v) < 5e-13)
        return "0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 12);
    std::string s(buf, res.ptr);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

QByteArray serialize(const pugi::xml_document& doc)
{
    struct Writer : pugi::xml_writer
    {
        QByteArray bytes;
        void write(const void* data, size_t size) override
        {
            bytes.append(static_cast<const char*>(data), qsizetype(size));
        }
    } writer;
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.bytes;
}

pugi::xml_node startPart(pugi::xml_document& doc, const char* root, const char* defaultNamespace)
{
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    pugi::xml_node r = doc.append_child(root);
    r.append_attribute("xmlns") = defaultNamespace;
    return r;
}

pugi::xml_node startVisioPart(pugi::xml_document& doc, const char* root)
{
    pugi::xml_node r = startPart(doc, root, VisioNamespace);
    r.append_attribute("xmlns:r") = RelationshipsNamespace;
    r.append_attribute("xml:space") = "preserve";
    return r;
}

struct Relationship
{
    std::string id;
    std::string type; // without the prefix when it is one of Visio's
    std::string target;
};

QByteArray relationshipsPart(const std::vector<Relationship>& relationships)
{
    pugi::xml_document doc;
    pugi::xml_node root = startPart(doc, "Relationships", PackageRelationshipsNamespace);
    for (const Relationship& r : relationships) {
        pugi::xml_node n = root.append_child("Relationship");
        n.append_attribute("Id") = r.id.c_str();
        const std::string type = r.type.find("://") == std::string::npos ? VisioRelationshipPrefix + r.type : r.type;
        n.append_attribute("Type") = type.c_str();
        n.append_attribute("Target") = r.target.c_str();
    }
    return serialize(doc);
}

pugi::xml_node cell(pugi::xml_node parent, const char* name, const std::string& value, const char* unit = nullptr,
                    const std::string& formula = {})
{
    pugi::xml_node c = parent.append_child("Cell");
    c.append_attribute("N") = name;
    c.append_attribute("V") = value.c_str();
    if (unit)
        c.append_attribute("U") = unit;
    if (!formula.empty())
        c.append_attribute("F") = formula.c_str();
    return c;
}

pugi::xml_node cell(pugi::xml_node parent, const char* name, double value, const char* unit = nullptr,
                    const std::string& formula = {})
{
    return cell(parent, name, number(value), unit, formula);
}

void styleSheetCells(pugi::xml_node sheet)
{
    cell(sheet, "EnableLineProps", "1");
    cell(sheet, "EnableFillProps", "1");
    cell(sheet, "EnableTextProps", "1");
    cell(sheet, "LineWeight", LineWeight);
    cell(sheet, "LineColor", "#000000");
    cell(sheet, "LinePattern", "1");
    cell(sheet, "FillForegnd", "#FFFFFF");
    cell(sheet, "FillBkgnd", "#FFFFFF");
    cell(sheet, "FillPattern", "1");
    cell(sheet, "LeftMargin", TextMargin, "PT");
    cell(sheet, "RightMargin", TextMargin, "PT");
    cell(sheet, "TopMargin", TextMargin, "PT");
    cell(sheet, "BottomMargin", TextMargin, "PT");
    cell(sheet, "VerticalAlign", "1");
    pugi::xml_node character = sheet.append_child("Section");
    character.append_attribute("N") = "Character";
    pugi::xml_node row = character.append_child("Row");
    row.append_attribute("IX") = "0";
    cell(row, "Font", FontName);
    cell(row, "Color", "#000000");
    cell(row, "Style", "0");
    cell(row, "Size", DefaultCharacterSize, "PT");
    pugi::xml_node paragraph = sheet.append_child("Section");
    paragraph.append_attribute("N") = "Paragraph";
    row = paragraph.append_child("Row");
    row.append_attribute("IX") = "0";
    cell(row, "HorzAlign", "1");
}

QByteArray documentPart()
{
    pugi::xml_document doc;
    pugi::xml_node root = startVisioPart(doc, "VisioDocument");
    pugi::xml_node settings = root.append_child("DocumentSettings");
    settings.append_attribute("TopPage") = "0";
    settings.append_attribute("DefaultTextStyle") = "0";
    settings.append_attribute("DefaultLineStyle") = "0";
    settings.append_attribute("DefaultFillStyle") = "0";
    settings.append_attribute("DefaultGuideStyle") = "0";
    pugi::xml_node colors = root.append_child("Colors");
    const char* const rgb[] = {"#000000", "#FFFFFF"};
    for (int i = 0; i < 2; ++i) {
        pugi::xml_node entry = colors.append_child("ColorEntry");
        entry.append_attribute("IX") = i;
        entry.append_attribute("RGB") = rgb[i];
    }
    root.append_child("FaceNames").append_child("FaceName").append_attribute("NameU") = FontName;
    pugi::xml_node sheet = root.append_child("StyleSheets").append_child("StyleSheet");
    sheet.append_attribute("ID") = "0";
    sheet.append_attribute("NameU") = "No Style";
    sheet.append_attribute("Name") = "No Style";
    styleSheetCells(sheet);
    return serialize(doc);
}

void pageSheet(pugi::xml_node parent, double width, double height)
{
    pugi::xml_node sheet = parent.append_child("PageSheet");
    sheet.append_attribute("LineStyle") = "0";
    sheet.append_attribute("FillStyle") = "0";
    sheet.append_attribute("TextStyle") = "0";
    cell(sheet, "PageWidth", width, "IN");
    cell(sheet, "PageHeight", height, "IN");
    cell(sheet, "PageScale", 1.0, "IN");
    cell(sheet, "DrawingScale", 1.0, "IN");
    cell(sheet, "DrawingSizeType", "0");
    cell(sheet, "DrawingScaleType", "0");
}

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
    return std::string(size) + "*" + number(fraction);
}

std::vector<GeometryRow> geometryOf(const VsdxShape& s, double w, double h)
{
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
        return {at("MoveTo", 0, 0), at("LineTo", 1, 0), at("LineTo", 1, 1), at("LineTo", 0, 1), at("LineTo", 0, 0)};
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
            {"MoveTo", r, 0, rf, "Height*0", {}, {}},
            {"LineTo", w - r, 0, rightF, "Height*0", {}, {}},
            {"ArcTo", w - r, h, rightF, "Height*1", r, rf},
            {"LineTo", r, h, rf, "Height*1", {}, {}},
            {"ArcTo", r, 0, rf, "Height*0", r, rf},
        };
    }
    }
    return {};
}

void geometrySection(pugi::xml_node shapeNode, const VsdxShape& s, double w, double h)
{
    const std::vector<GeometryRow> rows = geometryOf(s, w, h);
    if (rows.empty())
        return;
    pugi::xml_node section = shapeNode.append_child("Section");
    section.append_attribute("N") = "Geometry";
    section.append_attribute("IX") = "0";
    cell(section, "NoFill", s.figure == Figure::Line ? "1" : "0");
    cell(section, "NoLine", "0");
    cell(section, "NoShow", "0");
    cell(section, "NoSnap", "0");
    int ix = 1;
    for (const GeometryRow& r : rows) {
        pugi::xml_node row = section.append_child("Row");
        row.append_attribute("T") = r.type;
        row.append_attribute("IX") = ix++;
        cell(row, "X", r.x, nullptr, r.xFormula);
        cell(row, "Y", r.y, nullptr, r.yFormula);
        if (r.bulge)
            cell(row, "A", *r.bulge, nullptr, r.bulgeFormula);
    }
}

// Visio keeps paragraph breaks as line feeds; characters XML cannot carry are dropped.
std::string shapeText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString clean;
    clean.reserve(t.size());
    for (QChar c : t) {
        if (c.unicode() >= 0x20 || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            clean.append(c);
    }
    return clean.toStdString();
}

void writeShape(pugi::xml_node parent, const VsdxShape& s, double dx, double dy)
{
    const double w = std::abs(s.width);
    const double h = std::abs(s.height);
    pugi::xml_node n = parent.append_child("Shape");
    n.append_attribute("ID") = s.id;
    n.append_attribute("Type") = s.figure == Figure::Group ? "Group" : "Shape";
    n.append_attribute("LineStyle") = "0";
    n.append_attribute("FillStyle") = "0";
    n.append_attribute("TextStyle") = "0";
    if (s.masterId > 0)
        n.append_attribute("Master") = s.masterId;
    cell(n, "PinX", s.pinX + dx);
    cell(n, "PinY", s.pinY + dy);
    cell(n, "Width", w);
    cell(n, "Height", h);
    cell(n, "LocPinX", w / 2, nullptr, "Width*0.5");
    cell(n, "LocPinY", h / 2, nullptr, "Height*0.5");
    cell(n, "Angle", "0");
    if (s.figure != Figure::Group || s.linePattern || s.fillPattern) {
        cell(n, "LineWeight", LineWeight);
        cell(n, "LineColor", "#000000");
        cell(n, "LinePattern", s.value(CellKind::LinePattern));
        cell(n, "FillForegnd", "#FFFFFF");
        cell(n, "FillPattern", s.value(CellKind::FillPattern));
    }
    if (!s.text.isEmpty() || s.characterSize) {
        cell(n, "VerticalAlign", "1");
        pugi::xml_node character = n.append_child("Section");
        character.append_attribute("N") = "Character";
        pugi::xml_node row = character.append_child("Row");
        row.append_attribute("IX") = "0";
        cell(row, "Size", s.characterSize.value_or(DefaultCharacterSize), "PT");
        pugi::xml_node paragraph = n.append_child("Section");
        paragraph.append_attribute("N") = "Paragraph";
        row = paragraph.append_child("Row");
        row.append_attribute("IX") = "0";
        cell(row, "HorzAlign", "1");
    }
    geometrySection(n, s, w, h);
    if (!s.text.isEmpty())
        n.append_child("Text").text().set(shapeText(s.text).c_str());
    if (!s.members.empty()) {
        pugi::xml_node members = n.append_child("Shapes");
        for (const auto& m : s.members)
            writeShape(members, *m, 0, 0);
    }
}

QByteArray pagePart(const VsdxPage& page, double dx, double dy)
{
    pugi::xml_document doc;
    pugi::xml_node root = startVisioPart(doc, "PageContents");
    if (!page.shapes.list.empty()) {
        pugi::xml_node shapes = root.append_child("Shapes");
        for (const auto& s : page.shapes.list)
            writeShape(shapes, *s, dx, dy);
    }
    return serialize(doc);
}

std::string masterUniqueId(const char* nameU)
{
    static const QUuid ns(QStringLiteral("{7a0cc87d-aad9-463c-a24e-a64d803dd1e6}"));
    return QUuid::createUuidV5(ns, QString::fromUtf8(nameU)).toString(QUuid::WithBraces).toUpper().toStdString();
}

QByteArray mastersPart(const VsdxMasters& masters)
{
    pugi::xml_document doc;
    pugi::xml_node root = startVisioPart(doc, "Masters");
    for (size_t i = 0; i < masters.items.size(); ++i) {
        const MasterDefinition& d = masters.items[i]->definition;
        pugi::xml_node m = root.append_child("Master");
        m.append_attribute("ID") = int(i) + 1;
        m.append_attribute("NameU") = d.nameU;
        m.append_attribute("Name") = d.nameU;
        m.append_attribute("UniqueID") = masterUniqueId(d.nameU).c_str();
        m.append_attribute("MatchByName") = "0";
        pageSheet(m, d.width, d.height);
        m.append_child("Rel").append_attribute("r:id") = ("rId" + std::to_string(i + 1)).c_str();
    }
    return serialize(doc);
}

QByteArray masterPart(const MasterDefinition& d)
{
    pugi::xml_document doc;
    pugi::xml_node root = startVisioPart(doc, "MasterContents");
    VsdxShape s(1, d.figure);
    s.width = d.width;
    s.height = d.height;
    s.pinX = d.width / 2;
    s.pinY = d.height / 2;
    writeShape(root.append_child("Shapes"), s, 0, 0);
    return serialize(doc);
}

QByteArray contentTypesPart(size_t masterCount)
{
    pugi::xml_document doc;
    pugi::xml_node root = startPart(doc, "Types", "http://schemas.openxmlformats.org/package/2006/content-types");
    auto byDefault = [&](const char* extension, const char* type) {
        pugi::xml_node n = root.append_child("Default");
        n.append_attribute("Extension") = extension;
        n.append_attribute("ContentType") = type;
    };
    auto byName = [&](const std::string& part, const char* type) {
        pugi::xml_node n = root.append_child("Override");
        n.append_attribute("PartName") = part.c_str();
        n.append_attribute("ContentType") = type;
    };
    byDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
    byDefault("xml", "application/xml");
    byName("/visio/document.xml", "application/vnd.ms-visio.drawing.main+xml");
    byName("/visio/pages/pages.xml", "application/vnd.ms-visio.pages+xml");
    byName("/visio/pages/page1.xml", "application/vnd.ms-visio.page+xml");
    if (masterCount > 0)
        byName("/visio/masters/masters.xml", "application/vnd.ms-visio.masters+xml");
    for (size_t i = 1; i <= masterCount; ++i)
        byName("/visio/masters/master" + std::to_string(i) + ".xml", "application/vnd.ms-visio.master+xml");
    return serialize(doc);
}

Result writeVsdxPackage(const QString& path, const VsdxPage& page, const VsdxMasters& masters)
{
    // The page is sized to hold the chart with a margin all round; since a page starts at its
    // bottom-left corner, the shapes move by the same amount.
    double left = 0, bottom = 0, right = 8.5, top = 11;
    const auto& shapes = page.shapes.list;
    if (!shapes.empty()) {
        left = bottom = std::numeric_limits<double>::max();
        right = top = std::numeric_limits<double>::lowest();
        for (const auto& s : shapes) {
            left = std::min(left, s->minX());
            right = std::max(right, s->maxX());
            bottom = std::min(bottom, s->minY());
            top = std::max(top, s->maxY());
        }
        left -= PageMargin;
        bottom -= PageMargin;
        right += PageMargin;
        top += PageMargin;
    }

    ZipPackage package;
    const size_t masterCount = masters.items.size();
    package.addPart(QStringLiteral("[Content_Types].xml"), contentTypesPart(masterCount));
    package.addPart(QStringLiteral("_rels/.rels"),
                    relationshipsPart({{"rId1", "document", "visio/document.xml"}}));
    package.addPart(QStringLiteral("visio/document.xml"), documentPart());
    std::vector<Relationship> documentRelationships = {{"rId1", "pages", "pages/pages.xml"}};
    if (masterCount > 0)
        documentRelationships.push_back({"rId2", "masters", "masters/masters.xml"});
    package.addPart(QStringLiteral("visio/_rels/document.xml.rels"), relationshipsPart(documentRelationships));

    pugi::xml_document pagesDoc;
    pugi::xml_node pages = startVisioPart(pagesDoc, "Pages");
    pugi::xml_node p = pages.append_child("Page");
    p.append_attribute("ID") = "0";
    p.append_attribute("NameU") = "Page-1";
    p.append_attribute("Name") = "Page-1";
    pageSheet(p, right - left, top - bottom);
    p.append_child("Rel").append_attribute("r:id") = "rId1";
    package.addPart(QStringLiteral("visio/pages/pages.xml"), serialize(pagesDoc));
    package.addPart(QStringLiteral("visio/pages/_rels/pages.xml.rels"),
                    relationshipsPart({{"rId1", "page", "page1.xml"}}));
    package.addPart(QStringLiteral("visio/pages/page1.xml"), pagePart(page, -left, -bottom));

    if (masterCount > 0) {
        std::vector<Relationship> masterRelationships;
        for (size_t i = 1; i <= masterCount; ++i) {
            const std::string n = std::to_string(i);
            masterRelationships.push_back({"rId" + n, "master", "master" + n + ".xml"});
            package.addPart(QStringLiteral("visio/masters/master%1.xml").arg(i),
                            masterPart(masters.items[i - 1]->definition));
        }
        package.addPart(QStringLiteral("visio/masters/masters.xml"), mastersPart(masters));
        package.addPart(QStringLiteral("visio/masters/_rels/masters.xml.rels"), relationshipsPart(masterRelationships));
        // The page names the masters its shapes are instances of.
        for (Relationship& r : masterRelationships)
            r.target = "../masters/" + r.target;
        package.addPart(QStringLiteral("visio/pages/_rels/page1.xml.rels"), relationshipsPart(masterRelationships));
    }
    return package.write(path);
}

} // namespace

std::unique_ptr<VisioApplication> createVsdxApplication()
{
    return std::make_unique<VsdxApplication>();
}

} // namespace ostrel
