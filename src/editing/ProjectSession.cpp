/*
 * Holds the document being edited with the current node, the chart root, a private clipboard and a
 * pending cut, and reports every change of them through the changed signal as a ChangeEvent.
 * Structural edits go through the path-based insert, remove and move, which bracket each change
 * with a before and an after event. apply and revert map an EditStep onto these edits and
 * setAttribute, which is how the undo commands replay and take back their work. Removals and moves
 * first drop session state held inside the affected subtree. Replacing the document resets the
 * undo stack, whose clean state drives the modified flag.
 */
#include "editing/ProjectSession.h"

#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/ProjectFunctions.h"
#include "model/RepairNode.h"
#include "model/SubtreeXml.h"
#include "model/XmlAttributes.h"

#include <QFileInfo>

namespace ostrel {

namespace {

std::vector<int> parentPathOf(const std::vector<int>& path)
{
    // Drops the last index; every caller here checks that the path is not empty first.
    return std::vector<int>(path.begin(), path.end() - 1);
}

// Expanding a subtree opens every element in it that has children; a leaf counts as collapsed.
void writeSubtreeExpanded(pugi::xml_node top, bool expanded)
{
    // The loop ends when nextInSubtree gives a null node past the end of top's subtree.
    for (pugi::xml_node n = top; n; n = nextInSubtree(n, top)) {
        const bool value = expanded && n.first_child();
        // An attribute already holding the wanted text is not rewritten. Example: expanding a node
        // with one leaf child sets the node True and the leaf False.
        if (attrTextOrEmpty(n, "Expanded") != (value ? std::string_view("True") : std::string_view("False")))
            setAttrBool(n, "Expanded", value);
    }
}

} // namespace

ProjectSession::ProjectSession(QObject* parent)
    : QObject(parent), m_document(std::make_unique<ProjectDocument>())
{
    // The clipboard document starts with an XML declaration; fillClipboard replaces only the
    // document element, so the declaration stays.
    pugi::xml_node decl = m_clipboard.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    m_document->CreateStartupDocument();
    m_current = m_chartRoot = root();
    // The modified flag follows the undo stack: undoing back to the saved state clears it.
    connect(&m_undoStack, &QUndoStack::cleanChanged, this, [this](bool clean) {
        m_document->setModified(!clean);
        emit modifiedChanged(!clean);
    });
}

ProjectSession::~ProjectSession()
{
    // The commands refer to the session: they go before it does.
    m_undoStack.clear();
}

EditSelection ProjectSession::selection() const
{
    EditSelection s;
    // No current node leaves current empty, while chartRoot falls back to the root's path when
    // m_chartRoot is null.
    if (m_current)
        s.current = pathFromRoot(m_current);
    s.chartRoot = pathFromRoot(m_chartRoot ? m_chartRoot : root());
    return s;
}

void ProjectSession::setCurrentNode(pugi::xml_node node)
{
    if (node == m_current)
        return;
    const pugi::xml_node previous = m_current;
    m_current = node;
    emitSwap(ChangeEvent::Type::CurrentChanged, node, previous);
    // CurrentChanged goes out first; in one-function mode a ChartRootChanged may follow.
    showFunctionOfCurrent();
}

void ProjectSession::setShowsOneFunction(bool on)
{
    if (on == m_oneFunction)
        return;
    m_oneFunction = on;
    // Turning the mode on shows the function holding the current node; turning it off shows the
    // whole tree from the root.
    if (on)
        showFunctionOfCurrent();
    else
        setChartRoot(root());
}

void ProjectSession::showFunctionOfCurrent()
{
    if (!m_oneFunction || !m_current)
        return;
    const pugi::xml_node function = functionHolding(m_current);
    setChartRoot(function ? function : root());
}

void ProjectSession::setChartRoot(pugi::xml_node node)
{
    // A null node stands for the root, so this setter never leaves the chart root empty.
    if (!node)
        node = root();
    if (node == m_chartRoot)
        return;
    const pugi::xml_node previous = m_chartRoot;
    m_chartRoot = node;
    emitSwap(ChangeEvent::Type::ChartRootChanged, node, previous);
}

void ProjectSession::setCutSource(pugi::xml_node node)
{
    if (node == m_cutSource)
        return;
    const pugi::xml_node previous = m_cutSource;
    m_cutSource = node;
    emitSwap(ChangeEvent::Type::CutChanged, node, previous);
}

void ProjectSession::restoreSelection(const EditSelection& selection)
{
    // The chart root is restored before the current node, since setting the current node may move
    // the chart root to its function in one-function mode. A path that no longer leads to a node
    // gives the root as chart root and no current node.
    setChartRoot(nodeAtPath(root(), selection.chartRoot));
    setCurrentNode(selection.current ? nodeAtPath(root(), *selection.current) : pugi::xml_node());
    emitChange(ChangeEvent::Type::SelectionRestored, m_current, {}, 0);
}

void ProjectSession::fillClipboard(pugi::xml_node node, const char* tag)
{
    // Only one node is kept: the previous copy is removed first.
    if (pugi::xml_node old = m_clipboard.document_element())
        m_clipboard.remove_child(old);
    CopyNodeContent(node, m_clipboard.append_child(tag));
    m_copiedKind = modeOf(node);
    emitChange(ChangeEvent::Type::ClipboardChanged, pugi::xml_node(), {}, 0);
}

void ProjectSession::replaceDocument(std::unique_ptr<ProjectDocument> document)
{
    // AboutToReset goes out while the old document still exists, and Reset after the swap with the
    // new root, so models can bracket the whole replacement.
    emitChange(ChangeEvent::Type::AboutToReset, {}, {}, 0);
    m_document = std::move(document);
    m_current = m_chartRoot = root();
    // A pending cut pointed into the old document; it is dropped here without a CutChanged event.
    m_cutSource = pugi::xml_node();
    // The edits belonged to the document that is gone. An empty stack is left as it is by
    // clear(), also when it is not clean (after an unsaved import): it is made clean here, so
    // that the new document starts from its saved state.
    m_undoStack.clear();
    m_undoStack.setClean();
    m_document->setModified(false);
    emitChange(ChangeEvent::Type::Reset, root(), {}, 0);
    emit modifiedChanged(false);
}

void ProjectSession::startup()
{
    // startup and newDocument differ only in how the fresh document is filled; both hand it to
    // replaceDocument.
    auto document = std::make_unique<ProjectDocument>();
    document->CreateStartupDocument();
    replaceDocument(std::move(document));
}

void ProjectSession::newDocument()
{
    auto document = std::make_unique<ProjectDocument>();
    document->createNewDocument();
    replaceDocument(std::move(document));
}

Result ProjectSession::open(const QString& path)
{
    // The document is replaced only by a usable project; otherwise nothing here changes.
    auto document = std::make_unique<ProjectDocument>();
    // A failed load returns its Result and leaves the document, selection and undo stack as they
    // were.
    if (Result r = document->load(path); !r)
        return r;
    document->setFileName(QFileInfo(path).absoluteFilePath());
    // The loaded tree is repaired, and every node with children is expanded, before the session
    // shows it.
    RepairNode(document->root());
    writeSubtreeExpanded(document->root(), true);
    replaceDocument(std::move(document));
    return Result::success();
}

void ProjectSession::openUnsaved(std::unique_ptr<ProjectDocument> document)
{
    document->setFileName(QString());
    RepairNode(document->root());
    writeSubtreeExpanded(document->root(), true);
    // replaceDocument leaves the stack clean; resetClean then makes it unclean, and the
    // cleanChanged handler marks the document modified.
    replaceDocument(std::move(document));
    // No saved state to come back to: the document counts as modified until it is saved.
    m_undoStack.resetClean();
}

pugi::xml_node ProjectSession::elementAt(const std::vector<int>& path) const
{
    return nodeAtPath(root(), path);
}

void ProjectSession::emitChange(ChangeEvent::Type type, pugi::xml_node element, std::vector<int> parentPath,
                                int row)
{
    // Only type, element, parent path and row are filled; the other fields keep their defaults.
    ChangeEvent event;
    event.type = type;
    event.element = element;
    event.parentPath = std::move(parentPath);
    event.row = row;
    emit changed(event);
}

void ProjectSession::emitSwap(ChangeEvent::Type type, pugi::xml_node element, pugi::xml_node previous)
{
    ChangeEvent event;
    event.type = type;
    event.element = element;
    event.previous = previous;
    emit changed(event);
}

// Runs before a node is taken out. A pending cut, current node or chart root inside the removed
// subtree would otherwise keep a handle into nodes about to be freed. The chart root is reset on
// its own, because clearing the current node does not move it.
void ProjectSession::letGo(pugi::xml_node removed)
{
    if (m_cutSource && isInSubtree(m_cutSource, removed))
        forgetCut();
    if (m_current && isInSubtree(m_current, removed))
        setCurrentNode(pugi::xml_node());
    if (m_chartRoot && isInSubtree(m_chartRoot, removed))
        setChartRoot(root());
}

pugi::xml_node ProjectSession::insert(const std::vector<int>& path, const std::string& xml)
{
    // An empty path would address the root's own place; nothing is inserted there.
    if (path.empty())
        return pugi::xml_node();
    const std::vector<int> parentPath = parentPathOf(path);
    const pugi::xml_node parent = elementAt(parentPath);
    pugi::xml_document scratch;
    // The XML is parsed into a scratch document and copied into the tree, so the new element does
    // not depend on scratch after this call.
    const pugi::xml_node source = parseSubtreeXml(xml, scratch);
    if (!parent || !source)
        return pugi::xml_node();
    // Rows past the end append: with 3 children, row 7 becomes 3, and both events report 3.
    const int row = std::min(path.back(), childCount(parent));
    emitChange(ChangeEvent::Type::AboutToInsert, pugi::xml_node(), parentPath, row);
    const pugi::xml_node element = insertSubtreeCopy(parent, row, source);
    emitChange(ChangeEvent::Type::Inserted, element, parentPath, row);
    return element;
}

std::string ProjectSession::remove(const std::vector<int>& path)
{
    const pugi::xml_node element = elementAt(path);
    // The root (empty path) and a path leading nowhere remove nothing and return an empty string,
    // which EditRecorder takes as failure.
    if (!element || path.empty())
        return std::string();
    // The subtree's XML is taken before anything changes, so revert can insert it again at the
    // same path.
    std::string xml = subtreeXml(element);
    // Selection state is dropped before AboutToRemove, so its events arrive while the element
    // still stands.
    letGo(element);
    const std::vector<int> parentPath = parentPathOf(path);
    emitChange(ChangeEvent::Type::AboutToRemove, element, parentPath, path.back());
    element.parent().remove_child(element);
    emitChange(ChangeEvent::Type::Removed, pugi::xml_node(), parentPath, path.back());
    return xml;
}

pugi::xml_node ProjectSession::move(const std::vector<int>& path, const std::vector<int>& toParent, int toRow)
{
    const pugi::xml_node element = elementAt(path);
    pugi::xml_node parent = elementAt(toParent);
    // Moving the element into itself or under one of its own descendants is refused with a null
    // result.
    if (!element || !parent || path.empty() || isInSubtree(parent, element))
        return pugi::xml_node();
    // A move takes the node out of its place as a removal does: a pending cut inside it is
    // forgotten, also when the node comes back to the place it had.
    if (m_cutSource && isInSubtree(m_cutSource, element))
        forgetCut();
    // A row past the last child gives no node, and the element is appended. Example: with A B C,
    // moving B to row 1 (before B) or row 2 (before C) changes nothing and emits no events, yet
    // returns B as success.
    const pugi::xml_node before = childAt(parent, toRow);
    // Before itself or before its own next sibling: it stays where it is.
    if (before == element || (before && before.previous_sibling() == element))
        return element;
    // AboutToMove and Moved carry the same coordinates, all counted before the move, as Qt's
    // row-move bracketing expects.
    ChangeEvent event;
    event.type = ChangeEvent::Type::AboutToMove;
    event.element = element;
    event.parentPath = parentPathOf(path);
    event.row = path.back();
    event.toParentPath = toParent;
    event.toRow = std::min(toRow, childCount(parent));
    emit changed(event);
    // pugixml moves the node itself rather than copying it, so the returned handle and any held as
    // current node or chart root still refer to it.
    if (before)
        parent.insert_move_before(element, before);
    else
        parent.append_move(element);
    event.type = ChangeEvent::Type::Moved;
    emit changed(event);
    return element;
}

void ProjectSession::setAttribute(const std::vector<int>& path, const std::string& name,
                                  const std::optional<std::string>& value)
{
    const pugi::xml_node element = elementAt(path);
    if (!element)
        return;
    // A value writes the attribute; no value removes it, which is how revert takes back an
    // attribute that was absent.
    if (value)
        setAttr(element, name.c_str(), std::string_view(*value));
    else
        removeAttr(element, name.c_str());
    ChangeEvent event;
    event.type = ChangeEvent::Type::AttributeChanged;
    event.element = element;
    event.attribute = name;
    // AttributeChanged is sent even when the attribute already held the value.
    emit changed(event);
}

void ProjectSession::apply(const EditStep& step)
{
    // Replays a step forward as recorded; each call keeps the checks of the direct edit, so a path
    // that leads nowhere does nothing.
    switch (step.kind) {
    case EditStep::Kind::Insert:
        insert(step.path, step.xml);
        break;
    case EditStep::Kind::Remove:
        remove(step.path);
        break;
    case EditStep::Kind::Move:
        move(step.path, step.toParent, step.toRow);
        break;
    case EditStep::Kind::SetAttribute:
        setAttribute(step.path, step.name, step.after);
        break;
    }
}

void ProjectSession::revert(const EditStep& step)
{
    // Each step is taken back by its opposite edit: an insert removed at its path, a removal
    // inserted again from its xml, a move moved back by movedPath, backParent and backRow, an
    // attribute set to its before value.
    switch (step.kind) {
    case EditStep::Kind::Insert:
        remove(step.path);
        break;
    case EditStep::Kind::Remove:
        insert(step.path, step.xml);
        break;
    case EditStep::Kind::Move:
        move(step.movedPath, step.backParent, step.backRow);
        break;
    case EditStep::Kind::SetAttribute:
        setAttribute(step.path, step.name, step.before);
        break;
    }
}

void ProjectSession::setExpanded(pugi::xml_node element, bool expanded)
{
    // Expanded state is layout: it is written directly, with no EditStep, and nothing is emitted
    // when it already holds.
    if (!element || isExpanded(element) == expanded)
        return;
    setAttrBool(element, "Expanded", expanded);
    ChangeEvent event;
    event.type = ChangeEvent::Type::ExpandedChanged;
    event.element = element;
    event.attribute = "Expanded";
    emit changed(event);
}

void ProjectSession::setSubtreeExpanded(pugi::xml_node element, bool expanded)
{
    if (!element)
        return;
    // The attributes are written first and announced once, for the top: a view follows the whole
    // subtree in one pass.
    writeSubtreeExpanded(element, expanded);
    ChangeEvent event;
    event.type = ChangeEvent::Type::ExpandedChanged;
    event.element = element;
    event.attribute = "Expanded";
    // wholeSubtree tells views to reread every descendant; the event goes out even when no
    // attribute changed.
    event.wholeSubtree = true;
    emit changed(event);
}

void ProjectSession::announceTyped(pugi::xml_node element, const std::string& name)
{
    ChangeEvent event;
    // Only an announcement: the step has already written the attribute, and no AttributeChanged is
    // sent for it here.
    event.type = ChangeEvent::Type::AttributeTyped;
    event.element = element;
    event.attribute = name;
    emit changed(event);
}

} // namespace ostrel
