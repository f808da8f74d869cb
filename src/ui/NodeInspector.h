#pragma once

#include <QWidget>
#include <pugixml.hpp>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace ostrel {

class ProjectSession;

// The property inspector under the tree: five rows, each captioned with the attribute it shows
// and edits. "NodeType" is kept hidden. Every change of a row is announced as it is typed (or,
// for "Enabled", as it is chosen), including changes made while the rows are being filled: the
// receiver decides what to ignore.
class NodeInspector : public QWidget
{
    Q_OBJECT
public:
    struct Values
    {
        QString nodeType;
        QString caption;
        QString source;
        bool enabled = true;
        QString comment;
    };

    explicit NodeInspector(QWidget* parent = nullptr);

    // Binds the inspector to the session: what is typed into a row goes to the session's current
    // node, one undoable step per row and node however long the typing.
    void bind(ProjectSession& session);
    // Shows the element's values, or, with none, empties and disables the rows. What filling the
    // rows announces is not typing: nothing goes to the document.
    void showNode(pugi::xml_node element);

    // Shows a node's values and enables the rows.
    void fill(const Values& values);
    // Empties every row and disables the inspector: there is no node to edit.
    void clearAndDisable();
    Values values() const;

    QPlainTextEdit* captionEditor() const { return m_caption; }
    QPlainTextEdit* sourceEditor() const { return m_source; }
    QComboBox* enabledEditor() const { return m_enabled; }
    QLineEdit* commentEditor() const { return m_comment; }
    // The row editors in their order, "NodeType" excluded.
    QList<QWidget*> rowEditors() const;

signals:
    // `row` is the row's caption ("Caption", "Source", "Enabled", "Comment").
    void changed(const QString& row, const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addRow(const QString& caption, QWidget* editor, int height);
    void markEnabledDefault();
    void typed(const QString& row, const QString& value);

    QLineEdit* m_nodeType;
    QPlainTextEdit* m_caption;
    QPlainTextEdit* m_source;
    QComboBox* m_enabled;
    QLineEdit* m_comment;
    QList<QWidget*> m_rows;
    int m_rowCount = 0;
    ProjectSession* m_session = nullptr;
    bool m_filling = false;
};

} // namespace ostrel
