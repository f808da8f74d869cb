/*
 * Builds and runs the options dialog: a grid of fields for the chart look and for code generation
 * beside a scrolling preview, with Default, OK and Cancel. The fields are filled from a settings
 * record while m_filling is set, so the preview is drawn once at the end. Each edit that changes
 * the chart's look reads every field back into a new record and redraws the preview from that
 * record. Choosing a chart style passes the record through setChartStyle, which can change the
 * grow-decisions and wrap fields. OK checks the fields, copies them into the referenced settings
 * and writes those to the ini file.
 */
#include "ui/TForm_Options.h"

#include "ui/ColorComboBox.h"
#include "ui/OptionsPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

// Every field in the grid gets this width, so the second column lines up.
constexpr int kFieldWidth = 190;
// The width alone is fixed here; buildControls takes the height from the options page.
constexpr int kPreviewWidth = 340;

// The dialog's texts are written with carriage returns as line breaks; a message box wants line
// feeds.
QString displayText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString dialogTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// A spin field that brings a number typed below its range (the field refuses keys that would go
// above it) to the nearest end of the range when it loses the focus, instead of dropping what
// was typed. Text that is no number at all still goes back to the last value.
class RangeSpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

    // With the base width range of 5 to 300, a typed 2 becomes 5 here. Input that toInt cannot
    // parse is left as it is.
    void fixup(QString& input) const override
    {
        bool ok = false;
        const int typed = locale().toInt(input.trimmed(), &ok);
        if (ok)
            input = locale().toString(std::clamp(typed, minimum(), maximum()));
    }
};

QSpinBox* makeSpinField(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* spin = new RangeSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(minimum, maximum);
    // Holding an arrow speeds up the steps, which helps over ranges as wide as 5 to 300.
    spin->setAccelerated(true);
    return spin;
}

ColorComboBox* makeColorList(QWidget* parent, const char* name)
{
    auto* list = new ColorComboBox(parent);
    list->setObjectName(QLatin1String(name));
    return list;
}

// WriteSettings only says whether the file was written. Asking for the file the same way again
// gives the reason: the folder or the file refuses writing, or the disk is full.
QString writeFailureReason(const QString& path)
{
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    // cancelWriting drops the temporary file, so the probe leaves the settings file as it was.
    // When opening works, the reason falls back to a general text.
    probe.cancelWriting();
    return QStringLiteral("the file could not be written completely");
}

} // namespace

