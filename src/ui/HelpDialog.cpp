/*
 * Builds the help page as one HTML string and shows it in a text browser inside a dialog with a
 * Close button. helpHtml starts from the product title and adds one table row per entry of the
 * kind table, each row with its icon from the resources. It then appends fixed sections on the
 * mouse, the inspector, the keyboard and the output. The string is built afresh on each call, so a
 * changed title or kind entry shows the next time a dialog is made.
 */
#include "ui/HelpDialog.h"

#include "ui/ProductInfo.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// One row of the statement table: the icon's file name without extension, under the :/icons
// resource folder, the bold name, and the sentence beside it.
struct KindHelp
{
    const char* icon;
    const char* name;
    const char* text;
};

// Rows appear in this order. Adding an entry adds a row, and it needs an SVG of that name in the
// resources, or the image cell stays empty. The strings are read as Latin-1, so they must keep to
// that range.
const KindHelp kKinds[] = {
    {"node-function", "Function", "A function of the program; its Source is the function's head."},
    {"node-code", "Code", "A block of plain statements, written as its Source says."},
    {"node-set", "Set", "A group of statements that stands as one statement."},
    {"node-if", "IF", "A decision with a YES and a NO branch; its Source is the condition."},
    {"node-for", "FOR", "A counting loop; its Source is the loop header."},
    {"node-while", "WHILE", "A loop that tests its condition before each pass."},
    {"node-repeat", "REPEAT", "A loop that tests its condition after each pass."},
    {"node-switch", "SWITCH", "A choice among CASE items, with a default item last."},
    {"node-case", "CASE", "One value of a SWITCH and the statements for it."},
    {"node-try", "TRY", "Guarded statements with an EXCEPT part that handles errors."},
    {"node-break", "BREAK", "Leaves the loop or SWITCH around it."},
    {"node-continue", "CONTINUE", "Starts the next pass of the loop around it."},
    {"node-return", "EXIT", "Returns from the function."},
};

} // namespace

QString HelpDialog::helpHtml()
{
    // The title is put in as it is, so any HTML characters in it are read as markup.
    QString html =
        QStringLiteral("<h2>%1</h2>"
                       "<p>Design the control flow of a program as a tree of statements. The chart and "
                       "the source code follow the tree.</p>"
                       "<h3>Statements</h3><table cellspacing=\"4\">")
            .arg(productTitle());
    for (const KindHelp& k : kKinds) {
        // The three-value arg fills %1, %2 and %3 in one pass, so a percent sign inside one of the
        // values is not taken as a placeholder. Each icon is drawn at 16 by 16 pixels whatever the
        // SVG's own size.
        html +=
            QStringLiteral("<tr><td><img src=\":/icons/%1.svg\" width=\"16\" height=\"16\"></td>"
                           "<td><b>%2</b></td><td>%3</td></tr>")
                .arg(QString::fromLatin1(k.icon), QString::fromLatin1(k.name), QString::fromLatin1(k.text));
    }
    // The rest of the page is fixed text. The keyboard table is written out by hand and is not
    // read from the window's actions, so a changed shortcut must be changed here too.
    html += QStringLiteral(
        "</table>"
        "<h3>Mouse</h3><ul>"
        "<li>Click a node in the tree or a figure in the chart to select it; the inspector below the tree "
        "shows "
        "its Caption, Source, Enabled state and Comment.</li>"
        "<li>Double-click a figure in the chart to expand or collapse it.</li>"
        "<li>Drag on the chart to move it around.</li>"
        "<li>Right-click a node (in the tree or the chart) for its menu: new statements, Copy, Cut, Paste, "
        "Delete, and <i>Set as chart root</i>, which draws only that node and what it holds.</li>"
        "<li>A new statement goes to the end of the selected container (a function, a branch, a loop body, a "
        "CASE item), or after the last statement beside the selected one.</li>"
        "<li>Drag a node in the tree onto another to move it there: into a container, after a statement.</li>"
        "<li>Paste puts the node into a container or after a statement; hold Shift to put it before, and "
        "Ctrl "
        "to put it after a SET instead of into it.</li></ul>"
        "<h3>Inspector</h3><ul>"
        "<li>Changes apply as you type; a new Caption shows in the tree and the chart at once.</li>"
        "<li>Enter moves to the next row; Shift+Enter starts a new line in Caption and Source.</li></ul>"
        "<h3>Keyboard</h3><table cellspacing=\"4\">"
        "<tr><td><b>Ctrl+N</b></td><td>New file</td></tr>"
        "<tr><td><b>Ctrl+O</b></td><td>Open file</td></tr>"
        "<tr><td><b>Ctrl+S</b></td><td>Save</td></tr>"
        "<tr><td><b>Ctrl+Z</b></td><td>Undo</td></tr>"
        "<tr><td><b>Ctrl+Shift+Z, Ctrl+Y</b></td><td>Redo</td></tr>"
        "<tr><td><b>Ctrl+C, Ctrl+X, Ctrl+V</b></td><td>Copy, cut and paste the selected node (in the "
        "tree)</td></tr>"
        "<tr><td><b>Delete</b></td><td>Delete the selected node (in the tree)</td></tr>"
        "<tr><td><b>F2</b></td><td>Edit the caption of the selected node</td></tr>"
        "<tr><td><b>F1</b></td><td>This help</td></tr></table>"
        "<h3>Output</h3><p>Choose the language in the tool bar and press <i>Generate Code</i>; the Code page "
        "shows the result. The tool bar also exports the chart as a picture (BMP or PNG), SVG, Word and "
        "Visio "
        "file.</p>");
    return html;
}

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Help"));
    auto* layout = new QVBoxLayout(this);
    m_browser = new QTextBrowser(this);
    // Links in the page open in the system's browser instead of replacing the help text.
    m_browser->setOpenExternalLinks(true);
    m_browser->setHtml(helpHtml());
    layout->addWidget(m_browser);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close emits rejected, so the dialog ends through reject and exec returns Rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Only the starting size; the user can still resize the dialog.
    resize(560, 600);
}

} // namespace ostrel
