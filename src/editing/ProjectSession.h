#pragma once

#include "editing/ChangeEvent.h"
#include "editing/EditStep.h"
#include "model/ProjectDocument.h"
#include "model/Result.h"

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Which node is current and which is the chart root, by path, so that undo and redo can put them
// back as they were around an edit.
struct EditSelection
{
    std::optional<std::vector<int>> current;
    std::vector<int> chartRoot;
};

// The one owner of an open project: the document, its undo stack, the current node, the chart
// root, the private clipboard and the pending cut. Every change of the document goes through it
// and is announced by `changed`; whatever it holds that a removal takes away (the current node,
// the chart root, the pending cut) it lets go of itself.
class ProjectSession : public QObject
{
    Q_OBJECT
public:
    explicit ProjectSession(QObject* parent = nullptr);
    ~ProjectSession() override;

    ProjectDocument& document() { return *m_document; }
    const ProjectDocument& document() const { return *m_document; }
    pugi::xml_node root() const { return m_document->root(); }
    QUndoStack& undoStack() { return m_undoStack; }
    // Follows the undo stack: undoing back to the saved state clears it.
    bool isModified() const { return m_document->isModified(); }

    // The current node, the chart root, the clipboard and the pending cut: each change of them is
    // announced by `changed` (CurrentChanged, ChartRootChanged, ClipboardChanged, CutChanged).
    pugi::xml_node currentNode() const { return m_current; }
    void setCurrentNode(pugi::xml_node node);
    pugi::xml_node chartRoot() const { return m_chartRoot; }
    // An empty node stands for `Root`.
    void setChartRoot(pugi::xml_node node);
    // One function at a time: while on, the chart root follows the current node to the FUNCTION
    // that holds it (`Root` for a node outside every function; no current node leaves it). Turning
    // it on shows the current node's function at once; turning it off shows `Root`.
    bool showsOneFunction() const { return m_oneFunction; }
    void setShowsOneFunction(bool on);
    EditSelection selection() const;
    // Makes the selection's nodes current and chart root again and announces SelectionRestored.
    void restoreSelection(const EditSelection& selection);

    // The private clipboard: one element named Copy or Cut holding a copied node.
    const pugi::xml_document& clipboard() const { return m_clipboard; }
    bool clipboardHoldsNode() const { return bool(m_clipboard.document_element()); }
    // The kind of the node last copied or cut.
    int copiedKind() const { return m_copiedKind; }
    void fillClipboard(pugi::xml_node node, const char* tag);
    // The node a cut takes away when its copy is first pasted; none when no cut is pending.
    pugi::xml_node cutSource() const { return m_cutSource; }
    void setCutSource(pugi::xml_node node);
    void forgetCut() { setCutSource(pugi::xml_node()); }

    // An edit command is running: the current node and the chart root may change several times
    // on its way, and SelectionRestored ends it. Whoever redraws on every change waits for that.
    bool isEditing() const { return m_editing > 0; }
    class EditScope
    {
    public:
        explicit EditScope(ProjectSession& session) : m_session(session) { ++m_session.m_editing; }
        ~EditScope() { --m_session.m_editing; }
        EditScope(const EditScope&) = delete;
        EditScope& operator=(const EditScope&) = delete;

    private:
        ProjectSession& m_session;
    };

    // The document is replaced: by the startup document, a new one, or a project read from a
    // file. Current node and chart root become `Root`, the edits and the pending cut are
    // forgotten. A file that cannot be used leaves everything as it was; the result says why. A
    // project opens with its whole tree expanded.
    void startup();
    void newDocument();
    Result open(const QString& path);
    // A project made from source code: shown like an opened one, but with no file yet and
    // modified, so that closing it asks before the work is lost.
    void openUnsaved(std::unique_ptr<ProjectDocument> document);

    pugi::xml_node elementAt(const std::vector<int>& path) const;

    // The changes the editing commands make (nothing else changes the document's structure).
    // Inserts the element `xml` holds at `path` (its parent's path and its index).
    pugi::xml_node insert(const std::vector<int>& path, const std::string& xml);
    // Removes the element at `path`; returns it as XML text.
    std::string remove(const std::vector<int>& path);
    // Moves the element at `path` under the element at `toParent`, before the child that stands
    // at `toRow` there now (at the end past the last one). Returns the moved element.
    pugi::xml_node move(const std::vector<int>& path, const std::vector<int>& toParent, int toRow);
    // Sets (or, with no value, removes) an attribute.
    void setAttribute(const std::vector<int>& path, const std::string& name,
                      const std::optional<std::string>& value);
    void apply(const EditStep& step);
    void revert(const EditStep& step);

    // While a program runs, the document must stay as the program was made from it: the editing
    // commands refuse to change it. Layout (expanded states, current node, chart root) still may.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // The expanded state, kept in each element's `Expanded`. It is layout: never an undo step,
    // never the modified flag.
    void setExpanded(pugi::xml_node element, bool expanded);
    // Expands (every element below with children; leaves count as collapsed) or collapses a
    // whole subtree.
    void setSubtreeExpanded(pugi::xml_node element, bool expanded);

    // An attribute typed in the inspector was applied for the first time: announces AttributeTyped.
    void announceTyped(pugi::xml_node element, const std::string& name);

signals:
    void changed(const ChangeEvent& event);
    void modifiedChanged(bool modified);

private:
    void replaceDocument(std::unique_ptr<ProjectDocument> document);
    // Lets go of whatever lies in a subtree that is about to leave the document.
    void letGo(pugi::xml_node removed);
    void emitChange(ChangeEvent::Type type, pugi::xml_node element, std::vector<int> parentPath, int row);
    void emitSwap(ChangeEvent::Type type, pugi::xml_node element, pugi::xml_node previous);
    void showFunctionOfCurrent();

    std::unique_ptr<ProjectDocument> m_document;
    QUndoStack m_undoStack;
    pugi::xml_node m_current;
    pugi::xml_node m_chartRoot;
    pugi::xml_document m_clipboard;
    pugi::xml_node m_cutSource;
    int m_copiedKind = 0;
    int m_editing = 0;
    bool m_readOnly = false;
    bool m_oneFunction = false;
};

} // namespace ostrel
