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

namespace ostrel {

ProjectTreeModel::ProjectTreeModel(ProjectSession& session, TreeEditing& editing, QObject* parent)
    : QAbstractItemModel(parent), m_session(session), m_editing(editing)
{
    connect(&m_session, &ProjectSession::changed, this, &ProjectTreeModel::onChange);
}

const std::vector<pugi::xml_node_struct*>& ProjectTreeModel::childrenOf(pugi::xml_node element) const
{
    auto [it, added] = m_children.try_emplace(element.internal_object());
    if (added) {
        int row = 0;
        for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
            it->second.push_back(c.internal_object());
            m_rows[c.internal_object()] = row++;
        }
    }
    return it->second;
}

int ProjectTreeModel::rowOf(pugi::xml_node element) const
{
    if (element == m_session.root())
        return 0;
    if (auto it = m_rows.find(element.internal_object()); it != m_rows.end())
        return it->second;
    childrenOf(element.parent());
    const auto it = m_rows.find(element.internal_object());
    return it != m_rows.end() ? it->second : -1;
}

void ProjectTreeModel::forgetChildren(pugi::xml_node parent)
{
    const auto it = m_children.find(parent.internal_object());
    if (it == m_children.end())
        return;
    for (const pugi::xml_node_struct* c : it->second)
        m_rows.erase(c);
    m_children.erase(it);
}

pugi::xml_node ProjectTreeModel::elementOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return pugi::xml_node();
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(index.internalPointer()));
}

QModelIndex ProjectTreeModel::indexOf(pugi::xml_node element) const
{
    if (!element || element.type() != pugi::node_element)
        return QModelIndex();
    const int row = rowOf(element);
    return row < 0 ? QModelIndex() : createIndex(row, 0, element.internal_object());
}

std::vector<int> ProjectTreeModel::pathOf(const QModelIndex& index) const
{
    std::vector<int> path;
    for (QModelIndex i = index; i.isValid() && i.parent().isValid(); i = i.parent())
        path.push_back(i.row());
    return std::vector<int>(path.rbegin(), path.rend());
}

QModelIndex ProjectTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 && m_session.root() ? createIndex(0, 0, m_session.root().internal_object())
                                            : QModelIndex();
    const auto& children = childrenOf(elementOf(parent));
    return row < int(children.size()) ? createIndex(row, 0, children[size_t(row)]) : QModelIndex();
}

QModelIndex ProjectTreeModel::parent(const QModelIndex& child) const
{
    const pugi::xml_node element = elementOf(child);
    if (!element || element == m_session.root())
        return QModelIndex();
    return indexOf(element.parent());
}

int ProjectTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_session.root() ? 1 : 0;
    if (parent.column() != 0)
        return 0;
    return int(childrenOf(elementOf(parent)).size());
}

int ProjectTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool ProjectTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return bool(m_session.root());
    return bool(elementOf(parent).first_child());
}

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const
{
    const pugi::xml_node element = elementOf(index);
    if (!element)
        return QVariant();
    const bool top = element == m_session.root();
    switch (role) {
    case Qt::DisplayRole: {
        // Every row holds one line: a caption with line breaks is shown on one line.
        QString text = attrQString(element, "Caption");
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
    if (!element || role != Qt::EditRole)
        return false;
    const std::string caption = value.toString().toStdString();
    if (attrTextOrEmpty(element, "Caption") == caption)
        return true;
    m_session.undoStack().push(new AttributeCommand(m_session, element, "Caption", caption));
    return true;
}

Qt::ItemFlags ProjectTreeModel::flags(const QModelIndex& index) const
{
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
    return dragged.isValid() && target.isValid() && m_editing.dropAllowed(pathOf(dragged), pathOf(target));
}

bool ProjectTreeModel::dropOn(const QModelIndex& dragged, const QModelIndex& target, bool ctrl, bool shift)
{
    if (!canDropOn(dragged, target))
        return false;
    return m_editing.drop(pathOf(dragged), pathOf(target), ctrl, shift);
}

void ProjectTreeModel::onChange(const ChangeEvent& event)
{
    using Type = ChangeEvent::Type;
    switch (event.type) {
    case Type::AboutToInsert:
        beginInsertRows(indexOf(m_session.elementAt(event.parentPath)), event.row, event.row);
        break;
    case Type::Inserted:
        forgetChildren(m_session.elementAt(event.parentPath));
        endInsertRows();
        break;
    case Type::AboutToRemove:
        beginRemoveRows(indexOf(m_session.elementAt(event.parentPath)), event.row, event.row);
        // What is known of the leaving subtree goes once the elements are gone; their memory may
        // be reused for new elements.
        m_leaving.clear();
        for (pugi::xml_node n = event.element; n; n = nextInSubtree(n, event.element))
            m_leaving.push_back(n.internal_object());
        break;
    case Type::Removed:
        for (const void* n : m_leaving) {
            m_children.erase(n);
            m_rows.erase(n);
        }
        m_leaving.clear();
        forgetChildren(m_session.elementAt(event.parentPath));
        endRemoveRows();
        break;
    case Type::AboutToMove:
        m_moveSource = event.element.parent();
        m_moving = beginMoveRows(indexOf(m_moveSource), event.row, event.row,
                                 indexOf(m_session.elementAt(event.toParentPath)), event.toRow);
        if (!m_moving)
            beginResetModel();
        break;
    case Type::Moved:
        forgetChildren(m_moveSource);
        forgetChildren(event.element.parent());
        if (m_moving) {
            endMoveRows();
        } else {
            m_children.clear();
            m_rows.clear();
            endResetModel();
        }
        break;
    case Type::AttributeChanged: {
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
        m_children.clear();
        m_rows.clear();
        endResetModel();
        break;
    }
}

} // namespace ostrel
