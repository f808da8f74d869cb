/*
 * Presents the session's XML document to Qt views as a one-column tree, making one Item per node
 * lazily as views ask for rows and caching it in m_items, keyed by the pugixml node pointer. Each
 * QModelIndex carries its Item as internal pointer, so parent() and row numbers come straight from
 * the Item without walking the document. The session's changed signal drives every structural
 * update: onChange pairs each AboutTo event with a begin call and its completion event with the
 * matching end call, patching the cached child lists in between. Renames go to an undo command and
 * drops to TreeEditing rather than being applied here.
 */
#include "ui/ProjectTreeModel.h"

#include "editing/EditCommand.h"
#include "editing/ProjectSession.h"
#include "editing/TreeEditing.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"
#include "ui/NodeIcons.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

namespace ostrel {

ProjectTreeModel::ProjectTreeModel(ProjectSession& session, TreeEditing& editing, QObject* parent)
    : QAbstractItemModel(parent), m_session(session), m_editing(editing)
{
    // onChange relies on each AboutTo event arriving before its completion event, so the begin and
    // end calls to the views pair up.
    connect(&m_session, &ProjectSession::changed, this, &ProjectTreeModel::onChange);
}

// Looks up or creates the item for a node and refreshes its parent and row on every call, so an
// item reached from a new place after a move takes its new position. operator[] inserts an empty
// slot for a new node; m_items is mutable because the const queries build items on demand.
ProjectTreeModel::Item* ProjectTreeModel::obtain(pugi::xml_node_struct* node, Item* parent, int row) const
{
    std::unique_ptr<Item>& slot = m_items[node];
    if (!slot) {
        slot = std::make_unique<Item>();
        slot->node = node;
    }
    slot->parent = parent;
    slot->row = row;
    return slot.get();
}

ProjectTreeModel::Item* ProjectTreeModel::rootItem() const
{
    const pugi::xml_node root = m_session.root();
    // Null while the session has no document; the root item is the one obtained with a null
    // parent, always at row 0.
    return root ? obtain(root.internal_object(), nullptr, 0) : nullptr;
}

void ProjectTreeModel::fillChildren(Item* item) const
{
    // Rebuilds the list in document order. Items already known for a child are reused through
    // obtain, so views' indexes of them stay valid and only their rows change; children no longer
    // present drop out of the list but stay in m_items.
    item->children.clear();
    int row = 0;
    for (pugi::xml_node c = pugi::xml_node(item->node).first_child(); c; c = c.next_sibling())
        item->children.push_back(obtain(c.internal_object(), item, row++));
    // Set last: childrenOf reads the document only once per item until fillChildren is called
    // again.
    item->childrenKnown = true;
}

const std::vector<ProjectTreeModel::Item*>& ProjectTreeModel::childrenOf(Item* item) const
{
    if (!item->childrenKnown)
        fillChildren(item);
    return item->children;
}

// Rows must match positions in children because createIndex uses item->row. After inserting or
// erasing at position from, each later sibling has shifted by one; erasing position 2 of five
// children renumbers the old 3 and 4 to rows 2 and 3.
void ProjectTreeModel::renumber(Item* parent, size_t from) const
{
    for (size_t i = from; i < parent->children.size(); ++i)
        parent->children[i]->row = int(i);
}

ProjectTreeModel::Item* ProjectTreeModel::itemFor(pugi::xml_node element) const
{
    const pugi::xml_node root = m_session.root();
    if (!element || !root)
        return nullptr;
    // A cached item is used directly only when it has a parent or is the root's; any other needs
    // its path rebuilt below.
    if (auto it = m_items.find(element.internal_object());
        it != m_items.end() && (it->second->parent || element == root))
        return it->second.get();
    // Down from the nearest ancestor the model knows, reading the children on the way.
    std::vector<pugi::xml_node> chain;
    Item* known = nullptr;
    // Climbs, collecting the elements with no attached item, until the root or the first attached
    // ancestor; an element whose parents run out before the root is not in the document.
    for (pugi::xml_node n = element; !known; n = n.parent()) {
        if (!n)
            return nullptr; // not in the document
        if (n == root) {
            known = rootItem();
            break;
        }
        if (auto it = m_items.find(n.internal_object()); it != m_items.end() && it->second->parent) {
            known = it->second.get();
            break;
        }
        chain.push_back(n);
    }
    // Goes back down, nearest-to-root first, reading each level's children so the next element
    // gets its item. For root > A > B with only the root known, chain is [B, A]: A comes from the
    // root's children, then B from A's. An element not among its parent's children as read gives
    // null.
    for (auto n = chain.rbegin(); n != chain.rend(); ++n) {
        childrenOf(known);
        const auto it = m_items.find(n->internal_object());
        if (it == m_items.end() || it->second->parent != known)
            return nullptr;
        known = it->second.get();
    }
    return known;
}

ProjectTreeModel::Item* ProjectTreeModel::itemOf(const QModelIndex& index) const
{
    // Indexes of other models carry other internal pointers, so only this model's own are cast to
    // Item.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<Item*>(index.internalPointer());
}

pugi::xml_node ProjectTreeModel::elementOf(const QModelIndex& index) const
{
    const Item* item = itemOf(index);
    return item ? pugi::xml_node(item->node) : pugi::xml_node();
}

QModelIndex ProjectTreeModel::indexOf(pugi::xml_node element) const
{
    // Only element nodes get an index; a null or non-element node gives an invalid one.
    if (!element || element.type() != pugi::node_element)
        return QModelIndex();
    Item* item = itemFor(element);
    return item ? createIndex(item->row, 0, item) : QModelIndex();
}

std::vector<int> ProjectTreeModel::pathOf(const QModelIndex& index) const
{
    std::vector<int> path;
    // Collects rows up to, but not including, the top row, then reverses them, so paths are
    // relative to the root element: the root gives an empty path, its third child's second child
    // gives [2, 1].
    for (QModelIndex i = index; i.isValid() && i.parent().isValid(); i = i.parent())
        path.push_back(i.row());
    return std::vector<int>(path.rbegin(), path.rend());
}

QModelIndex ProjectTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    // Under the invisible root there is at most one row, the document's root element.
    if (!parent.isValid()) {
        Item* root = row == 0 ? rootItem() : nullptr;
        return root ? createIndex(0, 0, root) : QModelIndex();
    }
    Item* item = itemOf(parent);
    if (!item)
        return QModelIndex();
    const auto& children = childrenOf(item);
    // A row past the end gives an invalid index instead of reading outside the list.
    return row < int(children.size()) ? createIndex(row, 0, children[size_t(row)]) : QModelIndex();
}

