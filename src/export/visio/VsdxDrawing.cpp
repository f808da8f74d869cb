/*
 * Implements the in-memory drawing model behind the automation interface. An application holds
 * documents; each drawing owns one page and one window, and the window's selection registers
 * itself on the page. Every drawing call adds a top-level shape through VsdxPage::add, which at
 * once packs the oldest shapes beyond the window. Packing drops those shapes from the selection
 * and folds their extent into the packed bounds that the package writer starts from. Group moves
 * the selected live shapes into a new group shape at the end of the list. Indexes through
 * Shapes().Item count packed shapes first, so they do not shift when packing happens.
 */
#include "export/visio/VsdxDrawing.h"

#include "export/visio/VsdxPackageWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel::vsdx {

// Indexes are 1-based over packed then live shapes: with a window of 64 and 70 shapes, 6 are
// packed, so index 7 maps to list[0] and index 6 fails as packed.
VisioReply<VisioShape> VsdxShapes::Item(int index)
{
    if (index < 1 || index > Count()) {
        return VisioReply<VisioShape>::failure(
            QStringLiteral("There is no shape %1 on the page (it has %2).").arg(index).arg(Count()));
    }
    if (index <= packed.count()) {
        return VisioReply<VisioShape>::failure(
            QStringLiteral("Shape %1 of the page is packed and can no longer be reached: only the last %2 "
                           "shapes of a page can be.")
                .arg(index)
                .arg(window));
    }
    return VisioReply<VisioShape>::of(*list[size_t(index - 1 - packed.count())]);
}

int VsdxShapes::indexOf(const VsdxShape* shape) const
{
    // Counts down from size(); the post-decrement test stops once i has been 0, so the unsigned
    // index never wraps.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].get() == shape)
            return int(i);
    }
    return -1;
}

VisioReply<VisioShape> VsdxPage::DrawLine(double xBegin, double yBegin, double xEnd, double yEnd)
{
    // add may pack older shapes, but the reference it returns is to the newest shape, which stays
    // live because the window is at least 1.
    VsdxShape& s = add(Figure::Line);
    s.pinX = (xBegin + xEnd) / 2;
    s.pinY = (yBegin + yEnd) / 2;
    s.width = std::abs(xEnd - xBegin);
    s.height = std::abs(yEnd - yBegin);
    // beginX and beginY record which end of the box the line starts at: a line from (3, 1) to (1,
    // 2) gets pin (2, 1.5), width 2, height 1, beginX 1 and beginY 0.
    s.beginX = xBegin <= xEnd ? 0 : 1;
    s.beginY = yBegin <= yEnd ? 0 : 1;
    return VisioReply<VisioShape>::of(s);
}

VisioReply<VisioShape> VsdxPage::DrawRectangle(double x1, double y1, double x2, double y2)
{
    VsdxShape& s = add(Figure::Rectangle);
    s.pinX = (x1 + x2) / 2;
    s.pinY = (y1 + y2) / 2;
    s.width = std::abs(x2 - x1);
    s.height = std::abs(y2 - y1);
    return VisioReply<VisioShape>::of(s);
}

VisioReply<VisioShape> VsdxPage::Drop(VisioMaster& master, double x, double y)
{
    // Only masters created by this implementation carry a definition; any other VisioMaster is
    // refused.
    auto* ours = dynamic_cast<VsdxMaster*>(&master);
    if (!ours)
        return VisioReply<VisioShape>::failure(
            QStringLiteral("The master does not belong to this application."));
    const MasterDefinition& d = ours->definition;
    VsdxShape& s = add(d.figure);
    // idOf adds the definition to this drawing's masters when it came from another document, such
    // as the stencil, so the id names a master the package will contain.
    s.masterId = m_documentMasters.idOf(d);
    s.pinX = x;
    s.pinY = y;
    s.width = d.width;
    s.height = d.height;
    return VisioReply<VisioShape>::of(s);
}

VsdxPage::VsdxPage(VsdxMasters& documentMasters, int window) : m_documentMasters(documentMasters)
{
    // Clamped so that a zero or negative window still keeps the shape just added live.
    shapes.window = std::max(window, 1);
}

