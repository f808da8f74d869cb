#include "editing/TreeEditing.h"

#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/Placement.h"
#include "model/SubtreeXml.h"
#include "model/XmlAttributes.h"
#include "ui/MainWindow.h"
#include "ui/NodeTreeView.h"
#include "ui/WindowPrompts.h"

namespace ostrel {

namespace {

const QString kSelectFirst = QStringLiteral("Please selected a node at first!");
const QChar kCR = QLatin1Char('\r');

// The fixed parts of a statement: an IF's branches, loop and TRY bodies, the EXCEPT and FINALLY
// parts, a SWITCH's default part. They stay with their statement.
bool isFixedPart(int mode)
{
    return IsModeInList(mode, StructuralModes) || mode == ModeCircleSet || mode == ModeCaseDefault;
}

struct Destination
{
    pugi::xml_node parent;
    int index = 0;
};

// Where a node placed relative to `target` goes. A CASE item on a SWITCH goes before its default
// part, as a new CASE item does.
std::optional<Destination> destinationFor(int moved, pugi::xml_node target, const Placement& placement)
{
    if (moved == ModeCaseItem && modeOf(target) == ModeSwitch)
        return Destination{target, std::max(0, childCount(target) - 1)};
    switch (placement.place) {
    case Place::Inside:
        return Destination{target, childCount(target)};
    case Place::Before:
        return Destination{target.parent(), GetChildIndex(target)};
    case Place::After:
        return Destination{target.parent(), GetChildIndex(target) + 1};
    case Place::None:
        break;
    }
    return std::nullopt;
}

} // namespace

TreeEditing::TreeEditing(TMainForm& window) : m_window(window) {}

void TreeEditing::push(const QString& text, EditCommand::Action action)
{
    m_stack.push(new EditCommand(m_window, text, std::move(action)));
}

bool TreeEditing::clipboardHoldsNode() const
{
    return bool(m_window.clipboard().document_element());
}

void TreeEditing::aboutToRemove(pugi::xml_node removed)
{
    if (m_cutSource && isInSubtree(m_cutSource, removed))
        m_cutSource = pugi::xml_node();
}

void TreeEditing::insert(NewStatement kind)
{
    const pugi::xml_node selected = m_window.elementOf(m_window.treeView()->currentItem());
    if (!selected)
        return;
    const pugi::xml_node target =
        IsModeInList(modeOf(selected), ContainerModes) ? selected : selected.parent();
    if (!target || target.type() != pugi::node_element)
        return;
    push(QStringLiteral("Insert"), [this, target, kind](EditRecorder& r) {
        m_window.setCurrentNode(r.insert(target, childCount(target), newStatementXml(kind)));
    });
}

void TreeEditing::newCase()
{
    const pugi::xml_node selected = m_window.elementOf(m_window.treeView()->currentItem());
    if (!selected)
        return;
    const int mode = modeOf(selected);
    pugi::xml_node target;
    if (mode == ModeSwitch)
        target = selected;
    else if (mode == ModeCaseItem || mode == ModeCaseDefault)
        target = selected.parent();
    if (!target)
        return;
    push(QStringLiteral("New CASE"), [this, target](EditRecorder& r) {
        const int index = std::max(0, childCount(target) - 1);
        m_window.setCurrentNode(r.insert(target, index, newStatementXml(NewStatement::Case)));
    });
}

void TreeEditing::fillClipboard(pugi::xml_node node, const char* tag)
{
    pugi::xml_document& clipboard = m_window.clipboard();
    if (pugi::xml_node old = clipboard.document_element())
        clipboard.remove_child(old);
    CopyNodeContent(node, clipboard.append_child(tag));
    m_copiedKind = modeOf(node);
}

void TreeEditing::copy()
{
    const pugi::xml_node current = m_window.currentNode();
    if (!current) {
        m_window.prompts().information(&m_window, kSelectFirst);
        return;
    }
    fillClipboard(current, "Copy");
    m_cutSource = pugi::xml_node();
}

void TreeEditing::cut()
{
    const pugi::xml_node current = m_window.currentNode();
    if (!current) {
        m_window.prompts().information(&m_window, kSelectFirst);
        return;
    }
    if (current == m_window.document().root()) {
        m_window.prompts().information(&m_window, QStringLiteral("Connot cut the root node!"));
        return;
    }
    // Cutting a fixed part would leave its statement incomplete once the paste removes it: the
    // part is copied instead.
    if (isFixedPart(modeOf(current))) {
        copy();
        return;
    }
    fillClipboard(current, "Cut");
    m_cutSource = current;
}

void TreeEditing::paste(bool ctrl, bool shift)
{
    const pugi::xml_node clip = m_window.clipboard().document_element();
    const pugi::xml_node current = m_window.currentNode();
    if (!clip || !current)
        return;
    if (m_cutSource) {
        for (pugi::xml_node n = current; n && n != m_window.document().root(); n = n.parent()) {
            if (n == m_cutSource) {
                m_window.prompts().information(&m_window,
                                               QStringLiteral("Cannot paste from source node to dest node!"));
                return;
            }
        }
    }
    const Placement placement = GetPlacement(m_copiedKind, modeOf(current), ctrl, shift);
    const std::optional<Destination> to = destinationFor(m_copiedKind, current, placement);
    if (!to || !to->parent || to->parent.type() != pugi::node_element)
        return;

    pugi::xml_document scratch;
    pugi::xml_node temp = scratch.append_child("Temp");
    CopyNodeContent(clip, temp);
    if (placement.convert && !(m_copiedKind == ModeCaseItem && modeOf(current) == ModeSwitch)) {
        setAttrInt(temp, "Mode", ModeSet);
        setAttr(temp, "Caption", std::string_view("Set"));
    }
    const std::string xml = subtreeXml(temp);
    const Destination d = *to;
    push(QStringLiteral("Paste"), [this, d, xml](EditRecorder& r) {
        const pugi::xml_node pasted = r.insert(d.parent, d.index, xml);
        // A pending cut is completed by its first paste.
        if (pugi::xml_node source = m_cutSource) {
            m_cutSource = pugi::xml_node();
            r.remove(source);
        }
        m_window.setCurrentNode(pasted);
    });
}

void TreeEditing::deleteCurrent()
{
    const pugi::xml_node current = m_window.currentNode();
    if (!current) {
        m_window.prompts().information(&m_window, kSelectFirst);
        return;
    }
    if (current == m_window.document().root()) {
        m_window.prompts().information(&m_window, QStringLiteral("Cannot delete the root node!"));
        return;
    }
    // Loop and TRY bodies and the default part are fixed parts too: the code and the chart
    // address them as such.
    if (isFixedPart(modeOf(current))) {
        m_window.prompts().information(&m_window, QStringLiteral("Cannot delete the neccessary node!"));
        return;
    }
    QTreeWidgetItem* item = m_window.itemOf(current);
    const QString question = kCR + QStringLiteral("Are you really want to delete the node named ") +
                             QLatin1Char('"') + (item ? item->text(0) : QString()) + QLatin1Char('"') +
                             QStringLiteral(" ?") + kCR;
    if (!m_window.prompts().askYesNo(&m_window, question))
        return;
    push(QStringLiteral("Delete"), [this, current](EditRecorder& r) {
        r.remove(current);
        m_window.setCurrentNode(m_window.chartRoot());
    });
}

bool TreeEditing::canMoveUp() const
{
    const pugi::xml_node node = m_window.currentNode();
    return node && !isFixedPart(modeOf(node)) && node.parent().first_child() != node;
}

bool TreeEditing::canMoveDown() const
{
    const pugi::xml_node node = m_window.currentNode();
    if (!node || isFixedPart(modeOf(node)))
        return false;
    const pugi::xml_node parent = node.parent();
    if (modeOf(node) == ModeCaseItem)
        return parent.last_child() != node && node.next_sibling() != parent.last_child();
    return parent.last_child() != node;
}

pugi::xml_node TreeEditing::moveNode(EditRecorder& r, pugi::xml_node node, pugi::xml_node parent, int index)
{
    // Where the chart root stands inside the moving node, if it does.
    std::optional<std::vector<int>> rootInside;
    if (isInSubtree(m_window.chartRoot(), node)) {
        const std::vector<int> nodePath = pathFromRoot(node);
        const std::vector<int> rootPath = pathFromRoot(m_window.chartRoot());
        rootInside = std::vector<int>(rootPath.begin() + qsizetype(nodePath.size()), rootPath.end());
    }
    const pugi::xml_node moved = r.insert(parent, index, subtreeXml(node));
    r.remove(node);
    if (rootInside && moved)
        m_window.setChartRoot(nodeAtPath(moved, *rootInside));
    return moved;
}

void TreeEditing::moveUp()
{
    const pugi::xml_node node = m_window.currentNode();
    if (!node || node == m_window.document().root() || !canMoveUp())
        return;
    push(QStringLiteral("Move up"), [this, node](EditRecorder& r) {
        m_window.setCurrentNode(moveNode(r, node, node.parent(), GetChildIndex(node) - 1));
    });
}

void TreeEditing::moveDown()
{
    const pugi::xml_node node = m_window.currentNode();
    if (!node || node == m_window.document().root() || !canMoveDown())
        return;
    push(QStringLiteral("Move down"), [this, node](EditRecorder& r) {
        m_window.setCurrentNode(moveNode(r, node, node.parent(), GetChildIndex(node) + 2));
    });
}

bool TreeEditing::dropAllowed(QTreeWidgetItem* dragged, QTreeWidgetItem* target) const
{
    if (!dragged || !target)
        return false;
    return canDrop(m_window.elementOf(dragged), m_window.elementOf(target));
}

void TreeEditing::drop(QTreeWidgetItem* draggedItem, QTreeWidgetItem* targetItem, bool ctrl, bool shift)
{
    if (!dropAllowed(draggedItem, targetItem))
        return;
    const pugi::xml_node dragged = m_window.elementOf(draggedItem);
    const pugi::xml_node target = m_window.elementOf(targetItem);
    const int moved = modeOf(dragged);
    const Placement placement = GetPlacement(moved, modeOf(target), ctrl, shift);
    const std::optional<Destination> to = destinationFor(moved, target, placement);
    if (to && to->parent && to->parent.type() == pugi::node_element) {
        const QString a = draggedItem->text(0), b = targetItem->text(0);
        const QString cr2 = QString(kCR) + kCR;
        QString question;
        if (placement.place == Place::After) {
            question = QStringLiteral("Do you really want to move node  ") + cr2 + QLatin1Char('"') + a +
                       QLatin1Char('"') + cr2 + QStringLiteral(" after ") + cr2 + QLatin1Char('[') + b +
                       QLatin1Char(']') + QStringLiteral(" ?");
        } else {
            const QString where =
                placement.place == Place::Before ? QStringLiteral(" before ") : QStringLiteral(" inside ");
            question = QStringLiteral("Do you really want to move node ") + cr2 + QLatin1Char('[') + a +
                       QLatin1Char(']') + cr2 + where + cr2 + QLatin1Char('[') + b + QLatin1Char(']') +
                       QStringLiteral("?");
        }
        if (m_window.prompts().askYesNo(&m_window, question)) {
            const Destination d = *to;
            push(QStringLiteral("Move"), [this, dragged, d](EditRecorder& r) {
                m_window.setCurrentNode(moveNode(r, dragged, d.parent, d.index));
            });
            return;
        }
    }
    m_window.UpdateChart();
}

} // namespace ostrel