QModelIndex ProjectTreeModel::parent(const QModelIndex& child) const
{
    const Item* item = itemOf(child);
    if (!item || !item->parent)
        return QModelIndex();
    return createIndex(item->parent->row, 0, item->parent);
}

int ProjectTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_session.root() ? 1 : 0;
    Item* item = parent.column() == 0 ? itemOf(parent) : nullptr;
    return item ? int(childrenOf(item).size()) : 0;
}

int ProjectTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool ProjectTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return bool(m_session.root());
    // Answered from the document without reading children into items, so a view can draw an
    // expander for a row it has not opened.
    return bool(elementOf(parent).first_child());
}

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const
{
    const pugi::xml_node element = elementOf(index);
    if (!element)
        return QVariant();
    // The root row shows image 0, not its kind's image.
    const bool top = element == m_session.root();
    switch (role) {
    case Qt::DisplayRole: {
        // Every row holds one line: a caption with line breaks is shown on one line.
        QString text = attrQString(element, "Caption");
        // The CRLF pair goes first so it becomes one space, not two.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return text;
    }
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return attrQString(element, "Caption");
    case Qt::DecorationRole: {
        const int image = top ? 0 : GetModeImageIndex(modeOf(element));
        const auto enabled = attrBool(element, "Enabled");
        // A missing Enabled attribute keeps the normal image; only an explicit false picks the
        // disabled one.
        return enabled && !*enabled ? disabledNodeImage(image) : nodeImage(image);
    }
    case Qt::ForegroundRole: {
        // A node a cut is waiting to move is greyed until the paste takes it away.
        const pugi::xml_node cut = m_session.cutSource();
        if (cut && isInSubtree(element, cut))
            return QBrush(QColor(Qt::gray));
        return QVariant();
    }
    case NodeImageRole:
        // Same rule as the decoration: image 0 for the root, the kind's image otherwise.
        return top ? 0 : GetModeImageIndex(modeOf(element));
    case ChartRootRole:
        return element == m_session.chartRoot();
    default:
        return QVariant();
    }
}