VsdxShape& VsdxPage::add(Figure figure)
{
    shapes.list.push_back(std::make_unique<VsdxShape>(newId(), figure));
    // Packing runs on every addition, so once add returns the list never holds more than window
    // shapes.
    packBeyondWindow();
    return *shapes.list.back();
}

void VsdxPage::packBeyondWindow()
{
    auto& list = shapes.list;
    const size_t live = size_t(shapes.window);
    if (list.size() <= live)
        return;
    // Every shape before the last window entries is packed in stacking order, so the loop also
    // handles an overflow of more than one.
    const size_t out = list.size() - live;
    for (size_t i = 0; i < out; ++i) {
        const VsdxShape& s = *list[i];
        // The same comparisons, in the same order, as the page writer makes for live shapes.
        shapes.packedLeft = std::min(shapes.packedLeft, s.minX());
        shapes.packedRight = std::max(shapes.packedRight, s.maxX());
        shapes.packedBottom = std::min(shapes.packedBottom, s.minY());
        shapes.packedTop = std::max(shapes.packedTop, s.maxY());
        shapes.packed.append(s);
        // A selected shape that is packed leaves the selection and sets the flag, so Group reports
        // the loss instead of grouping only the remaining shapes.
        if (selection) {
            auto& selected = selection->selected;
            const auto lost = std::remove(selected.begin(), selected.end(), &s);
            if (lost != selected.end()) {
                selected.erase(lost, selected.end());
                selection->lostToPacking = true;
            }
        }
    }
    // Erased only after the loop, because s refers into the entries being packed.
    list.erase(list.begin(), list.begin() + std::ptrdiff_t(out));
}

VisioReply<VisioShape> VsdxSelection::Group()
{
    if (lostToPacking)
        return VisioReply<VisioShape>::failure(
            QStringLiteral("A selected shape was packed and can no longer be grouped: only the last %1 "
                           "shapes of a page can be.")
                .arg(m_page.shapes.window));
    // Selected pointers are mapped to live indexes. Shapes that are no longer top-level, such as
    // members already moved into a group, give -1 and are skipped, and duplicates are dropped.
    std::vector<int> indexes;
    for (VsdxShape* s : selected) {
        const int i = m_page.shapes.indexOf(s);
        if (i >= 0 && std::find(indexes.begin(), indexes.end(), i) == indexes.end())
            indexes.push_back(i);
    }
    if (indexes.empty())
        return VisioReply<VisioShape>::failure(QStringLiteral("No shapes are selected to group."));
    // Sorting keeps the members in stacking order and makes front() the lowest index for the erase
    // below.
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
    // The group's box is the union of its members' boxes: members spanning x 1..3 and y 2..5 give
    // pin (2, 3.5), width 2 and height 3.
    auto group = std::make_unique<VsdxShape>(m_page.newId(), Figure::Group);
    group->pinX = (left + right) / 2;
    group->pinY = (bottom + top) / 2;
    group->width = right - left;
    group->height = top - bottom;
    // Members keep their stacking order and are placed from the group's bottom-left corner.
    for (int i : indexes) {
        std::unique_ptr<VsdxShape>& member = list[size_t(i)];
        // From here on, member pins are relative to the group's bottom-left corner, which is the
        // point VsdxShape::resize scales about.
        member->pinX -= left;
        member->pinY -= bottom;
        group->members.push_back(std::move(member));
    }
    // Moving the members left null slots in the list; removing them from the first member's index
    // onward closes the gaps and keeps the order of the other shapes.
    list.erase(std::remove(list.begin() + indexes.front(), list.end(), nullptr), list.end());
    // The group goes to the top of the stacking order, not to where its members were.
    list.push_back(std::move(group));
    VsdxShape& added = *list.back();
    // The selection is replaced by the new group alone.
    selected = {&added};
    return VisioReply<VisioShape>::of(added);
}