// The settings are held by reference, so the caller's record must outlive the dialog.
TForm_Options::TForm_Options(TVornConfig& settingsInUse, QString iniPath, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_settings(settingsInUse), m_iniPath(std::move(iniPath))
{
    setObjectName(QStringLiteral("Form_Options"));
    setWindowTitle(QStringLiteral("Options"));
    buildControls();
    // exec fills the fields again from the settings in use, so edits cancelled earlier do not show
    // when the dialog is next opened.
    setControlsFromSettings();
}

void TForm_Options::buildControls()
{
    auto* pages = new QHBoxLayout;
    pages->setSpacing(8);
    QWidget* optionsPage = buildOptionsPage();
    QWidget* previewPage = buildPreviewPage();
    // Each page gets a tab widget of its own and the two sit side by side, so both are visible at
    // once.
    for (auto [page, caption] : {std::pair{optionsPage, QStringLiteral("Options")},
                                 std::pair{previewPage, QStringLiteral("Flow Chart")}}) {
        auto* tabs = new QTabWidget(this);
        tabs->addTab(page, caption);
        // One page each: the tab is a caption, not something to move the focus to.
        tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
        pages->addWidget(tabs);
    }
    // The preview is as tall as the fields beside it.
    m_previewArea->setFixedSize(kPreviewWidth, optionsPage->sizeHint().height());

    m_defaultButton = new QPushButton(QStringLiteral("Default"), this);
    m_defaultButton->setObjectName(QStringLiteral("Button_Default"));
    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    m_okButton->setObjectName(QStringLiteral("Button_OK"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("Button_Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_defaultButton);
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_okButton, &QPushButton::clicked, this, &TForm_Options::okClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_defaultButton, &QPushButton::clicked, this, &TForm_Options::defaultClicked);

    // Every field that changes the look of the chart redraws the preview; the code options do not.
    auto redraw = [this] {
        // While m_filling is set, nothing is drawn, so setControlsFrom and chartStyleChosen, which
        // each set many fields, draw only once at their end. The indent, SVG and code check boxes
        // are not connected.
        if (!m_filling)
            redrawPreview();
    };
    for (QSpinBox* spin : {m_baseWidth, m_baseHeight, m_spaceHorz, m_spaceVert, m_fontSize, m_wrapCaptions})
        connect(spin, &QSpinBox::valueChanged, this, redraw);
    connect(m_growDecisions, &QCheckBox::toggled, this, redraw);
    // The style list has its own handler because a change of style can also change other fields.
    connect(m_chartStyle, &QComboBox::currentIndexChanged, this, &TForm_Options::chartStyleChosen);
    for (ColorComboBox* list : {m_lineColor, m_ifColor, m_selectedColor, m_fontColor})
        connect(list, &ColorComboBox::colorValueChanged, this, redraw);
    connect(m_fontName, &QComboBox::currentIndexChanged, this, redraw);

    // The tab order follows the grid from top to bottom, then the check boxes and the buttons. The
    // list is chained in pairs, so 20 widgets take 19 setTabOrder calls.
    const QList<QWidget*> order{m_baseWidth,  m_baseHeight,    m_spaceHorz,      m_spaceVert,
                                m_lineColor,  m_ifColor,       m_selectedColor,  m_fontName,
                                m_fontColor,  m_fontSize,      m_chartStyle,     m_wrapCaptions,
                                m_indent,     m_growDecisions, m_svgScreenStyle, m_addCaption,
                                m_addComment, m_defaultButton, m_okButton,       m_cancelButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QWidget* TForm_Options::buildOptionsPage()
{
    auto* page = new QWidget;
    // These ranges are the only limits the fields enforce; readControls copies the values as they
    // stand.
    m_baseWidth = makeSpinField(page, "SpinEdit_BaseWidth", 5, 300);
    m_baseHeight = makeSpinField(page, "SpinEdit_BaseHeight", 3, 200);
    m_spaceHorz = makeSpinField(page, "SpinEdit_SpaceHorz", 2, 100);
    m_spaceVert = makeSpinField(page, "SpinEdit_SpaceVert", 2, 100);
    m_lineColor = makeColorList(page, "ColorComboBox_LineColor");
    m_ifColor = makeColorList(page, "ColorComboBox_IFColor");
    m_selectedColor = makeColorList(page, "ColorComboBox_SelectedColor");
    m_fontName = new QFontComboBox(page);
    m_fontName->setObjectName(QStringLiteral("FontComboBox_FontName"));
    // A list to choose from, as the other lists; each family is shown in its own face.
    m_fontName->setEditable(false);
    // The list is sized for at least 12 characters plus the icon and does not grow to the longest
    // family name.
    m_fontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_fontName->setMinimumContentsLength(12);
    m_fontColor = makeColorList(page, "ColorComboBox_FontColor");
    m_fontSize = makeSpinField(page, "SpinEdit_FontSize", 4, 72);
    m_indent = makeSpinField(page, "SpinEdit_Indent", 1, 12);
    m_growDecisions = new QCheckBox(QStringLiteral("Grow decisions to fit their text"), page);
    m_growDecisions->setObjectName(QStringLiteral("CheckBox_GrowDecisions"));
    m_wrapCaptions = makeSpinField(page, "SpinEdit_WrapCaptions", 0, MaxWrapColumns);
    // 0 never wraps; the field says so instead of showing a width of nothing.
    m_wrapCaptions->setSpecialValueText(QStringLiteral("never"));
    m_wrapCaptions->setSuffix(QStringLiteral(" characters"));
    m_chartStyle = new QComboBox(page);
    m_chartStyle->setObjectName(QStringLiteral("ComboBox_ChartStyle"));
    // Index 0 is Classic and 1 is Readable; setControlsFrom and chartStyleChosen depend on this
    // order.
    m_chartStyle->addItems({QStringLiteral("Classic"), QStringLiteral("Readable")});
    m_chartStyle->setToolTip(QStringLiteral("Readable shows captions and where every jump goes, names each "
                                            "function and labels the branches"));
    m_svgScreenStyle = new QCheckBox(QStringLiteral("SVG in the chart's colours and font"), page);
    m_svgScreenStyle->setObjectName(QStringLiteral("CheckBox_SvgScreenStyle"));
    m_addCaption = new QCheckBox(QStringLiteral("Generate with Node Caption"), page);
    m_addCaption->setObjectName(QStringLiteral("CheckBox_AddCaption"));
    m_addComment = new QCheckBox(QStringLiteral("Generate with Node Comment"), page);
    m_addComment->setObjectName(QStringLiteral("CheckBox_AddComment"));

    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    const std::pair<const char*, QWidget*> rows[] = {
        {"Base Width :", m_baseWidth},
        {"Base Height :", m_baseHeight},
        {"Horizontal Spacing :", m_spaceHorz},
        {"Vertical Spacing :", m_spaceVert},
        {"Line Color :", m_lineColor},
        {"IF Color :", m_ifColor},
        {"Selected Color :", m_selectedColor},
        {"Font Name :", m_fontName},
        {"Font Color :", m_fontColor},
        {"Font Size :", m_fontSize},
        {"Chart style :", m_chartStyle},
        {"Wrap captions wider than :", m_wrapCaptions},
        {"Indent", m_indent},
    };
    int row = 0;
    for (const auto& [caption, field] : rows) {
        auto* label = new QLabel(QLatin1String(caption), page);
        label->setBuddy(field);
        field->setFixedWidth(kFieldWidth);
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(field, row, 1);
        ++row;
    }
    // Blank 4-pixel rows separate the grid from the look check boxes, and those from the code
    // options. The last row stretches, so the rows stay at the top when the page is taller.
    grid->setRowMinimumHeight(row++, 4);
    grid->addWidget(m_growDecisions, row++, 0, 1, 2);
    grid->addWidget(m_svgScreenStyle, row++, 0, 1, 2);
    grid->setRowMinimumHeight(row++, 4);
    grid->addWidget(m_addCaption, row++, 0, 1, 2);
    grid->addWidget(m_addComment, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* TForm_Options::buildPreviewPage()
{
    auto* page = new QWidget;
    m_previewArea = new QScrollArea(page);
    m_previewArea->setObjectName(QStringLiteral("ScrollBox_Preview"));
    // A chart smaller than the area is centred in it, and the label centres the picture within
    // itself too.
    m_previewArea->setAlignment(Qt::AlignCenter);
    m_previewArea->setFocusPolicy(Qt::NoFocus);
    m_previewArea->setFrameShape(QFrame::NoFrame);
    // The chart is drawn on white; the space around a small chart is white as well.
    QPalette white = m_previewArea->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_previewArea->setPalette(white);
    m_previewArea->setBackgroundRole(QPalette::Window);
    m_previewArea->setAutoFillBackground(true);
    // The label has no parent until setWidget, which makes the scroll area its owner.
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("Image_Preview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_previewArea->setWidget(m_preview);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_previewArea);
    return page;
}

int TForm_Options::exec()
{
    setControlsFromSettings();
    // adjustSize comes first so that rect() holds the final size when the dialog is centred on the
    // parent's screen, or on the primary screen when there is no parent.
    adjustSize();
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    return QDialog::exec();
}

void TForm_Options::setControlsFromSettings()
{
    setControlsFrom(m_settings);
}

void TForm_Options::setControlsFrom(const TVornConfig& s)
{
    // While this flag is set, field signals neither redraw nor run chartStyleChosen. Otherwise
    // setting the style index would pass the half-filled fields through setChartStyle.
    m_filling = true;
    m_baseWidth->setValue(s.BaseWidth);
    m_baseHeight->setValue(s.BaseHeight);
    m_spaceHorz->setValue(s.SpaceHorz);
    m_spaceVert->setValue(s.SpaceVert);
    m_lineColor->setColorValue(s.LineColor);
    m_ifColor->setColorValue(s.IFColor);
    m_selectedColor->setColorValue(s.SelectedColor);
    setFontName(s.FontName);
    m_fontColor->setColorValue(s.FontColor);
    m_fontSize->setValue(s.FontSize);
    m_indent->setValue(s.Indent);
    m_addCaption->setChecked(s.AddCaption);
    m_addComment->setChecked(s.AddComment);
    m_growDecisions->setChecked(s.GrowDecisions);
    m_wrapCaptions->setValue(s.WrapCaptions);
    m_svgScreenStyle->setChecked(s.SvgScreenStyle);
    // Any style other than Readable shows as Classic in the list, while m_shownStyle keeps the
    // value itself.
    m_chartStyle->setCurrentIndex(s.ChartStyle == ChartStyles::Readable ? 1 : 0);
    m_shownStyle = s.ChartStyle;
    m_filling = false;
    redrawPreview();
}

TVornConfig TForm_Options::readControls() const
{
    TVornConfig r;
    // Fields the dialog does not show get fixed values: language byte 0, zoom 1.0 and details
    // shown by default.
    r.LanguageByte = 0;
    // Switched in the View menu, not here.
    r.OneFunctionAtATime = m_settings.OneFunctionAtATime;
    // Indent and font size are narrowed to 8 bits; their ranges, 1 to 12 and 4 to 72, fit.
    r.Indent = std::uint8_t(m_indent->value());
    r.BaseWidth = m_baseWidth->value();
    r.BaseHeight = m_baseHeight->value();
    r.SpaceVert = m_spaceVert->value();
    r.SpaceHorz = m_spaceHorz->value();
    r.FontName = fontName();
    r.FontSize = std::uint8_t(m_fontSize->value());
    r.FontColor = m_fontColor->colorValue();
    r.LineColor = m_lineColor->colorValue();
    r.IFColor = m_ifColor->colorValue();
    r.SelectedColor = m_selectedColor->colorValue();
    r.Zoom = 1.0f;
    r.DefaultShowDetail = true;
    r.AddCaption = m_addCaption->isChecked();
    r.AddComment = m_addComment->isChecked();
    r.GrowDecisions = m_growDecisions->isChecked();
    r.WrapCaptions = m_wrapCaptions->value();
    r.SvgScreenStyle = m_svgScreenStyle->isChecked();
    // The style comes from m_shownStyle and not from the list index, so it matches the style the
    // caption fields were last set for.
    r.ChartStyle = m_shownStyle;
    return r;
}

void TForm_Options::chartStyleChosen()
{
    if (m_filling)
        return;
    // The fields are read while m_shownStyle still holds the previous style, so setChartStyle gets
    // a record with the old style along with the new one.
    TVornConfig shown = readControls();
    setChartStyle(shown, m_chartStyle->currentIndex() == 1 ? ChartStyles::Readable : ChartStyles::Classic);
    m_shownStyle = shown.ChartStyle;
    // Both fields are set under m_filling so that their signals do not redraw from a half-updated
    // record; one redraw follows.
    m_filling = true;
    m_growDecisions->setChecked(shown.GrowDecisions);
    m_wrapCaptions->setValue(shown.WrapCaptions);
    m_filling = false;
    redrawPreview();
}

bool TForm_Options::controlsHoldValidInput() const
{
    for (const QSpinBox* spin :
         {m_baseWidth, m_baseHeight, m_spaceHorz, m_spaceVert, m_fontSize, m_indent, m_wrapCaptions}) {
        if (!spin->hasAcceptableInput())
            return false;
    }
    // An empty family name also counts as invalid input.
    return !fontName().isEmpty();
}

void TForm_Options::setFontName(const QString& family)
{
    // There is at most one extra entry, always at index 0. It is removed first, so a family that
    // was missing before does not stay in the list.
    if (m_fontListHasExtra) {
        m_fontName->removeItem(0);
        m_fontListHasExtra = false;
    }
    // MatchFixedString ignores case, so "arial" finds "Arial" and the listed spelling is used.
    int index = m_fontName->findText(family, Qt::MatchFixedString);
    if (index < 0) {
        // Keep a family that this machine does not have: confirming the dialog must not
        // replace it with whatever the font list would pick instead.
        m_fontName->insertItem(0, family);
        m_fontListHasExtra = true;
        index = 0;
    }
    m_fontName->setCurrentIndex(index);
}

QString TForm_Options::fontName() const
{
    return m_fontName->currentText();
}

void TForm_Options::redrawPreview()
{
    QImage image = drawOptionsPreview(readControls());
    // When drawOptionsPreview returns a null image, both the picture and the draw count stay as
    // they were.
    if (image.isNull())
        return; // keep the last picture
    m_previewImage = std::move(image);
    ++m_previewDraws;
    m_preview->setPixmap(QPixmap::fromImage(m_previewImage));
    // The label is resized to its size hint so that the scroll area shows scroll bars when the
    // chart is larger than the area.
    m_preview->resize(m_preview->sizeHint());
}

void TForm_Options::okClicked()
{
    // A spin field can still hold half-typed text when OK is reached by its shortcut.
    if (!controlsHoldValidInput()) {
        tell(QMessageBox::Information, invalidInputText());
        return;
    }
    // The settings in use change before the file is written, so they still apply after a failed
    // write until the program closes, as the message says.
    m_settings = readControls();
    if (!WriteSettings(m_iniPath, m_settings)) {
        tell(QMessageBox::Warning,
             QStringLiteral("The options could not be saved to \"%1\": %2.\n\n"
                            "They are used until the program closes, but the next start will not have them.")
                 .arg(m_iniPath, writeFailureReason(m_iniPath)));
    }
    // The dialog closes as accepted whether or not the file was written.
    accept();
}

void TForm_Options::defaultClicked()
{
    if (!ask(defaultQuestionText()))
        return;
    // Only the fields take the defaults (an empty path reads no file: every value is its
    // default); OK puts them in use, Cancel leaves the settings as they were.
    setControlsFrom(ReadSettings(QString()));
}

bool TForm_Options::ask(const QString& text)
{
    // A set hook replaces the message box entirely and receives the text with its carriage returns
    // unchanged.
    if (m_ask)
        return m_ask(text);
    QMessageBox box(QMessageBox::Question, dialogTitle(), displayText(text),
                    QMessageBox::Yes | QMessageBox::No, this);
    // No is the default button, so pressing Enter does not restore the defaults.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TForm_Options::tell(QMessageBox::Icon icon, const QString& text)
{
    if (m_tell) {
        m_tell(icon, text);
        return;
    }
    QMessageBox box(icon, dialogTitle(), displayText(text), QMessageBox::Ok, this);
    box.exec();
}

QString TForm_Options::defaultQuestionText()
{
    // The texts use CR as line breaks; displayText turns each one into a line feed before the text
    // is shown.
    return QStringLiteral("\rAre you really want to restore the default ?\r");
}

QString TForm_Options::invalidInputText()
{
    return QStringLiteral("\r\r   ---   Input value is invalid!   ---    \r\r");
}

} // namespace ostrel
