/*
 * Builds a fixed-size about box with the icon, the product title and version, the site and support
 * links, a disabled grid of checkable language names and a credit line. The constructor lays out
 * the widgets with empty link texts and every language unchecked. showEvent then ticks the
 * languages in kTicked, sizes the language grid to four rows and fills in the link texts, and it
 * does so each time the dialog is shown.
 */
#include "ui/TForm_About.h"

#include "ui/NodeIcons.h"
#include "ui/ProductInfo.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ostrel {

namespace {

const char* const kLanguages[] = {"Java",   "C",          "PHP",  "Cpp",  "VB",     "C#",
                                  "Python", "JavaScript", "Perl", "Ruby", "Delphi", "PLSQL"};
// The languages the generator writes: Java, C, Cpp, C#, JavaScript and Delphi.
constexpr int kTicked[] = {0, 1, 3, 5, 7, 10};

// A link click emits linkActivated and does not open the href itself, so the lambdas connected in
// the constructor decide what opens.
QLabel* link(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setText(text);
    return label;
}

} // namespace

TForm_About::TForm_About(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_About"));
    setWindowTitle(QStringLiteral("About "));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(actionIcon(QStringLiteral("app-ostrel")).pixmap(64, 64));
    head->addWidget(icon);
    auto* titleBox = new QVBoxLayout;
    auto* title = new QLabel(productTitle(), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    title->setFont(big);
    titleBox->addWidget(title);
    titleBox->addWidget(new QLabel(productVersionText(), this));
    head->addLayout(titleBox, 1);
    layout->addLayout(head);

    layout->addWidget(new QLabel(QStringLiteral("website:"), this));
    m_site = link(QString(), this);
    layout->addWidget(m_site);
    layout->addWidget(new QLabel(QStringLiteral("support:"), this));
    m_support = link(QString(), this);
    layout->addWidget(m_support);
    // The site link shows the maker's site but leads to the home page.
    connect(m_site, &QLabel::linkActivated, this, [] { QDesktopServices::openUrl(QUrl(homePageAddress())); });
    connect(m_support, &QLabel::linkActivated, this,
            [] { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + supportAddress())); });

    layout->addWidget(new QLabel(QStringLiteral("support language"), this));
    m_languages = new QListWidget(this);
    // Every name is padded with spaces to the longest, "JavaScript" at 10 characters, so all items
    // have text of one width.
    int width = 0;
    for (const char* name : kLanguages)
        width = std::max(width, int(qstrlen(name)));
    for (const char* name : kLanguages) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name).leftJustified(width), m_languages);
        // The items are only checkable, not enabled or selectable, and the list is disabled below,
        // so the ticks show which languages are supported but cannot be changed.
        item->setFlags(Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_languages->setEnabled(false);
    // The items fill each column from top to bottom before wrapping to the next; the grid size set
    // in showEvent makes each column four items tall.
    m_languages->setFlow(QListView::TopToBottom);
    m_languages->setWrapping(true);
    m_languages->setResizeMode(QListView::Adjust);
    m_languages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_languages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_languages);

    layout->addWidget(new QLabel(QStringLiteral("Thanks"), this));
    auto* credit =
        new QLabel(QStringLiteral("To everyone who draws before they code, and to the Qt, pugixml, "
                                  "libzip and QScintilla projects."),
                   this);
    credit->setWordWrap(true);
    layout->addWidget(credit);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // The dialog stays at its size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(360);
}

void TForm_About::showEvent(QShowEvent* event)
{
    // These are indices into kLanguages. No tick is ever cleared, so a second showing of the
    // dialog changes nothing here.
    for (int i : kTicked)
        m_languages->item(i)->setCheckState(Qt::Checked);
    // Every name in full: four rows of three columns, each column as wide as the longest name,
    // measured once the items show their check boxes.
    constexpr int kRows = 4;
    // With 12 languages and 4 rows, (12 + 4 - 1) / 4 gives 3 columns; a 13th name would add a
    // fourth.
    const int columns = (m_languages->count() + kRows - 1) / kRows;
    // The cell takes the first column's width plus 12 pixels and the first row's height plus 2;
    // uniform item sizes give every item that cell.
    const QSize cell(m_languages->sizeHintForColumn(0) + 12, m_languages->sizeHintForRow(0) + 2);
    m_languages->setUniformItemSizes(true);
    m_languages->setGridSize(cell);
    // The fixed size holds the columns and rows exactly, plus both frame edges and 4 pixels, so
    // the scroll bars that were switched off are never needed.
    const int frame = 2 * m_languages->frameWidth() + 4;
    m_languages->setFixedSize(columns * cell.width() + frame, kRows * cell.height() + frame);
    // The layout is applied before the items are laid out again, so they sit in the new grid
    // before the dialog appears.
    layout()->activate();
    m_languages->doItemsLayout();
    // Both links show their address as text, coloured blue inline.
    m_site->setText(QStringLiteral("<a href=\"%1\" style=\"color:#0000ff\">%1</a>").arg(makerSiteAddress()));
    m_support->setText(
        QStringLiteral("<a href=\"mailto:%1\" style=\"color:#0000ff\">%1</a>").arg(supportAddress()));
    QDialog::showEvent(event);
}

} // namespace ostrel
