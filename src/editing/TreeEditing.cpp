/*
 * Each command resolves its nodes from the session and refuses what may not be done: no selection,
 * the root, a fixed part, a paste into the cut node itself, or nesting too deep. It asks the user
 * where a question is due, and only then pushes one EditCommand whose action makes the change
 * through an EditRecorder. New content travels as XML text prepared in scratch documents, so the
 * depth check and the opening of new statements happen before anything touches the project. A cut
 * is held by the session until the first paste completes it, removing the source in the same
 * command.
 */
#include "editing/TreeEditing.h"

#include "editing/EditPrompts.h"
#include "editing/ProjectSession.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/Placement.h"
#include "model/ProjectDocument.h"
#include "model/SubtreeXml.h"
#include "model/XmlAttributes.h"

namespace ostrel {

namespace {

// Shown whenever a command needs a current node and the session has none.
const QString kSelectFirst = QStringLiteral("Please selected a node at first!");
const QChar kCR = QLatin1Char('\r');

// The fixed parts of a statement: an IF's branches, loop and TRY bodies, the EXCEPT and FINALLY
// parts, a SWITCH's default part. They stay with their statement.
bool isFixedPart(int mode)
{
    return IsModeInList(mode, StructuralModes) || mode == ModeCircleSet || mode == ModeCaseDefault;
}

// Where an insertion lands: the element that receives it and the child index it takes there.
struct Destination
{
    pugi::xml_node parent;
    int index = 0;
};

// Where a node placed relative to `target` goes. A CASE item on a SWITCH goes before its default
// part, as a new CASE item does.
std::optional<Destination> destinationFor(int moved, pugi::xml_node target, const Placement& placement)
{
    // Example: a SWITCH with two CASE items and its default part has three children, so the index
    // is 2, just before the default part; an empty SWITCH gives 0 rather than -1.
    if (moved == ModeCaseItem && modeOf(target) == ModeSwitch)
        return Destination{target, std::max(0, childCount(target) - 1)};
    switch (placement.place) {
    case Place::Inside:
        return Destination{target, childCount(target)};
    case Place::Before:
        // Before and After take the target's own index in its parent, After one more; for Root
        // that parent is the document node, which every caller rejects.
        return Destination{target.parent(), GetChildIndex(target)};
    case Place::After:
        return Destination{target.parent(), GetChildIndex(target) + 1};
    case Place::None:
        break;
    }
    // Place::None gives no destination, and the caller then drops the command without a message.
    return std::nullopt;
}

// A new or pasted statement comes in open, with its parts in view, so that the user can add into
// them at once; the text carries the state, so undo and redo bring it back the same.
std::string openedXml(const std::string& xml, bool wholeSubtree)
{
    // Parsing into a scratch document leaves the caller's text as it was when there is nothing to
    // open: text that does not parse, or an element without children, comes back unchanged.
    pugi::xml_document scratch;
    const pugi::xml_node top = parseSubtreeXml(xml, scratch);
    if (!top || !top.first_child())
        return xml;
    // With `wholeSubtree` false the step yields the null node, so only the top is visited;
    // insertions open the whole new statement, pastes only the pasted node.
    for (pugi::xml_node n = top; n; n = wholeSubtree ? nextInSubtree(n, top) : pugi::xml_node()) {
        if (n.first_child())
            setAttrBool(n, "Expanded", true);
    }
    return subtreeXml(top);
}

QString captionOf(pugi::xml_node element)
{
    return attrQString(element, "Caption");
}

// The nesting level of an element: 0 for `Root`, 1 for its children, and so on.
int levelOf(pugi::xml_node element)
{
    int level = 0;
    // Counts the ancestors that are elements; the walk ends at the document node above Root.
    for (pugi::xml_node n = element.parent(); n && n.type() == pugi::node_element; n = n.parent())
        ++level;
    return level;
}

// How many levels a subtree reaches below its top.
int levelsBelow(pugi::xml_node top)
{
    // A depth-first walk without recursion: `level` follows the current node's depth below `top`,
    // and `deepest` keeps the most it reached. Example: a top with one child that has one child
    // goes down to 1, then 2, climbs back to the top and returns 2; a top without children returns
    // 0.
    int level = 0, deepest = 0;
    for (pugi::xml_node n = top;;) {
        if (n.first_child()) {
            n = n.first_child();
            deepest = std::max(deepest, ++level);
            continue;
        }
        // Climbs until a node with a next sibling turns up or the top is reached, so the top's own
        // siblings are never visited.
        while (n != top && !n.next_sibling()) {
            n = n.parent();
            --level;
        }
        if (n == top)
            return deepest;
        n = n.next_sibling();
    }
}

// Whether a subtree may go in under `parent` and the project still be one a file may hold.
bool fitsUnder(pugi::xml_node parent, pugi::xml_node top)
{
    // The parent's level, one for the subtree's top, and the subtree's depth below it: two levels
    // under a parent at level 3 reach 3 + 1 + 2 = 6, which must not exceed MaxNestingDepth.
    return levelOf(parent) + 1 + levelsBelow(top) <= MaxNestingDepth;
}

QString tooDeepMessage()
{
    return QStringLiteral("The statement cannot go there: the project would nest more than %1 levels deep, "
                          "more than a project file may hold.")
        .arg(MaxNestingDepth);
}

} // namespace

bool TreeEditing::refuseTooDeep(pugi::xml_node parent, const std::string& xml)
{
    pugi::xml_document scratch;
    const pugi::xml_node top = parseSubtreeXml(xml, scratch);
    // Text that does not parse is let through here; only a subtree that would nest too deep is
    // refused.
    if (!top || fitsUnder(parent, top))
        return false;
    m_prompts.information(tooDeepMessage());
    return true;
}

void TreeEditing::push(const QString& text, EditCommand::Action action)
{
    // A read-only session drops the command silently: nothing changes and nothing is pushed.
    if (m_session.isReadOnly())
        return;
    m_session.undoStack().push(new EditCommand(m_session, text, std::move(action)));
}

void TreeEditing::insert(NewStatement kind, const std::vector<int>& selectedPath)
{
    // A path that no longer names an element ends the command without a message.
    const pugi::xml_node selected = m_session.elementAt(selectedPath);
    if (!selected)
        return;
    // A container receives the new statement at its end; any other node has it appended to its
    // parent.
    const pugi::xml_node target =
        IsModeInList(modeOf(selected), ContainerModes) ? selected : selected.parent();
    // Rules out a parent that is not an element, such as the document node above Root.
    if (!target || target.type() != pugi::node_element)
        return;
    const std::string xml = openedXml(newStatementXml(kind), true);
    if (refuseTooDeep(target, xml))
        return;
    // The target handle and the prepared text are captured; the child count is read when the
    // action runs.
    push(QStringLiteral("Insert"), [this, target, xml](EditRecorder& r) {
        m_session.setCurrentNode(r.insert(target, childCount(target), xml));
    });
}

void TreeEditing::newCase(const std::vector<int>& selectedPath)
{
    const pugi::xml_node selected = m_session.elementAt(selectedPath);
    if (!selected)
        return;
    // Only a SWITCH, a CASE item or a default part leads to a SWITCH; any other selection leaves
    // `target` null and nothing happens.
    const int mode = modeOf(selected);
    pugi::xml_node target;
    if (mode == ModeSwitch)
        target = selected;
    else if (mode == ModeCaseItem || mode == ModeCaseDefault)
        target = selected.parent();
    if (!target)
        return;
    const std::string xml = openedXml(newStatementXml(NewStatement::Case), true);
    if (refuseTooDeep(target, xml))
        return;
    push(QStringLiteral("New CASE"), [this, target, xml](EditRecorder& r) {
        // Counted inside the action, so the new CASE goes before whatever stands last, the default
        // part, at the time the change is made.
        const int index = std::max(0, childCount(target) - 1);
        m_session.setCurrentNode(r.insert(target, index, xml));
    });
}

void TreeEditing::copy()
{
    const pugi::xml_node current = m_session.currentNode();
    if (!current) {
        m_prompts.information(kSelectFirst);
        return;
    }
    m_session.fillClipboard(current, "Copy");
    // A copy cancels any pending cut, so a later paste no longer removes the node cut earlier.
    m_session.forgetCut();
}

void TreeEditing::cut()
{
    const pugi::xml_node current = m_session.currentNode();
    if (!current) {
        m_prompts.information(kSelectFirst);
        return;
    }
    if (current == m_session.root()) {
        m_prompts.information(QStringLiteral("Connot cut the root node!"));
        return;
    }
    // Cutting a fixed part would leave its statement incomplete once the paste removes it: the
    // part is copied instead.
    if (isFixedPart(modeOf(current))) {
        copy();
        return;
    }
    // The cut node stays where it is; the session only remembers it, and the first paste removes
    // it.
    m_session.fillClipboard(current, "Cut");
    m_session.setCutSource(current);
}

void TreeEditing::paste(bool ctrl, bool shift)
{
    const pugi::xml_node clip = m_session.clipboard().document_element();
    const pugi::xml_node current = m_session.currentNode();
    // Nothing happens, and nothing is said, when the clipboard holds no element or nothing is
    // selected.
    if (!clip || !current)
        return;
    if (const pugi::xml_node cutSource = m_session.cutSource()) {
        // Walks from the current node up to, but not including, Root: a paste onto the cut node or
        // anything below it would remove its own destination with the source.
        for (pugi::xml_node n = current; n && n != m_session.root(); n = n.parent()) {
            if (n == cutSource) {
                m_prompts.information(QStringLiteral("Cannot paste from source node to dest node!"));
                return;
            }
        }
    }
    const int copiedKind = m_session.copiedKind();
    // GetPlacement decides, from the copied kind, the destination's mode and the held keys,
    // whether the node goes before, after or inside, and whether it must be converted.
    const Placement placement = GetPlacement(copiedKind, modeOf(current), ctrl, shift);
    const std::optional<Destination> to = destinationFor(copiedKind, current, placement);
    if (!to || !to->parent || to->parent.type() != pugi::node_element)
        return;

    // Works on a scratch copy, so the conversion below leaves the clipboard as it was for later
    // pastes.
    pugi::xml_document scratch;
    pugi::xml_node temp = scratch.append_child("Temp");
    CopyNodeContent(clip, temp);
    // A conversion turns the pasted element into a SET captioned "Set"; a CASE item pasted on a
    // SWITCH keeps its kind, since destinationFor already puts it among the CASE items.
    if (placement.convert && !(copiedKind == ModeCaseItem && modeOf(current) == ModeSwitch)) {
        setAttrInt(temp, "Mode", ModeSet);
        setAttr(temp, "Caption", std::string_view("Set"));
    }
    // Measured on the final element, after any conversion.
    if (!fitsUnder(to->parent, temp)) {
        m_prompts.information(tooDeepMessage());
        return;
    }
    // Only the pasted top is opened; the nodes below keep the state they had on the clipboard.
    const std::string xml = openedXml(subtreeXml(temp), false);
    const Destination d = *to;
    push(QStringLiteral("Paste"), [this, d, xml](EditRecorder& r) {
        const pugi::xml_node pasted = r.insert(d.parent, d.index, xml);
        // A pending cut is completed by its first paste.
        if (pugi::xml_node source = m_session.cutSource()) {
            // The session stops holding the source before the source leaves the document.
            m_session.forgetCut();
            r.remove(source);
        }
        m_session.setCurrentNode(pasted);
    });
}

void TreeEditing::pasteStatements(pugi::xml_node statements, const QString& caption)
{
    const pugi::xml_node current = m_session.currentNode();
    if (!current) {
        m_prompts.information(kSelectFirst);
        return;
    }
    // Placed as a pasted SET would be with no keys held.
    const Placement placement = GetPlacement(ModeSet, modeOf(current), false, false);
    const std::optional<Destination> to = destinationFor(ModeSet, current, placement);
    if (!to || !to->parent || to->parent.type() != pugi::node_element)
        return;
    pugi::xml_document scratch;
    // One new SET receives copies of every child, so the statements arrive as one node and one
    // undo step; unlike the other insertions, this text is not run through openedXml.
    pugi::xml_node set = parseSubtreeXml(newStatementXml(NewStatement::Set), scratch);
    setAttr(set, "Caption", caption);
    for (pugi::xml_node c = statements.first_child(); c; c = c.next_sibling())
        set.append_copy(c);
    if (!fitsUnder(to->parent, set)) {
        m_prompts.information(tooDeepMessage());
        return;
    }
    const std::string xml = subtreeXml(set);
    const Destination d = *to;
    push(QStringLiteral("Paste code"),
         [this, d, xml](EditRecorder& r) { m_session.setCurrentNode(r.insert(d.parent, d.index, xml)); });
}

void TreeEditing::deleteCurrent()
{
    const pugi::xml_node current = m_session.currentNode();
    if (!current) {
        m_prompts.information(kSelectFirst);
        return;
    }
    if (current == m_session.root()) {
        m_prompts.information(QStringLiteral("Cannot delete the root node!"));
        return;
    }
    // Loop and TRY bodies and the default part are fixed parts too: the code and the chart
    // address them as such.
    if (isFixedPart(modeOf(current))) {
        m_prompts.information(QStringLiteral("Cannot delete the neccessary node!"));
        return;
    }
    // The question is framed by carriage returns, which the prompt shows as line breaks.
    const QString question = kCR + QStringLiteral("Are you really want to delete the node named ") +
                             QLatin1Char('"') + captionOf(current) + QLatin1Char('"') + QStringLiteral(" ?") +
                             kCR;
    if (!m_prompts.askYesNo(question))
        return;
    push(QStringLiteral("Delete"), [this, current](EditRecorder& r) {
        r.remove(current);
        // The chart root becomes current, since the removed node no longer can be.
        m_session.setCurrentNode(m_session.chartRoot());
    });
}

bool TreeEditing::canMoveUp() const
{
    const pugi::xml_node node = m_session.currentNode();
    // Root and fixed parts never move, and a first child has nowhere to go up to.
    return node && node != m_session.root() && !isFixedPart(modeOf(node)) &&
           node.parent().first_child() != node;
}

bool TreeEditing::canMoveDown() const
{
    const pugi::xml_node node = m_session.currentNode();
    if (!node || node == m_session.root() || isFixedPart(modeOf(node)))
        return false;
    const pugi::xml_node parent = node.parent();
    // A CASE item may neither be last nor become last, where the default part stands: with CASE,
    // CASE, default, the second CASE has the last child as its next sibling and cannot move down.
    if (modeOf(node) == ModeCaseItem)
        return parent.last_child() != node && node.next_sibling() != parent.last_child();
    return parent.last_child() != node;
}

void TreeEditing::moveUp()
{
    const pugi::xml_node node = m_session.currentNode();
    if (!canMoveUp())
        return;
    push(QStringLiteral("Move up"), [this, node](EditRecorder& r) {
        // Example: a node at index 2 goes to index 1.
        m_session.setCurrentNode(r.move(node, node.parent(), GetChildIndex(node) - 1));
    });
}

void TreeEditing::moveDown()
{
    const pugi::xml_node node = m_session.currentNode();
    if (!canMoveDown())
        return;
    push(QStringLiteral("Move down"), [this, node](EditRecorder& r) {
        // Example: a node at index 1 passes index 3, the slot after its next sibling as counted
        // while it still stands at 1.
        m_session.setCurrentNode(r.move(node, node.parent(), GetChildIndex(node) + 2));
    });
}

bool TreeEditing::dropAllowed(const std::vector<int>& dragged, const std::vector<int>& target) const
{
    const pugi::xml_node d = m_session.elementAt(dragged);
    const pugi::xml_node t = m_session.elementAt(target);
    // canDrop decides which kinds may land where; a read-only session refuses every drop.
    return !m_session.isReadOnly() && d && t && canDrop(d, t);
}

bool TreeEditing::drop(const std::vector<int>& draggedPath, const std::vector<int>& targetPath, bool ctrl,
                       bool shift)
{
    // The drop runs the same test as the drag before it does anything.
    if (!dropAllowed(draggedPath, targetPath))
        return false;
    const pugi::xml_node dragged = m_session.elementAt(draggedPath);
    const pugi::xml_node target = m_session.elementAt(targetPath);
    const int moved = modeOf(dragged);
    // A CASE item dropped on its own SWITCH already stands among its CASE items: nothing to ask,
    // nothing to move.
    if (moved == ModeCaseItem && modeOf(target) == ModeSwitch && dragged.parent() == target)
        return false;
    const Placement placement = GetPlacement(moved, modeOf(target), ctrl, shift);
    const std::optional<Destination> to = destinationFor(moved, target, placement);
    if (!to || !to->parent || to->parent.type() != pugi::node_element)
        return false;
    // A move deeper down is refused as a paste there would be, before the question.
    if (levelOf(to->parent) > levelOf(dragged.parent()) && !fitsUnder(to->parent, dragged)) {
        m_prompts.information(tooDeepMessage());
        return false;
    }
    const QString a = captionOf(dragged), b = captionOf(target);
    const QString cr2 = QString(kCR) + kCR;
    QString question;
    // The After question puts the moved caption in quotes, while Before and Inside use brackets
    // for both captions.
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
    if (!m_prompts.askYesNo(question))
        return false;
    const Destination d = *to;
    push(QStringLiteral("Move"), [this, dragged, d](EditRecorder& r) {
        m_session.setCurrentNode(r.move(dragged, d.parent, d.index));
    });
    // True as soon as the move is pushed as a command.
    return true;
}

} // namespace ostrel