Result VsdxWindow::Select(VisioShape& shape, int action)
{
    auto* ours = dynamic_cast<VsdxShape*>(&shape);
    // Packed shapes and group members are not found by indexOf, so neither can be selected.
    if (!ours || m_page.shapes.indexOf(ours) < 0)
        return Result::failure(QStringLiteral("Only shapes of the page in the window can be selected."));
    auto& selected = m_selection.selected;
    switch (action) {
    case 1: // deselect
        // Deselecting a shape that is not selected still succeeds and changes nothing.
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

// m_masters is declared before m_page, so it is already constructed when the page takes a
// reference to it; the window needs the page, so it comes last.
VsdxDocument::VsdxDocument(QString name, QByteArray* savedInto, int window)
    : name(std::move(name)), m_savedInto(savedInto), m_page(std::make_unique<VsdxPage>(m_masters, window)),
      m_window(std::make_unique<VsdxWindow>(*m_page))
{
}

std::unique_ptr<VsdxDocument> VsdxDocument::flowchartStencil()
{
    // The private default constructor leaves m_page and m_window empty, and that is what makes the
    // document a stencil.
    auto d = std::unique_ptr<VsdxDocument>(new VsdxDocument());
    d->name = visioFlowchartStencil();
    d->m_masters.items.push_back(std::make_unique<VsdxMaster>(decisionDefinition()));
    d->m_masters.items.push_back(std::make_unique<VsdxMaster>(startEndDefinition()));
    return d;
}

Result VsdxDocument::SaveAsex(const QString& fileName, int)
{
    // A stencil has no page, so SaveAsex refuses it.
    if (!m_page)
        return Result::failure(QStringLiteral("%1 is a stencil and is not saved.").arg(name));
    if (m_savedInto)
        return vsdxPackageBytes(*m_savedInto, fileName, *m_page, m_masters);
    return writeVsdxPackage(fileName, *m_page, m_masters);
}

VisioReply<VisioDocument> VsdxDocuments::AddEx(const QString& templateName, int, int)
{
    // The measurement system and the flags only matter to Visio's user interface; this
    // drawing is always in inches.
    const bool flowchart = templateName.compare(visioFlowchartTemplate(), Qt::CaseInsensitive) == 0;
    if (!flowchart && !templateName.isEmpty())
        return VisioReply<VisioDocument>::failure(
            QStringLiteral("The template \"%1\" is not known.").arg(templateName));
    // The stencil is opened once, found case-insensitively by name, and later flowchart drawings
    // reuse it.
    if (flowchart && !find(visioFlowchartStencil()))
        documents.push_back(VsdxDocument::flowchartStencil());
    documents.push_back(
        std::make_unique<VsdxDocument>(QStringLiteral("Drawing%1").arg(++m_drawings), m_savedInto, m_window));
    // The new drawing becomes active even when a stencil was pushed just before it.
    active = documents.back().get();
    return VisioReply<VisioDocument>::of(*active);
}

VisioReply<VisioDocument> VsdxDocuments::Item(const QString& name)
{
    if (VsdxDocument* d = find(name))
        return VisioReply<VisioDocument>::of(*d);
    return VisioReply<VisioDocument>::failure(QStringLiteral("There is no open document \"%1\".").arg(name));
}

VsdxDocument* VsdxDocuments::find(const QString& name)
{
    // Names compare case-insensitively, and the first match in opening order wins.
    for (auto& d : documents) {
        if (d->name.compare(name, Qt::CaseInsensitive) == 0)
            return d.get();
    }
    return nullptr;
}

VisioReply<VisioDocument> VsdxApplication::ActiveDocument()
{
    if (!m_documents.active)
        return VisioReply<VisioDocument>::failure(QStringLiteral("No drawing is open."));
    return VisioReply<VisioDocument>::of(*m_documents.active);
}

VisioReply<VisioWindow> VsdxApplication::ActiveWindow()
{
    if (!m_documents.active)
        return VisioReply<VisioWindow>::failure(QStringLiteral("No drawing window is open."));
    // active is only ever set by AddEx to a drawing, and a drawing always has a window.
    return VisioReply<VisioWindow>::of(*m_documents.active->window());
}

void VsdxApplication::Quit()
{
    // Cleared before the documents are destroyed, so active never points at a freed document.
    m_documents.active = nullptr;
    m_documents.documents.clear();
}

} // namespace ostrel::vsdx
