#pragma once

#include "settings/TVornConfig.h"

#include <QDialog>
#include <QImage>
#include <QMessageBox>

#include <functional>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace ostrel {

class ColorComboBox;

// The options dialog: the chart look and the code options, with a preview of a small chart drawn
// as the fields are edited. It keeps a reference to the settings the program uses and changes
// them only through OK (Default fills the fields, Cancel leaves the settings as they were when the
// dialog opened); the preview draws with a record of its own.
class TForm_Options : public QDialog
{
    Q_OBJECT
public:
    // Asks a Yes/No question; true for Yes.
    using QuestionHook = std::function<bool(const QString& text)>;
    // Shows a message with the given icon and waits until the user has read it.
    using MessageHook = std::function<void(QMessageBox::Icon icon, const QString& text)>;

    // `iniPath` is where OK writes the settings ("Options.ini").
    TForm_Options(TVornConfig& settingsInUse, QString iniPath, QWidget* parent = nullptr);

    // Sets every field from the settings in use, draws the preview, centres the dialog on the
    // screen and shows it modally.
    int exec() override;

    // Every field from the settings in use, then the preview (exec() starts with this).
    void setControlsFromSettings();
    void setControlsFrom(const TVornConfig& settings);
    // The fields as a complete settings record: zoom 1.0, CODE details shown by default.
    TVornConfig readControls() const;
    // False while a spin field holds text that is not a value of its range (such as nothing).
    bool controlsHoldValidInput() const;

    // Message boxes go through these, so that a test can answer and observe them.
    void setQuestionHook(QuestionHook hook) { m_ask = std::move(hook); }
    void setMessageHook(MessageHook hook) { m_tell = std::move(hook); }

    QSpinBox* baseWidthEdit() const { return m_baseWidth; }
    QSpinBox* baseHeightEdit() const { return m_baseHeight; }
    QSpinBox* spaceHorzEdit() const { return m_spaceHorz; }
    QSpinBox* spaceVertEdit() const { return m_spaceVert; }
    ColorComboBox* lineColorList() const { return m_lineColor; }
    ColorComboBox* ifColorList() const { return m_ifColor; }
    ColorComboBox* selectedColorList() const { return m_selectedColor; }
    QFontComboBox* fontNameList() const { return m_fontName; }
    ColorComboBox* fontColorList() const { return m_fontColor; }
    QSpinBox* fontSizeEdit() const { return m_fontSize; }
    QSpinBox* indentEdit() const { return m_indent; }
    QCheckBox* addCaptionBox() const { return m_addCaption; }
    QCheckBox* addCommentBox() const { return m_addComment; }
    QCheckBox* growDecisionsBox() const { return m_growDecisions; }
    QSpinBox* wrapCaptionsEdit() const { return m_wrapCaptions; }
    QCheckBox* svgScreenStyleBox() const { return m_svgScreenStyle; }
    QComboBox* chartStyleList() const { return m_chartStyle; }
    QPushButton* defaultButton() const { return m_defaultButton; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // The picture the preview shows now, and how many times it has been drawn.
    const QImage& previewImage() const { return m_previewImage; }
    int previewDrawCount() const { return m_previewDraws; }

    static QString defaultQuestionText();
    static QString invalidInputText();

private:
    void buildControls();
    QWidget* buildOptionsPage();
    QWidget* buildPreviewPage();
    void setFontName(const QString& family);
    QString fontName() const;
    void redrawPreview();
    void chartStyleChosen();
    void okClicked();
    void defaultClicked();
    bool ask(const QString& text);
    void tell(QMessageBox::Icon icon, const QString& text);

    TVornConfig& m_settings;
    QString m_iniPath;
    QuestionHook m_ask;
    MessageHook m_tell;

    QSpinBox* m_baseWidth = nullptr;
    QSpinBox* m_baseHeight = nullptr;
    QSpinBox* m_spaceHorz = nullptr;
    QSpinBox* m_spaceVert = nullptr;
    ColorComboBox* m_lineColor = nullptr;
    ColorComboBox* m_ifColor = nullptr;
    ColorComboBox* m_selectedColor = nullptr;
    QFontComboBox* m_fontName = nullptr;
    ColorComboBox* m_fontColor = nullptr;
    QSpinBox* m_fontSize = nullptr;
    QSpinBox* m_indent = nullptr;
    QCheckBox* m_addCaption = nullptr;
    QCheckBox* m_addComment = nullptr;
    QCheckBox* m_growDecisions = nullptr;
    QSpinBox* m_wrapCaptions = nullptr;
    QCheckBox* m_svgScreenStyle = nullptr;
    QComboBox* m_chartStyle = nullptr;
    // The style the caption controls were last set for, so that a change of style moves them
    // along only where they still hold that style's values.
    ChartStyles m_shownStyle = ChartStyles::Classic;
    QScrollArea* m_previewArea = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_defaultButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

    QImage m_previewImage;
    int m_previewDraws = 0;
    // Set while the fields are filled together, so that the preview is drawn once at the end.
    bool m_filling = false;
    // A family the settings name that is not installed, shown as the first entry of the list.
    bool m_fontListHasExtra = false;
};

} // namespace ostrel
