/*
 * Edits a node's attributes in a grid of captioned rows. showNode reads the element's attributes
 * into Values, and fill puts them into the editors. Every editor change is emitted as changed(row,
 * value). After bind, changed reaches typed, which pushes an AttributeCommand onto the session's
 * undo stack. m_filling is set while showNode fills the rows, so typed drops the signals the
 * filling itself raises. An event filter on the four editable rows makes Enter move focus to the
 * next row.
 */
#include "ui/NodeInspector.h"

#include "editing/EditCommand.h"
#include "editing/ProjectSession.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextDocument>

#include <algorithm>

namespace ostrel {

namespace {

constexpr int kTextRowHeight = 40;
constexpr int kRowHeight = 20;

// Both strings are the combo's only items, and values() and markEnabledDefault compare against
// them, so they must stay in step.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

} // namespace

NodeInspector::NodeInspector(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NextInspector"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(1, 1);

    m_nodeType = new QLineEdit(this);
    m_nodeType->setReadOnly(true);
    m_caption = new QPlainTextEdit(this);
    m_source = new QPlainTextEdit(this);
    m_enabled = new QComboBox(this);
    m_enabled->addItems({kTrue, kFalse});
    m_comment = new QLineEdit(this);

    // Rows take grid positions in the order they are added, so NodeType is row 0, which the hiding
    // below depends on.
    addRow(QStringLiteral("NodeType"), m_nodeType, kRowHeight);
    addRow(QStringLiteral("Caption"), m_caption, kTextRowHeight);
    // The source row shows three lines at least, in whatever font the screen gives it.
    const QMargins frame = m_source->contentsMargins();
    // Example: with a line spacing of 16, a document margin of 4 and no frame margins, the height
    // is 48 + 8 + 0 + 2 = 58, which beats the 40 of kTextRowHeight.
    const int threeLines = 3 * m_source->fontMetrics().lineSpacing() +
                           2 * int(m_source->document()->documentMargin()) + frame.top() + frame.bottom() + 2;
    addRow(QStringLiteral("Source"), m_source, std::max(kTextRowHeight, threeLines));
    addRow(QStringLiteral("Enabled"), m_enabled, kRowHeight);
    addRow(QStringLiteral("Comment"), m_comment, kRowHeight);
    // The stretch goes on the empty row after the last one, so spare height collects below the
    // rows and the rows keep their fixed heights.
    grid->setRowStretch(m_rowCount, 1);

    // The type is shown in the tree's images; its row stays hidden and disabled.
    m_nodeType->setEnabled(false);
    // Position (0, 0) holds the NodeType caption label because that row was added first.
    grid->itemAtPosition(0, 0)->widget()->hide();
    m_nodeType->hide();

    for (QPlainTextEdit* edit : {m_caption, m_source}) {
        edit->setTabChangesFocus(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // textChanged also fires on setPlainText, so fill announces these rows too; typed relies on
    // m_filling to ignore them.
    connect(m_caption, &QPlainTextEdit::textChanged, this,
            [this] { emit changed(QStringLiteral("Caption"), m_caption->toPlainText()); });
    connect(m_source, &QPlainTextEdit::textChanged, this,
            [this] { emit changed(QStringLiteral("Source"), m_source->toPlainText()); });
    // currentTextChanged also fires on setCurrentText and setCurrentIndex(-1), so the bold mark is
    // refreshed for filling as well as for choosing.
    connect(m_enabled, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        markEnabledDefault();
        emit changed(QStringLiteral("Enabled"), text);
    });
    // textEdited fires only on user edits, not on setText, so filling the comment row announces
    // nothing.
    connect(m_comment, &QLineEdit::textEdited, this,
            [this](const QString& text) { emit changed(QStringLiteral("Comment"), text); });

    // This order sets the Enter cycle and what rowEditors returns. NodeType is left out, so it
    // never takes part.
    m_rows = {m_caption, m_source, m_enabled, m_comment};
    for (QWidget* w : m_rows)
        w->installEventFilter(this);
    setStyleSheet(QStringLiteral(
        "QLabel#inspectorCaption { background: palette(window); border-right: 1px solid palette(mid);"
        " border-bottom: 1px solid palette(mid); padding-left: 4px; padding-right: 6px; }"
        "QPlainTextEdit, QLineEdit { border: none; border-bottom: 1px solid palette(mid); }"));
}

void NodeInspector::bind(ProjectSession& session)
{
    m_session = &session;
    connect(this, &NodeInspector::changed, this, &NodeInspector::typed);
}

void NodeInspector::showNode(pugi::xml_node element)
{
    // The flag covers the whole fill, including clearAndDisable, so typed ignores every changed
    // signal emitted meanwhile.
    m_filling = true;
    if (element) {
        Values v;
        v.nodeType = GetModeName(modeOf(element));
        v.caption = attrQString(element, "Caption");
        v.comment = attrQString(element, "Comment");
        v.source = attrQString(element, "Source");
        // A missing or unreadable Enabled attribute is shown as True.
        v.enabled = attrBool(element, "Enabled").value_or(true);
        fill(v);
    } else {
        clearAndDisable();
    }
    m_filling = false;
}

void NodeInspector::typed(const QString& row, const QString& value)
{
    // Edits go to the node the inspector shows, the current one, and to no other.
    const pugi::xml_node element = m_session ? m_session->currentNode() : pugi::xml_node();
    if (m_filling || !element || m_session->isReadOnly())
        return;
    const QByteArray name = row.toUtf8();
    // An unchanged value is skipped only when the attribute exists. A missing Comment with ""
    // typed into the row still pushes a command.
    if (hasAttr(element, name.constData()) && attrQString(element, name.constData()) == value)
        return;
    m_session->undoStack().push(
        new AttributeCommand(*m_session, element, name.toStdString(), value.toStdString()));
}

void NodeInspector::addRow(const QString& caption, QWidget* editor, int height)
{
    // The layout is the QGridLayout created at the start of the constructor, so rows can be added
    // only after it exists.
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("inspectorCaption"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(0, 3, 0, 0);
    // Label and editor get the same fixed height so that the two columns line up row by row.
    label->setFixedHeight(height);
    label->setMinimumWidth(70);
    label->setBuddy(editor);
    editor->setFixedHeight(height);
    editor->setAccessibleName(caption);
    grid->addWidget(label, m_rowCount, 0);
    grid->addWidget(editor, m_rowCount, 1);
    ++m_rowCount;
}

void NodeInspector::markEnabledDefault()
{
    QFont font = m_enabled->font();
    // The combo is bold whenever it does not read True, which includes the empty text after
    // clearAndDisable.
    font.setBold(m_enabled->currentText() != kTrue);
    m_enabled->setFont(font);
}

void NodeInspector::fill(const Values& values)
{
    setEnabled(true);
    m_nodeType->setText(values.nodeType);
    m_caption->setPlainText(values.caption);
    m_comment->setText(values.comment);
    m_source->setPlainText(values.source);
    m_enabled->setCurrentText(values.enabled ? kTrue : kFalse);
    markEnabledDefault();
}

void NodeInspector::clearAndDisable()
{
    // fill sets Enabled to True and enables the widget. The combo is emptied afterwards, and the
    // widget is disabled last because fill would enable it again.
    fill(Values{});
    m_enabled->setCurrentIndex(-1);
    setEnabled(false);
}

NodeInspector::Values NodeInspector::values() const
{
    // Enabled counts as true unless the combo reads exactly False, so an empty combo yields true.
    return {m_nodeType->text(), m_caption->toPlainText(), m_source->toPlainText(),
            m_enabled->currentText() != kFalse, m_comment->text()};
}

QList<QWidget*> NodeInspector::rowEditors() const
{
    return m_rows;
}

bool NodeInspector::eventFilter(QObject* watched, QEvent* event)
{
    // Enter moves on to the next row (after the last, back to the first); Shift+Enter starts a
    // new line in the multi-line rows.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            const qsizetype at = m_rows.indexOf(static_cast<QWidget*>(watched));
            if (at >= 0) {
                // The modulo wraps the last row to the first: Comment at 3 goes to (3 + 1) % 4 =
                // 0, Caption.
                QWidget* next = m_rows[(at + 1) % m_rows.size()];
                next->setFocus(Qt::TabFocusReason);
                if (auto* line = qobject_cast<QLineEdit*>(next))
                    line->selectAll();
                // Consuming the key keeps the multi-line editors from inserting a line break.
                // Shift+Enter falls through and reaches the editor.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ostrel