bool ProjectTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const pugi::xml_node element = elementOf(index);
    // Only edits of this model's rows, in EditRole, on a session that is not read-only are taken.
    if (!element || role != Qt::EditRole || m_session.isReadOnly())
        return false;
    const std::string caption = value.toString().toStdString();
    // An unchanged caption reports success without pushing a command, so the undo stack gets no
    // empty step.
    if (attrTextOrEmpty(element, "Caption") == caption)
        return true;
    // The row is refreshed when the session reports AttributeChanged, not here.
    m_session.undoStack().push(new AttributeCommand(m_session, element, "Caption", caption));
    return true;
}

Qt::ItemFlags ProjectTreeModel::flags(const QModelIndex& index) const
{
    // The empty area below the rows accepts drops as well.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

bool ProjectTreeModel::isExpandedInDocument(const QModelIndex& index) const
{
    return isExpanded(elementOf(index));
}

void ProjectTreeModel::setExpandedInDocument(const QModelIndex& index, bool expanded)
{
    m_session.setExpanded(elementOf(index), expanded);
}

bool ProjectTreeModel::canDropOn(const QModelIndex& dragged, const QModelIndex& target) const
{
    // TreeEditing judges by paths from the root, not by elements.
    return dragged.isValid() && target.isValid() && m_editing.dropAllowed(pathOf(dragged), pathOf(target));
}

bool ProjectTreeModel::dropOn(const QModelIndex& dragged, const QModelIndex& target, bool ctrl, bool shift)
{
    if (!canDropOn(dragged, target))
        return false;
    return m_editing.drop(pathOf(dragged), pathOf(target), ctrl, shift);
}

void ProjectTreeModel::release(Item* item, std::vector<std::unique_ptr<Item>>& freed)
{
    // Walks the subtree with an explicit stack; each item's owner moves from m_items into freed.
    // The check that the map entry is this very item leaves alone a newer item registered for the
    // same node address.
    std::vector<Item*> pending{item};
    while (!pending.empty()) {
        Item* next = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), next->children.begin(), next->children.end());
        if (const auto it = m_items.find(next->node); it != m_items.end() && it->second.get() == next) {
            freed.push_back(std::move(it->second));
            m_items.erase(it);
        }
    }
}

void ProjectTreeModel::forgetAll()
{
    // Called between beginResetModel and endResetModel, when views hold no indexes; the pending
    // removal and move pointers would point at freed items, so they are cleared with the map.
    m_items.clear();
    m_leaving = m_leavingParent = m_moveSource = nullptr;
}

