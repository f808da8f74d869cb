#include "ui/DocumentActions.h"

#include "codegen/Languages.h"
#include "editing/TreeEditing.h"
#include "model/RepairNode.h"
#include "model/XmlAttributes.h"
#include "ui/ChartView.h"
#include "ui/MainWindow.h"
#include "ui/NodeTreeView.h"
#include "ui/WindowPrompts.h"

#include <QFileInfo>

namespace ostrel {

bool DocumentActions::ConfirmDiscard()
{
    if (!m_window.document().isModified())
        return true;
    switch (m_window.prompts().askYesNoCancel(
        &m_window, QStringLiteral("The file has been modified, do you save it ?"))) {
    case WindowPrompts::Answer::Yes:
        // Going on after a save that was cancelled or failed would lose the changes after all.
        return SaveDocument();
    case WindowPrompts::Answer::No:
        return true;
    case WindowPrompts::Answer::Cancel:
        break;
    }
    return false;
}

void DocumentActions::NewDocument()
{
    if (!ConfirmDiscard())
        return;
    ProjectDocument& document = m_window.document();
    document.createNewDocument();
    m_window.documentReplaced();
    // The edits and the pending cut belonged to the discarded document.
    m_window.editing().undoStack().clear();
    m_window.editing().forgetCut();
    NodeTreeView* tree = m_window.treeView();
    QTreeWidgetItem* top = tree->topItem();
    qDeleteAll(top->takeChildren());
    top->setText(0, QStringLiteral("New file"));
    tree->setCurrentItem(top);
    m_window.ShowNodeInInspector(top);
    m_window.UpdateChart();
    m_window.UpdateMoveButtons();
}

void DocumentActions::OpenDocument()
{
    if (!ConfirmDiscard())
        return;
    const QString path = m_window.prompts().openFileName(&m_window, openFilter());
    if (path.isEmpty())
        return;
    if (Result r = openFile(path); !r)
        m_window.reportError(r.error());
}

Result DocumentActions::openFile(const QString& path)
{
    ProjectDocument& document = m_window.document();
    // The document is replaced only by a usable project; otherwise nothing here changes.
    if (Result r = document.load(path); !r)
        return r;
    m_window.documentReplaced();
    document.setFileName(QFileInfo(path).absoluteFilePath());
    RepairNode(document.root());
    m_window.editing().undoStack().clear();
    m_window.editing().forgetCut();
    if (const LanguageItem* language = findLanguageByText(attrQString(document.root(), "Language"))) {
        // Only the item: the remembered language and the editor stay until the user changes it.
        QSignalBlocker block(m_window.actions().ComboBox_Language);
        m_window.selectLanguage(language->index);
    }
    m_window.rebuildTree();
    NodeTreeView* tree = m_window.treeView();
    tree->setSubtreeExpanded(tree->topItem(), true);
    tree->setCurrentItem(tree->topItem());
    // The inspector showed a node of the document that is gone.
    m_window.ShowNodeInInspector(tree->topItem());
    m_window.forgetLastPress();
    m_window.chartView()->resetImagePosition(QPoint(10, 10));
    m_window.UpdateChart();
    m_window.UpdateMoveButtons();
    document.setModified(false);
    m_window.rememberFile(path);
    m_window.updateStatus();
    return Result::success();
}

bool DocumentActions::SaveDocument()
{
    ProjectDocument& document = m_window.document();
    document.stampFileInfo(m_window.languageText());
    if (!document.fileName().isEmpty() && QFileInfo(document.fileName()).isFile())
        return writeTo(document.fileName());
    const QString path = m_window.prompts().saveFileName(&m_window, saveFilter(), QStringLiteral("xml"));
    if (path.isEmpty())
        return false;
    document.setFileName(path);
    return writeTo(path);
}

bool DocumentActions::writeTo(const QString& path)
{
    if (Result r = m_window.document().save(path, m_window.languageText()); !r) {
        m_window.reportError(r.error());
        return false;
    }
    m_window.editing().undoStack().setClean();
    m_window.rememberFile(path);
    m_window.updateStatus();
    return true;
}

} // namespace ostrel
