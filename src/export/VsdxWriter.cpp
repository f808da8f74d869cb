#include "export/VsdxWriter.h"

#include "export/ZipPackage.h"
#include "model/XmlAttributes.h"

#include <QUuid>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

namespace {

// ---------------------------------------------------------------------------------------------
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

    // Searched from the end: the shapes selected and grouped are nearly always the last ones.
    int indexOf(const VsdxShape* shape) const
    {
        for (size_t i = list.size(); i-- > 0;) {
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
            return VisioReply<VisioShape>::failure(
                QStringLiteral("The master does not belong to this application."));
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
    list.erase(std::remove(list.begin() + indexes.front(), list.end(), nullptr), list.end());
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
        : name(std::move(name)), m_page(std::make_unique<VsdxPage>(m_masters)),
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
            return VisioReply<VisioDocument>::failure(
                QStringLiteral("The template \"%1\" is not known.").arg(templateName));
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
        return VisioReply<VisioDocument>::failure(
            QStringLiteral("There is no open document \"%1\".").arg(name));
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
const char* const RelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const PackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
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

// XML written straight into the part's bytes: a chart of ten thousand statements has a few
// hundred thousand shapes and cells, far too many to build as a document tree first.
class XmlOut
{
public:
    explicit XmlOut(const char* root, const char* defaultNamespace)
    {
        m_bytes.append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
        start(root);
        attr("xmlns", defaultNamespace);
    }

    void start(const char* name)
    {
        closeStartTag();
        m_bytes.append('<').append(name);
        m_open.push_back(name);
        m_startTagOpen = true;
    }
    void attr(const char* name, std::string_view value)
    {
        m_bytes.append(' ').append(name).append("=\"");
        escape(value, true);
        m_bytes.append('"');
    }
    void attr(const char* name, long long value) { attr(name, formatInt(value)); }
    void text(std::string_view value)
    {
        closeStartTag();
        escape(value, false);
    }
    void end()
    {
        if (m_startTagOpen) {
            m_bytes.append("/>");
            m_startTagOpen = false;
        } else {
            m_bytes.append("</").append(m_open.back()).append('>');
        }
        m_open.pop_back();
    }
    // Closes every element still open and hands the part over.
    QByteArray finish()
    {
        while (!m_open.empty())
            end();
        return std::move(m_bytes);
    }

private:
    void closeStartTag()
    {
        if (m_startTagOpen)
            m_bytes.append('>');
        m_startTagOpen = false;
    }
    void escape(std::string_view value, bool inAttribute)
    {
        size_t plain = 0; // start of the run of characters that need no escaping
        for (size_t i = 0; i < value.size(); ++i) {
            const char* replacement = nullptr;
            switch (value[i]) {
            case '&':
                replacement = "&amp;";
                break;
            case '<':
                replacement = "&lt;";
                break;
            case '>':
                replacement = "&gt;";
                break;
            case '"':
                replacement = inAttribute ? "&quot;" : nullptr;
                break;
            case '\n':
                replacement = inAttribute ? "&#10;" : nullptr;
                break;
            case '\t':
                replacement = inAttribute ? "&#9;" : nullptr;
                break;
            default:
                break;
            }
            if (replacement) {
                m_bytes.append(value.data() + plain, qsizetype(i - plain)).append(replacement);
                plain = i + 1;
            }
        }
        m_bytes.append(value.data() + plain, qsizetype(value.size() - plain));
    }

    QByteArray m_bytes;
    std::vector<const char*> m_open;
    bool m_startTagOpen = false;
};

XmlOut visioPart(const char* root)
{
    XmlOut out(root, VisioNamespace);
    out.attr("xmlns:r", RelationshipsNamespace);
    out.attr("xml:space", "preserve");
    return out;
}

struct Relationship
{
    std::string id;
    std::string type; // without the prefix when it is one of Visio's
    std::string target;
};

QByteArray relationshipsPart(const std::vector<Relationship>& relationships)
{
    XmlOut out("Relationships", PackageRelationshipsNamespace);
    for (const Relationship& r : relationships) {
        out.start("Relationship");
        out.attr("Id", r.id);
        out.attr("Type", r.type.find("://") == std::string::npos ? VisioRelationshipPrefix + r.type : r.type);
        out.attr("Target", r.target);
        out.end();
    }
    return out.finish();
}

void cell(XmlOut& out, const char* name, std::string_view value, const char* unit = nullptr,
          std::string_view formula = {})
{
    out.start("Cell");
    out.attr("N", name);
    out.attr("V", value);
    if (unit)
        out.attr("U", unit);
    if (!formula.empty())
        out.attr("F", formula);
    out.end();
}

void cell(XmlOut& out, const char* name, double value, const char* unit = nullptr,
          std::string_view formula = {})
{
    cell(out, name, number(value), unit, formula);
}

// A section with one row of cells, such as the character or paragraph properties.
void startRowSection(XmlOut& out, const char* section)
{
    out.start("Section");
    out.attr("N", section);
    out.start("Row");
    out.attr("IX", "0");
}

void endRowSection(XmlOut& out)
{
    out.end();
    out.end();
}

void styleSheetCells(XmlOut& out)
{
    cell(out, "EnableLineProps", "1");
    cell(out, "EnableFillProps", "1");
    cell(out, "EnableTextProps", "1");
    cell(out, "LineWeight", LineWeight);
    cell(out, "LineColor", "#000000");
    cell(out, "LinePattern", "1");
    cell(out, "FillForegnd", "#FFFFFF");
    cell(out, "FillBkgnd", "#FFFFFF");
    cell(out, "FillPattern", "1");
    cell(out, "LeftMargin", TextMargin, "PT");
    cell(out, "RightMargin", TextMargin, "PT");
    cell(out, "TopMargin", TextMargin, "PT");
    cell(out, "BottomMargin", TextMargin, "PT");
    cell(out, "VerticalAlign", "1");
    startRowSection(out, "Character");
    cell(out, "Font", FontName);
    cell(out, "Color", "#000000");
    cell(out, "Style", "0");
    cell(out, "Size", DefaultCharacterSize, "PT");
    endRowSection(out);
    startRowSection(out, "Paragraph");
    cell(out, "HorzAlign", "1");
    endRowSection(out);
}

QByteArray documentPart()
{
    XmlOut out = visioPart("VisioDocument");
    out.start("DocumentSettings");
    for (const char* style :
         {"TopPage", "DefaultTextStyle", "DefaultLineStyle", "DefaultFillStyle", "DefaultGuideStyle"})
        out.attr(style, "0");
    out.end();
    out.start("Colors");
    const char* const rgb[] = {"#000000", "#FFFFFF"};
    for (int i = 0; i < 2; ++i) {
        out.start("ColorEntry");
        out.attr("IX", i);
        out.attr("RGB", rgb[i]);
        out.end();
    }
    out.end();
    out.start("FaceNames");
    out.start("FaceName");
    out.attr("NameU", FontName);
    out.end();
    out.end();
    out.start("StyleSheets");
    out.start("StyleSheet");
    out.attr("ID", "0");
    out.attr("NameU", "No Style");
    out.attr("Name", "No Style");
    styleSheetCells(out);
    return out.finish();
}

void pageSheet(XmlOut& out, double width, double height)
{
    out.start("PageSheet");
    out.attr("LineStyle", "0");
    out.attr("FillStyle", "0");
    out.attr("TextStyle", "0");
    cell(out, "PageWidth", width, "IN");
    cell(out, "PageHeight", height, "IN");
    cell(out, "PageScale", 1.0, "IN");
    cell(out, "DrawingScale", 1.0, "IN");
    cell(out, "DrawingSizeType", "0");
    cell(out, "DrawingScaleType", "0");
    out.end();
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
    return {};
}

void geometrySection(XmlOut& out, const VsdxShape& s, double w, double h)
{
    const std::vector<GeometryRow> rows = geometryOf(s, w, h);
    if (rows.empty())
        return;
    out.start("Section");
    out.attr("N", "Geometry");
    out.attr("IX", "0");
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
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString clean;
    clean.reserve(t.size());
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if ((u >= 0x20 && u != 0xFFFE && u != 0xFFFF) || u == '\n' || u == '\t')
            clean.append(c);
    }
    return clean.toStdString();
}

void writeShape(XmlOut& out, const VsdxShape& s, double dx, double dy)
{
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
    cell(out, "PinX", s.pinX + dx);
    cell(out, "PinY", s.pinY + dy);
    cell(out, "Width", w);
    cell(out, "Height", h);
    cell(out, "LocPinX", w / 2, nullptr, "Width*0.5");
    cell(out, "LocPinY", h / 2, nullptr, "Height*0.5");
    cell(out, "Angle", "0");
    if (s.figure != Figure::Group || s.linePattern || s.fillPattern) {
        cell(out, "LineWeight", LineWeight);
        cell(out, "LineColor", "#000000");
        cell(out, "LinePattern", s.value(CellKind::LinePattern));
        cell(out, "FillForegnd", "#FFFFFF");
        cell(out, "FillPattern", s.value(CellKind::FillPattern));
    }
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
    if (!s.members.empty()) {
        out.start("Shapes");
        for (const auto& m : s.members)
            writeShape(out, *m, 0, 0);
        out.end();
    }
    out.end();
}

QByteArray pagePart(const VsdxPage& page, double dx, double dy)
{
    XmlOut out = visioPart("PageContents");
    if (!page.shapes.list.empty()) {
        out.start("Shapes");
        for (const auto& s : page.shapes.list)
            writeShape(out, *s, dx, dy);
    }
    return out.finish();
}

std::string masterUniqueId(const char* nameU)
{
    static const QUuid ns(QStringLiteral("{7a0cc87d-aad9-463c-a24e-a64d803dd1e6}"));
    return QUuid::createUuidV5(ns, QString::fromUtf8(nameU))
        .toString(QUuid::WithBraces)
        .toUpper()
        .toStdString();
}

QByteArray mastersPart(const VsdxMasters& masters)
{
    XmlOut out = visioPart("Masters");
    for (size_t i = 0; i < masters.items.size(); ++i) {
        const MasterDefinition& d = masters.items[i]->definition;
        out.start("Master");
        out.attr("ID", static_cast<long long>(i) + 1);
        out.attr("NameU", d.nameU);
        out.attr("Name", d.nameU);
        out.attr("UniqueID", masterUniqueId(d.nameU));
        out.attr("MatchByName", "0");
        pageSheet(out, d.width, d.height);
        out.start("Rel");
        out.attr("r:id", "rId" + std::to_string(i + 1));
        out.end();
        out.end();
    }
    return out.finish();
}

QByteArray masterPart(const MasterDefinition& d)
{
    XmlOut out = visioPart("MasterContents");
    VsdxShape s(1, d.figure);
    s.width = d.width;
    s.height = d.height;
    s.pinX = d.width / 2;
    s.pinY = d.height / 2;
    out.start("Shapes");
    writeShape(out, s, 0, 0);
    return out.finish();
}

QByteArray contentTypesPart(size_t masterCount)
{
    XmlOut out("Types", "http://schemas.openxmlformats.org/package/2006/content-types");
    auto byDefault = [&](const char* extension, const char* type) {
        out.start("Default");
        out.attr("Extension", extension);
        out.attr("ContentType", type);
        out.end();
    };
    auto byName = [&](const std::string& part, const char* type) {
        out.start("Override");
        out.attr("PartName", part);
        out.attr("ContentType", type);
        out.end();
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
    return out.finish();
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
    package.addPart(QStringLiteral("visio/_rels/document.xml.rels"),
                    relationshipsPart(documentRelationships));

    XmlOut pages = visioPart("Pages");
    pages.start("Page");
    pages.attr("ID", "0");
    pages.attr("NameU", "Page-1");
    pages.attr("Name", "Page-1");
    pageSheet(pages, right - left, top - bottom);
    pages.start("Rel");
    pages.attr("r:id", "rId1");
    package.addPart(QStringLiteral("visio/pages/pages.xml"), pages.finish());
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
        package.addPart(QStringLiteral("visio/masters/_rels/masters.xml.rels"),
                        relationshipsPart(masterRelationships));
        // The page names the masters its shapes are instances of.
        for (Relationship& r : masterRelationships)
            r.target = "../masters/" + r.target;
        package.addPart(QStringLiteral("visio/pages/_rels/page1.xml.rels"),
                        relationshipsPart(masterRelationships));
    }
    return package.write(path);
}

} // namespace

std::unique_ptr<VisioApplication> createVsdxApplication()
{
    return std::make_unique<VsdxApplication>();
}

} // namespace ostrel