void ProjectTreeModel::onChange(const ChangeEvent& event)
{
    using Type = ChangeEvent::Type;
    switch (event.type) {
    case Type::AboutToInsert:
        // The parent is found by path since the new element is not announced yet; this also builds
        // the parent's item, which Inserted then finds.
        beginInsertRows(indexOf(m_session.elementAt(event.parentPath)), event.row, event.row);
        break;
    case Type::Inserted:
        // The parent's item was made for the announcement; a new row goes in its known children.
        if (Item* parent = itemFor(event.element.parent()); parent && parent->childrenKnown) {
            // Clamped so a row past the known list appends: with three known children, event row 5
            // inserts at 3. A parent whose children were never read needs nothing, as they are
            // read fresh when asked for.
            const size_t row = std::min(size_t(event.row), parent->children.size());
            parent->children.insert(parent->children.begin() + std::ptrdiff_t(row),
                                    obtain(event.element.internal_object(), parent, int(row)));
            renumber(parent, row);
        }
        endInsertRows();
        break;
    case Type::AboutToRemove:
        beginRemoveRows(indexOf(m_session.elementAt(event.parentPath)), event.row, event.row);
        // Kept because by Removed the element is out of the document and can no longer be looked
        // up.
        m_leaving = itemFor(event.element);
        m_leavingParent = m_leaving ? m_leaving->parent : nullptr;
        break;
    case Type::Removed: {
        // The leaving elements are gone and their memory may be reused for new ones: their items
        // leave the look-up now and are freed once the views have let go of them.
        std::vector<std::unique_ptr<Item>> freed;
        // If the removed element never had an item, views never held an index of it and only
        // endRemoveRows is needed.
        if (m_leaving && m_leavingParent) {
            auto& siblings = m_leavingParent->children;
            if (const auto it = std::find(siblings.begin(), siblings.end(), m_leaving);
                it != siblings.end()) {
                const size_t row = size_t(it - siblings.begin());
                siblings.erase(it);
                renumber(m_leavingParent, row);
            }
            release(m_leaving, freed);
        }
        m_leaving = m_leavingParent = nullptr;
        // freed lives in this block, so its items die at the closing brace, after endRemoveRows
        // has told the views.
        endRemoveRows();
        break;
    }
    case Type::AboutToMove:
        // Taken before the move, while the element still sits under its old parent.
        m_moveSource = itemFor(event.element.parent());
        // beginMoveRows returns false for moves it cannot express, such as into the moved row's
        // own subtree; the model then falls back to a full reset, remembered in m_moving for
        // Moved.
        m_moving = beginMoveRows(indexOf(event.element.parent()), event.row, event.row,
                                 indexOf(m_session.elementAt(event.toParentPath)), event.toRow);
        if (!m_moving)
            beginResetModel();
        break;
    case Type::Moved:
        if (m_moving) {
            // The moved item keeps its identity: the views' indexes of it and of everything below
            // it stay valid at the new place.
            if (m_moveSource)
                fillChildren(m_moveSource);
            if (Item* target = itemFor(event.element.parent()))
                fillChildren(target);
            m_moveSource = nullptr;
            endMoveRows();
        } else {
            forgetAll();
            endResetModel();
        }
        break;
    case Type::AttributeChanged: {
        // All roles of the row are refreshed, since an attribute may change the caption, image or
        // enabled look.
        const QModelIndex index = indexOf(event.element);
        emit dataChanged(index, index);
        break;
    }
    case Type::ExpandedChanged:
        emit expandedStatesChanged(indexOf(event.element), event.wholeSubtree);
        break;
    case Type::AboutToReset:
        beginResetModel();
        break;
    case Type::Reset:
        forgetAll();
        endResetModel();
        break;
    case Type::ChartRootChanged:
        // The mark of the chart root moves from one row to the other.
        for (const pugi::xml_node element : {event.previous, event.element}) {
            if (const QModelIndex index = indexOf(element); index.isValid())
                emit dataChanged(index, index, {ChartRootRole});
        }
        break;
    case Type::CutChanged:
        // A pending cut greys its whole subtree.
        markSubtreeChanged(event.previous);
        markSubtreeChanged(event.element);
        break;
    // Nothing shown in the rows depends on these events.
    case Type::CurrentChanged:
    case Type::ClipboardChanged:
    case Type::SelectionRestored:
    case Type::AttributeTyped:
        break;
    }
}

void ProjectTreeModel::markSubtreeChanged(pugi::xml_node element)
{
    const QModelIndex top = indexOf(element);
    if (!top.isValid())
        return;
    // The top row is repainted even when the walk below finds no known children.
    emit dataChanged(top, top, {Qt::ForegroundRole});
    // Rows the views never asked for have nothing to repaint.
    std::vector<Item*> pending{itemOf(top)};
    while (!pending.empty()) {
        Item* item = pending.back();
        pending.pop_back();
        if (!item->childrenKnown || item->children.empty())
            continue;
        // One signal per parent covers its whole row range, from first to last child.
        emit dataChanged(createIndex(0, 0, item->children.front()),
                         createIndex(int(item->children.size()) - 1, 0, item->children.back()),
                         {Qt::ForegroundRole});
        pending.insert(pending.end(), item->children.begin(), item->children.end());
    }
}

} // namespace ostrel
