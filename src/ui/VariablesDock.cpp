/*
 * Shows a run's call stack as a three-column tree: one top-level row per frame with its function
 * and line, and under it one row per variable with its name, value and type. Each showStack
 * rebuilds the whole tree, and rows whose key is in the changed set are bold on a pale yellow
 * background.
 */
#include "ui/VariablesDock.h"

#include "ui/RunController.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace ostrel {

VariablesDock::VariablesDock(QWidget* parent) : QDockWidget(QStringLiteral("Variables"), parent)
{
    setObjectName(QStringLiteral("VariablesDock"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("VariablesTree"));
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Type")});
    m_tree->setRootIsDecorated(true);
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnWidth(0, 100);
    m_tree->setColumnWidth(1, 120);
    setWidget(m_tree);
}

void VariablesDock::clear()
{
    m_tree->clear();
}

void VariablesDock::showStack(const QList<RunFrame>& stack, const QSet<QString>& changed)
{
    // Updates are off while the tree is cleared and refilled, so it is repainted once at the end.
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    QFont marked = m_tree->font();
    marked.setBold(true);
    const QBrush markedBack(QColor(0xFF, 0xF1, 0xB8));
    QList<QTreeWidgetItem*> frames;
    for (const RunFrame& f : stack) {
        auto* frame =
            new QTreeWidgetItem(QStringList{f.function, QStringLiteral("line %1").arg(f.line), QString()});
        frame->setFirstColumnSpanned(false);
        for (const RunVariable& v : f.variables) {
            auto* item = new QTreeWidgetItem(frame, QStringList{v.name, v.value, v.type});
            // The full value goes into the tooltip, for values wider than their column.
            item->setToolTip(1, v.value);
            if (changed.contains(RunController::variableKey(f, v))) {
                for (int c = 0; c < 3; ++c) {
                    item->setFont(c, marked);
                    item->setBackground(c, markedBack);
                }
                item->setToolTip(0, QStringLiteral("Changed by the last step"));
            }
        }
        frames << frame;
    }
    m_tree->addTopLevelItems(frames);
    // The innermost frame is open; the callers' frames are a click away.
    for (int i = 0; i < frames.size(); ++i)
        frames[i]->setExpanded(i == 0);
    m_tree->setUpdatesEnabled(true);
}

} // namespace ostrel
