/*
 * Keeps the XML document and the tree widget in step, addressing each element by its path of child
 * indices from the root. Insert, remove and setAttribute change the element and its tree item
 * together. Apply replays an EditStep, and revert runs its inverse: an insert is undone by a
 * removal at the same path, and a removal by inserting the saved XML again. EditRecorder edits
 * through the editor and records a step only for a change that took effect, taking the path before
 * the change.
 */
#include "editing/TreeDocumentEditor.h"

#include "model/NodeTree.h"
#include "model/ProjectDocument.h"
#include "model/SubtreeXml.h"
#include "model/XmlAttributes.h"
#include "ui/TreeBinding.h"

namespace ostrel {

namespace {

// Drops the last index; the path must not be empty, which insert checks before calling this.
std::vector<int> parentPath(const std::vector<int>& path)
{
    return std::vector<int>(path.begin(), path.end() - 1);
}

// Items of a new subtree open as their elements were last shown.
void restoreExpanded(QTreeWidgetItem* item, pugi::xml_node element)
{
    struct Pending
    {
        QTreeWidgetItem* item;
        pugi::xml_node element;
    };
    std::vector<Pending> stack{{item, element}};
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        // A leaf item has nothing to expand and no children to pair with elements.
        if (p.item->childCount() == 0)
            continue;
        if (isExpanded(p.element))
            p.item->setExpanded(true);
        pugi::xml_node c = p.element.first_child();
        // Item children and element children are paired by position; the walk stops at the end of
        // the shorter list.
        for (int i = 0; i < p.item->childCount() && c; ++i, c = c.next_sibling())
            stack.push_back({p.item->child(i), c});
    }
}

} // namespace

pugi::xml_node TreeDocumentEditor::root() const
{
    return m_document.root();
}

pugi::xml_node TreeDocumentEditor::elementAt(const std::vector<int>& path) const
{
    return nodeAtPath(m_document.root(), path);
}

pugi::xml_node TreeDocumentEditor::insert(const std::vector<int>& path, const std::string& xml)
{
    // An empty path names no parent, so nothing can be inserted.
    if (path.empty())
        return pugi::xml_node();
    const pugi::xml_node parent = elementAt(parentPath(path));
    QTreeWidgetItem* parentItem = GetTreeNodeFromXMLNode(m_tree, parent);
    if (!parent || !parentItem)
        return pugi::xml_node();
    const pugi::xml_node element = insertSubtreeXml(parent, path.back(), xml);
    if (!element)
        return element;
    QTreeWidgetItem* item = makeTreeItem(element);
    AddTreeChildren(element, item);
    // The item index is clamped, so an index past the end appends the item as the last child.
    parentItem->insertChild(std::min(path.back(), parentItem->childCount()), item);
    restoreExpanded(item, element);
    return element;
}

std::string TreeDocumentEditor::remove(const std::vector<int>& path)
{
    const pugi::xml_node element = elementAt(path);
    if (!element || path.empty())
        return std::string();
    // The XML is taken before anything changes, so a Remove step can put the element back at the
    // same path.
    std::string xml = subtreeXml(element);
    // The callback runs while the element is still in the document, so it can still look at the
    // subtree.
    if (m_aboutToRemove)
        m_aboutToRemove(element);
    // The item is found from the element, so it must be deleted before the element leaves its
    // parent.
    delete GetTreeNodeFromXMLNode(m_tree, element);
    element.parent().remove_child(element);
    return xml;
}

void TreeDocumentEditor::setAttribute(const std::vector<int>& path, const std::string& name,
                                      const std::optional<std::string>& value)
{
    const pugi::xml_node element = elementAt(path);
    if (!element)
        return;
    if (value)
        setAttr(element, name.c_str(), std::string_view(*value));
    else
        removeAttr(element, name.c_str());
    // Only the caption shows in the tree item; removing the attribute shows empty text.
    if (name == "Caption") {
        if (QTreeWidgetItem* item = GetTreeNodeFromXMLNode(m_tree, element))
            item->setText(0, toQString(value.value_or(std::string())));
    }
}

void TreeDocumentEditor::apply(const EditStep& step)
{
    switch (step.kind) {
    case EditStep::Kind::Insert:
        insert(step.path, step.xml);
        break;
    case EditStep::Kind::Remove:
        remove(step.path);
        break;
    case EditStep::Kind::SetAttribute:
        setAttribute(step.path, step.name, step.after);
        break;
    }
}

void TreeDocumentEditor::revert(const EditStep& step)
{
    switch (step.kind) {
    case EditStep::Kind::Insert:
        remove(step.path);
        break;
    case EditStep::Kind::Remove:
        insert(step.path, step.xml);
        break;
    case EditStep::Kind::SetAttribute:
        setAttribute(step.path, step.name, step.before);
        break;
    }
}

pugi::xml_node EditRecorder::insert(pugi::xml_node parent, int index, const std::string& xml)
{
    std::vector<int> path = pathFromRoot(parent);
    // The index is clamped to the child count, so the recorded path is where the element really
    // lands: index 9 under 3 children records 3.
    path.push_back(std::min(index, childCount(parent)));
    const pugi::xml_node element = m_editor.insert(path, xml);
    if (element)
        m_steps.push_back({EditStep::Kind::Insert, path, xml, {}, {}, {}});
    return element;
}

void EditRecorder::remove(pugi::xml_node element)
{
    const std::vector<int> path = pathFromRoot(element);
    std::string xml = m_editor.remove(path);
    // An empty string means nothing was removed, so no step is recorded.
    if (!xml.empty())
        m_steps.push_back({EditStep::Kind::Remove, path, std::move(xml), {}, {}, {}});
}

void EditRecorder::setAttribute(pugi::xml_node element, const char* name, const std::string& value)
{
    std::optional<std::string> before;
    if (auto text = attrText(element, name))
        before = std::string(*text);
    // Writing the value the attribute already has records no step.
    if (before == value)
        return;
    const std::vector<int> path = pathFromRoot(element);
    m_editor.setAttribute(path, name, value);
    // When the attribute was absent, `before` stays empty, so reverting removes the attribute
    // again.
    m_steps.push_back({EditStep::Kind::SetAttribute, path, {}, name, before, value});
}

} // namespace ostrel
