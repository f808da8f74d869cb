#pragma once

#include <QTreeWidget>
#include <pugixml.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class ProjectDocument;

// One change of the document's structure or of one attribute, addressed by paths of child
// indexes from `Root` (element handles die with their elements), with what it needs to be
// applied again or taken back.
struct EditStep
{
    enum class Kind
    {
        Insert,
        Remove,
        SetAttribute
    };
    Kind kind = Kind::Insert;
    // Insert and Remove: where the element stands (or will stand); SetAttribute: the element.
    std::vector<int> path;
    // Insert and Remove: the element with everything below it.
    std::string xml;
    // SetAttribute: the name, and the values before and after (none: the attribute is absent).
    std::string name;
    std::optional<std::string> before;
    std::optional<std::string> after;
};

// The only code that changes the document's structure: every change is made to the document and
// to the tree at the same path in the same step, so that items and elements stay bound.
class TreeDocumentEditor
{
public:
    // `aboutToRemove` hears of every element before it leaves the document, so that whoever holds
    // it (or something below it) can let go.
    TreeDocumentEditor(ProjectDocument& document, QTreeWidget* tree,
                       std::function<void(pugi::xml_node)> aboutToRemove)
        : m_document(document), m_tree(tree), m_aboutToRemove(std::move(aboutToRemove))
    {
    }

    // Inserts the element `xml` holds at `path` (its parent's path and its index) with its tree
    // items; items below it are expanded as the elements' `Expanded` says.
    pugi::xml_node insert(const std::vector<int>& path, const std::string& xml);
    // Removes the element at `path` with its tree item; returns the element as XML text.
    std::string remove(const std::vector<int>& path);
    // Sets (or, with no value, removes) an attribute; a caption is the tree item's text too.
    void setAttribute(const std::vector<int>& path, const std::string& name,
                      const std::optional<std::string>& value);

    void apply(const EditStep& step);
    void revert(const EditStep& step);

    pugi::xml_node root() const;
    pugi::xml_node elementAt(const std::vector<int>& path) const;

private:
    ProjectDocument& m_document;
    QTreeWidget* m_tree;
    std::function<void(pugi::xml_node)> m_aboutToRemove;
};

// Records the steps of one command as the command makes them.
class EditRecorder
{
public:
    EditRecorder(TreeDocumentEditor& editor, std::vector<EditStep>& steps) : m_editor(editor), m_steps(steps)
    {
    }

    pugi::xml_node insert(pugi::xml_node parent, int index, const std::string& xml);
    void remove(pugi::xml_node element);
    void setAttribute(pugi::xml_node element, const char* name, const std::string& value);

private:
    TreeDocumentEditor& m_editor;
    std::vector<EditStep>& m_steps;
};

} // namespace ostrel
