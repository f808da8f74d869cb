/*
 * Implements the recording Visio with one FakeApplication that is itself every automation
 * interface: Documents, Masters, Page, Shapes, Window and Selection all return *this. Shape
 * records live in RecordingVisio: allShapes owns them, page lists the top-level ones in drawing
 * order, and selection tracks what Select picked. The application owns one FakeShape and FakeCell
 * wrapper per record, and each wrapper refers back to its record. Every changing call appends one
 * line to calls and updates the records, so a test can check both the call order and the resulting
 * page. Starting an application clears the shared shape state, and ActiveDocument and ActiveWindow
 * only succeed once AddEx has opened a document.
 */
#include "RecordingVisio.h"

#include <algorithm>

namespace ostrel::test {

namespace {

QString num(double v)
{
    // Exact zero catches -0.0 too, so it prints as "0" and not "-0".
    if (v == 0)
        return QStringLiteral("0");
    // Fifteen significant digits with 'g' trims float noise and trailing zeros, e.g. 8.4 - 0.64 -
    // 0.12 prints as "7.64".
    return QString::number(v, 'g', 15);
}

QString ref(const RecordingVisio::Shape& s)
{
    return QStringLiteral("#%1").arg(s.id);
}

using Shape = RecordingVisio::Shape;

// Reads and writes one cell formula in its shape's cells map, keyed by the "section,row,cell"
// address.
class FakeCell final : public VisioCell
{
public:
    FakeCell(RecordingVisio& r, Shape& s, QString address) : m_r(r), m_s(s), m_address(std::move(address)) {}
    // m_s is a non-const reference, so operator[] on an unset address inserts and returns an empty
    // formula.
    QString FormulaU() const override { return m_s.cells[m_address]; }
    Result setFormulaU(const QString& formula) override
    {
        m_r.calls << QStringLiteral("%1.CellsSRC(%2)=%3").arg(ref(m_s), m_address, formula);
        m_s.cells[m_address] = formula;
        return Result::success();
    }

private:
    RecordingVisio& m_r;
    Shape& m_s;
    QString m_address;
};

// Wraps one shape record; cells are created on first request and cached so repeated CellsSRC calls
// share one FakeCell.
class FakeShape final : public VisioShape
{
public:
    FakeShape(RecordingVisio& r, Shape& s) : m_r(r), m_s(s) {}
    QString Text() const override { return m_s.text; }
    Result setText(const QString& text) override
    {
        m_r.calls << QStringLiteral("%1.Text=%2").arg(ref(m_s), text);
        m_s.text = text;
        return Result::success();
    }
    VisioReply<VisioCell> CellsSRC(int section, int row, int cell) override
    {
        // CellsSRC(1,1,0) becomes "1,1,0", the same key that FakeCell uses in the shape's cells
        // map.
        const QString address = QStringLiteral("%1,%2,%3").arg(section).arg(row).arg(cell);
        auto& c = m_cells[address];
        if (!c)
            c = std::make_unique<FakeCell>(m_r, m_s, address);
        return VisioReply<VisioCell>::of(*c);
    }
    Shape& shape() { return m_s; }

private:
    RecordingVisio& m_r;
    Shape& m_s;
    std::map<QString, std::unique_ptr<FakeCell>> m_cells;
};

// Carries only the master's name; Drop casts back to this type to learn which master instance to
// record.
class FakeMaster final : public VisioMaster
{
public:
    explicit FakeMaster(QString name) : name(std::move(name)) {}
    QString name;
};

// Interface objects, one per recorded object, owned by the application.
class FakeApplication final : public VisioApplication,
                              VisioDocuments,
                              VisioDocument,
                              VisioMasters,
                              VisioPage,
                              VisioShapes,
                              VisioWindow,
                              VisioSelection
{
public:
    // Each started application numbers shapes from #1 again on an empty page; calls is not
    // cleared, so earlier lines stay.
    explicit FakeApplication(RecordingVisio& r) : m_r(r)
    {
        m_r.allShapes.clear();
        m_r.page.clear();
        m_r.selection.clear();
        m_r.nextId = 1;
    }

    // Application
    VisioDocuments& Documents() override { return *this; }
    VisioReply<VisioDocument> ActiveDocument() override
    {
        // m_open is set only by a successful AddEx; Item does not open anything.
        if (!m_open)
            return VisioReply<VisioDocument>::failure(QStringLiteral("no document"));
        return VisioReply<VisioDocument>::of(*this);
    }
    VisioReply<VisioWindow> ActiveWindow() override
    {
        if (!m_open)
            return VisioReply<VisioWindow>::failure(QStringLiteral("no window"));
        return VisioReply<VisioWindow>::of(*this);
    }
    void Quit() override { m_r.calls << QStringLiteral("Quit"); }

    // Documents
    VisioReply<VisioDocument> AddEx(const QString& name, int measurement, int flags) override
    {
        m_r.calls << QStringLiteral("AddEx(%1,%2,%3)").arg(name).arg(measurement).arg(flags);
        // The AddEx line is logged first, then the failure leaves the document closed.
        if (m_r.templateMissing)
            return VisioReply<VisioDocument>::failure(QStringLiteral("template not found"));
        m_open = true;
        return VisioReply<VisioDocument>::of(*this);
    }
    VisioReply<VisioDocument> Item(const QString& name) override
    {
        // Any name succeeds and returns this same document.
        m_r.calls << QStringLiteral("Item(%1)").arg(name);
        return VisioReply<VisioDocument>::of(*this);
    }

    // Document
    VisioMasters& Masters() override { return *this; }
    Result SaveAsex(const QString& fileName, int flags) override
    {
        m_r.calls << QStringLiteral("SaveAsex(%1,%2)").arg(fileName).arg(flags);
        return Result::success();
    }

    // Masters
    VisioReply<VisioMaster> ItemU(const QString& name) override
    {
        m_r.calls << QStringLiteral("ItemU(%1)").arg(name);
        // A missing master is logged and then fails; any other name gets one FakeMaster, created
        // once and reused.
        if (m_r.missingMasters.contains(name))
            return VisioReply<VisioMaster>::failure(QStringLiteral("no master %1").arg(name));
        auto& m = m_masters[name];
        if (!m)
            m = std::make_unique<FakeMaster>(name);
        return VisioReply<VisioMaster>::of(*m);
    }

    // Page
    VisioReply<VisioShape> DrawLine(double x1, double y1, double x2, double y2) override
    {
        // Only lines keep their coordinates on the record; DrawRectangle just logs them.
        FakeShape& s = add(QStringLiteral("line"));
        s.shape().x1 = x1;
        s.shape().y1 = y1;
        s.shape().x2 = x2;
        s.shape().y2 = y2;
        m_r.calls << QStringLiteral("DrawLine(%1,%2,%3,%4) #%5")
                         .arg(num(x1), num(y1), num(x2), num(y2))
                         .arg(s.shape().id);
        return VisioReply<VisioShape>::of(s);
    }
    VisioReply<VisioShape> DrawRectangle(double x1, double y1, double x2, double y2) override
    {
        FakeShape& s = add(QStringLiteral("rect"));
        m_r.calls << QStringLiteral("DrawRectangle(%1,%2,%3,%4) #%5")
                         .arg(num(x1), num(y1), num(x2), num(y2))
                         .arg(s.shape().id);
        return VisioReply<VisioShape>::of(s);
    }
    VisioReply<VisioShape> Drop(VisioMaster& master, double x, double y) override
    {
        // Assumes the master came from this application's ItemU.
        const QString name = static_cast<FakeMaster&>(master).name;
        FakeShape& s = add(name);
        m_r.calls << QStringLiteral("Drop(%1,%2,%3) #%4").arg(name, num(x), num(y)).arg(s.shape().id);
        return VisioReply<VisioShape>::of(s);
    }
    VisioShapes& Shapes() override { return *this; }

    // Shapes
    int Count() const override { return int(m_r.page.size()); }
    VisioReply<VisioShape> Item(int index) override
    {
        // One-based like Visio, and bounded by the top-level page only, so shapes already inside a
        // group cannot be reached by index.
        if (index < 1 || index > Count())
            return VisioReply<VisioShape>::failure(QStringLiteral("bad index %1").arg(index));
        return VisioReply<VisioShape>::of(*m_objects.at(m_r.page[size_t(index - 1)]));
    }

    // Window
    VisioPage& Page() override { return *this; }
    void DeselectAll() override
    {
        m_r.calls << QStringLiteral("DeselectAll");
        m_r.selection.clear();
    }
    Result Select(VisioShape& shape, int action) override
    {
        Shape& s = static_cast<FakeShape&>(shape).shape();
        m_r.calls << QStringLiteral("Select(%1,%2)").arg(ref(s)).arg(action);
        // Appends in call order, and DeselectAll is the only thing that empties the selection.
        m_r.selection.push_back(&s);
        return Result::success();
    }
    VisioSelection& Selection() override { return *this; }

    // Selection
    VisioReply<VisioShape> Group() override
    {
        // Members follow page order, not selection order: Select(#4) then Select(#3) still records
        // Group(#3,#4). Selected shapes no longer on the page are left out.
        std::vector<Shape*> members;
        for (Shape* s : m_r.page) {
            if (std::find(m_r.selection.begin(), m_r.selection.end(), s) != m_r.selection.end())
                members.push_back(s);
        }
        // The group is appended before its members are removed, so it takes the last top-level
        // place.
        FakeShape& g = add(QStringLiteral("group"));
        g.shape().members = members;
        auto& p = m_r.page;
        p.erase(std::remove_if(
                    p.begin(), p.end(),
                    [&](Shape* s) { return std::find(members.begin(), members.end(), s) != members.end(); }),
                p.end());
        QStringList ids;
        for (Shape* s : members)
            ids << ref(*s);
        m_r.calls << QStringLiteral("Group(%1) #%2").arg(ids.join(QLatin1Char(','))).arg(g.shape().id);
        // After grouping only the new group is selected.
        m_r.selection = {&g.shape()};
        return VisioReply<VisioShape>::of(g);
    }

private:
    // Gives the record the next id, lets allShapes own it, appends it to the top-level page, and
    // makes the wrapper, keyed by the record's address.
    FakeShape& add(const QString& kind)
    {
        auto s = std::make_unique<Shape>();
        s->id = m_r.nextId++;
        s->kind = kind;
        Shape& shape = *s;
        m_r.allShapes.push_back(std::move(s));
        m_r.page.push_back(&shape);
        auto& object = m_objects[&shape];
        object = std::make_unique<FakeShape>(m_r, shape);
        return *object;
    }

    RecordingVisio& m_r;
    bool m_open = false;
    std::map<QString, std::unique_ptr<FakeMaster>> m_masters;
    std::map<Shape*, std::unique_ptr<FakeShape>> m_objects;
};

} // namespace

// Recurses through groups, e.g. a group holding a one-line group and a four-line group reads
// "group(group(line),group(line,line,line,line))".
QString describe(const RecordingVisio::Shape& shape)
{
    if (shape.kind != QLatin1String("group"))
        return shape.kind;
    QStringList inner;
    for (const Shape* m : shape.members)
        inner << describe(*m);
    return QStringLiteral("group(%1)").arg(inner.join(QLatin1Char(',')));
}

VisioApplicationFactory RecordingVisio::factory()
{
    // Captures this, so the RecordingVisio must outlive the factory and every application it
    // starts.
    return [this] { return start(); };
}

std::unique_ptr<VisioApplication> RecordingVisio::start()
{
    // Staged failure: a missing application is reported as a null pointer.
    if (applicationMissing)
        return nullptr;
    return std::make_unique<FakeApplication>(*this);
}

// Each call is listed at most once, in recorded order, even when several prefixes match it.
QStringList RecordingVisio::callsStartingWith(const QStringList& prefixes) const
{
    QStringList out;
    for (const QString& c : calls) {
        for (const QString& p : prefixes) {
            if (c.startsWith(p)) {
                out << c;
                break;
            }
        }
    }
    return out;
}

// Only top-level shapes, in page order; group members appear inside their group's description.
QStringList RecordingVisio::topLevel() const
{
    QStringList out;
    for (const Shape* s : page)
        out << describe(*s);
    return out;
}

} // namespace ostrel::test
