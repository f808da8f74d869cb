// The options dialog as a user meets it: the fields show the settings in use at every showing, OK
// replaces them and writes the file, Cancel and "Default" behave as asked, half-typed values are
// refused, the preview follows the chart fields only, and a file that cannot be written is
// reported while the new settings stay in use.
#include "ui/ColorComboBox.h"
#include "ui/TForm_Options.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace ostrel {
namespace {

// One record per call of the dialog's message hook.
struct Message
{
    QMessageBox::Icon icon;
    QString text;
};

// Selects an entry by its exact text. The ASSERT returns only from this helper, so the test goes
// on with the list unchanged but marked as failed.
void pick(QComboBox* list, const char* text)
{
    const int index = list->findText(QLatin1String(text));
    ASSERT_GE(index, 0) << text;
    list->setCurrentIndex(index);
}

// Types into a spin field the way a user does: select everything, then the keys.
void typeInto(QSpinBox* spin, const QString& text)
{
    // Selecting everything and pressing Backspace empties the field. With empty text, the field is
    // left empty.
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Backspace);
    // The keys are typed one at a time, so the spin box checks each keystroke and can refuse a
    // single key.
    QTest::keyClicks(spin, text);
}

bool containsColour(const QImage& image, QRgb rgb)
{
    // In RGB32 every pixel is one QRgb, so each row can be read as an array of QRgb.
    const QImage rgb32 = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb32.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        for (int x = 0; x < rgb32.width(); ++x) {
            // Only the low 24 bits are compared, so alpha plays no part in the match.
            if ((row[x] & 0xFFFFFFu) == (rgb & 0xFFFFFFu))
                return true;
        }
    }
    return false;
}

class OptionsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The ini file is not created here; tests that need one call writeIni.
        iniPath = dir.filePath(QStringLiteral("Options.ini"));
        // The dialog is built after iniPath is set because the path is passed at construction. A
        // test that changes iniPath must call makeDialog again.
        makeDialog();
    }

    void makeDialog()
    {
        // The tests expect OK to change the fixture's settings member. settings is declared before
        // dialog, so the dialog is destroyed first.
        dialog = std::make_unique<TForm_Options>(settings, iniPath);
        // Default's confirmation goes to this hook: the text is recorded and answer is returned,
        // so no real question box opens.
        dialog->setQuestionHook([this](const QString& text) {
            questions << text;
            return answer;
        });
        dialog->setMessageHook([this](QMessageBox::Icon icon, const QString& text) {
            messages.push_back({icon, text});
        });
    }

    // Shows the dialog modally and runs `action` once it is up; closes it with Cancel if the
    // action left it open.
    int execWith(const std::function<void()>& action)
    {
        // The timer fires once exec() is running its loop, so action sees the dialog already
        // shown. Rejecting whatever is still open makes sure exec() returns.
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            action();
            if (dialog->isVisible())
                dialog->reject();
        });
        timer.start(0);
        // The return value is exec()'s result code, Accepted or Rejected.
        return dialog->exec();
    }

    void writeIni(const QByteArray& content)
    {
        QFile file(iniPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes when it leaves scope, so the content is on disk before the dialog reads
        // it.
        file.write(content);
    }

    QByteArray iniText() const
    {
        QFile file(iniPath);
        // A missing or unreadable file comes back as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The "key=value" lines of the file, in their order.
    QStringList iniLines() const
    {
        // The file is split on CRLF and empty parts are dropped. Removing the section header then
        // leaves only the key lines, in file order.
        QStringList lines = QString::fromUtf8(iniText()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        lines.removeAll(QStringLiteral("[Main]"));
        return lines;
    }

    QTemporaryDir dir;
    QString iniPath;
    TVornConfig settings;
    std::unique_ptr<TForm_Options> dialog;
    // The answer given to Default's question.
    bool answer = false;
    QStringList questions;
    std::vector<Message> messages;
};

TEST_F(OptionsDialogTest, EveryShowingSetsTheFieldsFromTheSettingsInUse)
{
    // A fresh start: no file, every default. "MS Sans Serif" is not installed here and is still
    // what the font field holds.
    settings = ReadSettings(iniPath);
    // With no file, every field shows the built-in default.
    execWith([&] {
        EXPECT_EQ(dialog->baseWidthEdit()->value(), 50);
        EXPECT_EQ(dialog->baseHeightEdit()->value(), 24);
        EXPECT_EQ(dialog->spaceHorzEdit()->value(), 15);
        EXPECT_EQ(dialog->spaceVertEdit()->value(), 20);
        EXPECT_EQ(dialog->lineColorList()->currentText(), QStringLiteral("Black"));
        EXPECT_EQ(dialog->ifColorList()->currentText(), QStringLiteral("Lime"));
        EXPECT_EQ(dialog->selectedColorList()->currentText(), QStringLiteral("Aqua"));
        EXPECT_EQ(dialog->fontNameList()->currentText(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(dialog->fontColorList()->currentText(), QStringLiteral("Black"));
        EXPECT_EQ(dialog->fontSizeEdit()->value(), 10);
        EXPECT_EQ(dialog->indentEdit()->value(), 5);
        EXPECT_TRUE(dialog->addCaptionBox()->isChecked());
        EXPECT_TRUE(dialog->addCommentBox()->isChecked());
        EXPECT_FALSE(dialog->growDecisionsBox()->isChecked());
        EXPECT_EQ(dialog->wrapCaptionsEdit()->value(), 0);
        // A wrap width of 0 is shown as the text "never".
        EXPECT_EQ(dialog->wrapCaptionsEdit()->text(), QStringLiteral("never"));
        EXPECT_FALSE(dialog->svgScreenStyleBox()->isChecked());
        // Reading the fields back gives exactly the settings in use, so filling the fields and
        // reading them loses nothing.
        EXPECT_EQ(dialog->readControls(), settings);
    });

    // Settings in use changed between showings, with a colour the lists do not name.
    TVornConfig other;
    // Every field gets a value other than its default. LineColor 0x123456 is a colour that no list
    // entry names.
    other.Indent = 12;
    other.BaseWidth = 300;
    other.BaseHeight = 3;
    other.SpaceVert = 100;
    other.SpaceHorz = 2;
    other.FontName = QStringLiteral("DejaVu Serif");
    other.FontSize = 72;
    other.FontColor = 0x800000;
    other.LineColor = 0x123456;
    other.IFColor = 0x0000FF;
    other.SelectedColor = 0x00FFFF;
    other.AddCaption = false;
    other.AddComment = false;
    other.GrowDecisions = true;
    other.WrapCaptions = 30;
    other.SvgScreenStyle = true;
    settings = other;
    // The same dialog object is shown a second time, so the fields must be refilled at each
    // showing and not only at construction.
    execWith([&] {
        EXPECT_EQ(dialog->readControls(), other);
        EXPECT_EQ(dialog->lineColorList()->currentText(), QStringLiteral("#563412"));
        EXPECT_EQ(dialog->fontNameList()->currentText(), QStringLiteral("DejaVu Serif"));
        // The family that was missing is no longer offered.
        EXPECT_EQ(dialog->fontNameList()->findText(QStringLiteral("MS Sans Serif")), -1);
    });
}

TEST_F(OptionsDialogTest, OkReplacesTheSettingsInUseAndWritesAllSeventeenKeys)
{
    // LanguageID has no field in the dialog. The expected lines show it kept in first place,
    // BaseWidth updated where it stood, and the other keys appended after them.
    writeIni("[Main]\r\nLanguageID=3\r\nBaseWidth=70\r\n");
    // Zoom and DefaultShowDetail have no fields; they are set away from their defaults to see what
    // OK does to them.
    settings.Zoom = 2.5f;
    settings.DefaultShowDetail = false;
    const int result = execWith([&] {
        dialog->baseWidthEdit()->setValue(80);
        dialog->spaceVertEdit()->setValue(33);
        pick(dialog->lineColorList(), "Navy");
        pick(dialog->ifColorList(), "Red");
        pick(dialog->selectedColorList(), "Yellow");
        pick(dialog->fontNameList(), "DejaVu Serif");
        pick(dialog->fontColorList(), "Maroon");
        dialog->fontSizeEdit()->setValue(12);
        dialog->indentEdit()->setValue(3);
        dialog->addCommentBox()->setChecked(false);
        dialog->growDecisionsBox()->setChecked(true);
        typeInto(dialog->wrapCaptionsEdit(), QStringLiteral("25"));
        dialog->svgScreenStyleBox()->setChecked(true);
        dialog->okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(messages.empty());

    // Starting from a default TVornConfig, any field the test does not set must still hold its
    // default after OK.
    TVornConfig expected;
    expected.Indent = 3;
    expected.BaseWidth = 80;
    expected.SpaceVert = 33;
    // Navy as 0x00BBGGRR puts 0x80 in the blue byte. Written in decimal, 0x800000 is 8388608, as
    // the file lines below expect.
    expected.LineColor = 0x800000;
    expected.IFColor = 0x0000FF;
    expected.SelectedColor = 0x00FFFF;
    expected.FontName = QStringLiteral("DejaVu Serif");
    expected.FontSize = 12;
    expected.FontColor = 0x000080;
    expected.AddComment = false;
    expected.GrowDecisions = true;
    expected.WrapCaptions = 25;
    expected.SvgScreenStyle = true;
    EXPECT_EQ(settings, expected); // zoom back at 1.0, CODE details shown again
    // The file now has seventeen keys after LanguageID, colours in decimal and check boxes as 1 or
    // 0. For example, Yellow's 0x00FFFF is 65535 and Maroon's 0x000080 is 128.
    EXPECT_EQ(iniLines(), (QStringList{
                              QStringLiteral("LanguageID=3"),
                              QStringLiteral("BaseWidth=80"),
                              QStringLiteral("Indent=3"),
                              QStringLiteral("BaseHeight=24"),
                              QStringLiteral("SpaceVert=33"),
                              QStringLiteral("SpaceHorz=15"),
                              QStringLiteral("LineColor=8388608"),
                              QStringLiteral("IFColor=255"),
                              QStringLiteral("SelectedColor=65535"),
                              QStringLiteral("FontName=DejaVu Serif"),
                              QStringLiteral("FontSize=12"),
                              QStringLiteral("FontColor=128"),
                              QStringLiteral("AddCaption=1"),
                              QStringLiteral("AddComment=0"),
                              QStringLiteral("GrowDecisions=1"),
                              QStringLiteral("WrapCaptions=25"),
                              QStringLiteral("SvgScreenStyle=1"),
                              QStringLiteral("ChartStyle=0"),
                          }));
    // Reading the file back gives the same settings, so nothing is lost in the write.
    EXPECT_EQ(ReadSettings(iniPath), settings);
}

TEST_F(OptionsDialogTest, ReadableStyleBringsItsCaptionSettingsAlongAndIsWritten)
{
    // A file holding only the section header, so every value starts at its default.
    writeIni("[Main]\r\n");
    const int result = execWith([&] {
        EXPECT_EQ(dialog->chartStyleList()->currentText(), QStringLiteral("Classic"));
        // Index 1 is Readable. Choosing it turns on growing decisions and sets the wrap width to
        // 30.
        dialog->chartStyleList()->setCurrentIndex(1);
        EXPECT_EQ(dialog->chartStyleList()->currentText(), QStringLiteral("Readable"));
        EXPECT_TRUE(dialog->growDecisionsBox()->isChecked());
        EXPECT_EQ(dialog->wrapCaptionsEdit()->value(), 30);
        // Back to Classic and again to Readable, with a wrap width of the user's own on the way:
        // that one stays.
        dialog->chartStyleList()->setCurrentIndex(0);
        // Going back to Classic sets both caption options back to off and 0.
        EXPECT_FALSE(dialog->growDecisionsBox()->isChecked());
        EXPECT_EQ(dialog->wrapCaptionsEdit()->value(), 0);
        typeInto(dialog->wrapCaptionsEdit(), QStringLiteral("40"));
        dialog->chartStyleList()->setCurrentIndex(1);
        EXPECT_TRUE(dialog->growDecisionsBox()->isChecked());
        // The typed 40 wins over Readable's 30 on the way back.
        EXPECT_EQ(dialog->wrapCaptionsEdit()->value(), 40);
        dialog->okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(settings.ChartStyle, ChartStyles::Readable);
    EXPECT_TRUE(settings.GrowDecisions);
    EXPECT_EQ(settings.WrapCaptions, 40);
    // The style is written as its index, 1 for Readable.
    EXPECT_TRUE(iniLines().contains(QStringLiteral("ChartStyle=1")));
    EXPECT_EQ(ReadSettings(iniPath), settings);
}

TEST_F(OptionsDialogTest, OkWithoutChangesKeepsEverythingButZoomAndDetail)
{
    // Values the lists do not offer must come back from OK unchanged.
    settings.FontName = QStringLiteral("MS Sans Serif"); // not installed: must survive
    settings.LineColor = 0x123456;                       // not a named colour: must survive
    settings.Zoom = 0.5f;
    settings.DefaultShowDetail = false;
    TVornConfig expected = settings;
    expected.Zoom = 1.0f;
    expected.DefaultShowDetail = true;
    EXPECT_EQ(execWith([&] { dialog->okButton()->click(); }), QDialog::Accepted);
    EXPECT_EQ(settings, expected);
    // The odd font and colour also survive being written and read back.
    EXPECT_EQ(ReadSettings(iniPath), expected);
}

TEST_F(OptionsDialogTest, CancelLeavesTheSettingsAndTheFileAsTheyWere)
{
    // The file and the settings agree on BaseWidth 70 before the dialog opens.
    writeIni("[Main]\r\nBaseWidth=70\r\n");
    settings.BaseWidth = 70;
    settings.Zoom = 1.5f;
    const TVornConfig before = settings;
    const int result = execWith([&] {
        dialog->baseWidthEdit()->setValue(120);
        pick(dialog->ifColorList(), "Red");
        dialog->addCaptionBox()->setChecked(false);
        dialog->cancelButton()->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(settings, before);
    // The file is byte for byte what it was: Cancel writes nothing.
    EXPECT_EQ(iniText(), QByteArray("[Main]\r\nBaseWidth=70\r\n"));
}

TEST_F(OptionsDialogTest, DefaultAnsweredNoChangesNothing)
{
    settings.BaseWidth = 99;
    settings.IFColor = 0x0000FF;
    const TVornConfig before = settings;
    // The Default question will be answered No.
    answer = false;
    execWith([&] {
        // A field edited before Default keeps its edit (40) when the answer is No, and untouched
        // fields keep their values.
        dialog->baseHeightEdit()->setValue(40);
        dialog->defaultButton()->click();
        EXPECT_EQ(dialog->baseWidthEdit()->value(), 99);
        EXPECT_EQ(dialog->baseHeightEdit()->value(), 40);
    });
    // Exactly one question is asked, with this exact text including its carriage returns.
    EXPECT_EQ(questions, QStringList{QStringLiteral("\rAre you really want to restore the default ?\r")});
    EXPECT_EQ(settings, before);
}

TEST_F(OptionsDialogTest, DefaultAnsweredYesFillsTheDefaultsAndCancelKeepsTheSettingsInUse)
{
    writeIni("[Main]\r\nBaseWidth=99\r\nIFColor=255\r\n");
    // The settings in use come from the file: BaseWidth 99 and IFColor 255, which is Red.
    settings = ReadSettings(iniPath);
    settings.Zoom = 3.0f;
    const TVornConfig before = settings;
    answer = true;
    const int result = execWith([&] {
        const int drawn = dialog->previewDrawCount();
        dialog->defaultButton()->click();
        EXPECT_EQ(dialog->baseWidthEdit()->value(), 50);
        EXPECT_EQ(dialog->ifColorList()->currentText(), QStringLiteral("Lime"));
        // Filling in the defaults redraws the preview exactly once.
        EXPECT_EQ(dialog->previewDrawCount(), drawn + 1);
        dialog->cancelButton()->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(questions.size(), 1);
    // Cancel: the settings in use and the file are what they were when the dialog opened, and
    // the next opening shows them.
    EXPECT_EQ(settings, before);
    EXPECT_EQ(iniText(), QByteArray("[Main]\r\nBaseWidth=99\r\nIFColor=255\r\n"));
    // A third showing refills the fields from the unchanged settings, so 99 is back instead of the
    // defaults left in the fields.
    execWith([&] { EXPECT_EQ(dialog->baseWidthEdit()->value(), 99); });

    // Default then OK puts the defaults in use and in the file.
    execWith([&] {
        dialog->defaultButton()->click();
        dialog->okButton()->click();
    });
    // OK sets Zoom to 1.0, so the defaults are compared with Zoom set the same way.
    TVornConfig defaults = ReadSettings(QString());
    defaults.Zoom = 1.0f;
    EXPECT_EQ(settings, defaults);
    EXPECT_EQ(ReadSettings(iniPath).BaseWidth, 50);
}

TEST_F(OptionsDialogTest, HalfTypedValueIsRefusedWithTheInvalidInputMessage)
{
    // Each case leaves a field empty or below its minimum, for example 3 where Base Width starts
    // at 5.
    const struct
    {
        const char* field;
        std::function<QSpinBox*(TForm_Options&)> spin;
        QString typed;
    } cases[] = {
        {"Base Width emptied", [](TForm_Options& d) { return d.baseWidthEdit(); }, QString()},
        {"Base Width below its range", [](TForm_Options& d) { return d.baseWidthEdit(); },
         QStringLiteral("3")},
        {"Font Size emptied", [](TForm_Options& d) { return d.fontSizeEdit(); }, QString()},
        {"Indent emptied", [](TForm_Options& d) { return d.indentEdit(); }, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        messages.clear();
        const TVornConfig before = settings;
        const int result = execWith([&] {
            // The focus never leaves the field, so the spin box gets no chance to correct the text
            // before OK is pressed.
            typeInto(c.spin(*dialog), c.typed);
            // OK reached by its shortcut: the field keeps the focus and its text.
            dialog->okButton()->click();
            // Still visible after OK means the value was refused. execWith then cancels, which is
            // why the result is Rejected.
            EXPECT_TRUE(dialog->isVisible());
        });
        EXPECT_EQ(result, QDialog::Rejected);
        // Exactly one message per case; the list is cleared at the start of each round.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QStringLiteral("\r\r   ---   Input value is invalid!   ---    \r\r"));
        EXPECT_EQ(settings, before);
        // No file existed before this test, and none is written.
        EXPECT_FALSE(QFile::exists(iniPath));
    }
}

TEST_F(OptionsDialogTest, NumberBelowTheRangeIsBroughtToTheMinimumWhenTheFieldIsLeft)
{
    // Leaving a field corrects its value. Below the minimum becomes the minimum (3 becomes 5, 0
    // becomes 4). An emptied field gets back the value it held (50). Typing 999 stops at 99,
    // because a third 9 would exceed Base Height's 200.
    const struct
    {
        const char* field;
        std::function<QSpinBox*(TForm_Options&)> spin;
        QString typed;
        int value;
    } cases[] = {
        {"Base Width 3", [](TForm_Options& d) { return d.baseWidthEdit(); }, QStringLiteral("3"), 5},
        {"Font Size 0", [](TForm_Options& d) { return d.fontSizeEdit(); }, QStringLiteral("0"), 4},
        {"Base Height 150", [](TForm_Options& d) { return d.baseHeightEdit(); }, QStringLiteral("150"), 150},
        {"Base Height 999 (the last key is refused)", [](TForm_Options& d) { return d.baseHeightEdit(); },
         QStringLiteral("999"), 99},
        {"Base Width emptied", [](TForm_Options& d) { return d.baseWidthEdit(); }, QString(), 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        execWith([&] {
            // The dialog must be the active window for focus changes, and the correction they
            // trigger, to happen.
            QApplication::setActiveWindow(dialog.get());
            QSpinBox* spin = c.spin(*dialog);
            spin->setFocus();
            typeInto(spin, c.typed);
            // Moving the focus to Indent is what counts as leaving the edited field.
            dialog->indentEdit()->setFocus();
            EXPECT_EQ(spin->value(), c.value);
            EXPECT_TRUE(spin->hasAcceptableInput());
        });
    }
}

TEST_F(OptionsDialogTest, PreviewFollowsTheChartFieldsButNotTheCodeOptions)
{
    // Fills the fields from the settings without showing the dialog, so the preview has a starting
    // picture.
    dialog->setControlsFromSettings();
    const TVornConfig before = settings;
    const struct
    {
        const char* change;
        std::function<void(TForm_Options&)> apply;
        bool redrawn;
    } cases[] = {
        {"Base Width step", [](TForm_Options& d) { d.baseWidthEdit()->stepUp(); }, true},
        {"Base Height step", [](TForm_Options& d) { d.baseHeightEdit()->stepUp(); }, true},
        {"Horizontal Spacing step", [](TForm_Options& d) { d.spaceHorzEdit()->stepUp(); }, true},
        {"Vertical Spacing step", [](TForm_Options& d) { d.spaceVertEdit()->stepDown(); }, true},
        {"Line Color", [](TForm_Options& d) { pick(d.lineColorList(), "Blue"); }, true},
        {"IF Color", [](TForm_Options& d) { pick(d.ifColorList(), "Red"); }, true},
        {"Selected Color", [](TForm_Options& d) { pick(d.selectedColorList(), "Yellow"); }, true},
        {"Font Name", [](TForm_Options& d) { pick(d.fontNameList(), "DejaVu Serif"); }, true},
        {"Font Color", [](TForm_Options& d) { pick(d.fontColorList(), "Green"); }, true},
        {"Font Size step", [](TForm_Options& d) { d.fontSizeEdit()->stepUp(); }, true},
        {"Indent step", [](TForm_Options& d) { d.indentEdit()->stepUp(); }, false},
        {"Node Caption box", [](TForm_Options& d) { d.addCaptionBox()->toggle(); }, false},
        {"Node Comment box", [](TForm_Options& d) { d.addCommentBox()->toggle(); }, false},
    };
    // Each case starts from the previous case's state, so the changes add up through the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const QImage previous = dialog->previewImage();
        const int drawn = dialog->previewDrawCount();
        c.apply(*dialog);
        // A chart field redraws exactly once per change, and the picture differs from the one
        // before it.
        if (c.redrawn) {
            EXPECT_EQ(dialog->previewDrawCount(), drawn + 1);
            EXPECT_NE(dialog->previewImage(), previous);
        } else {
            // Code options leave the preview alone: the draw count stays where it was.
            EXPECT_EQ(dialog->previewDrawCount(), drawn);
        }
    }
    // The picture is drawn with the fields, the settings in use stay out of it.
    EXPECT_TRUE(containsColour(dialog->previewImage(), qRgb(255, 0, 0)));   // the IF in red
    EXPECT_TRUE(containsColour(dialog->previewImage(), qRgb(255, 255, 0))); // NO framed in yellow
    // Aqua, the Selected Color shown before the change to Yellow, is no longer in the picture.
    EXPECT_FALSE(containsColour(dialog->previewImage(), qRgb(0, 255, 255)));
    // The fields changed but the settings in use did not.
    EXPECT_EQ(settings, before);
}

TEST_F(OptionsDialogTest, PreviewFollowsTheCaptionOptionsButNotTheSvgLook)
{
    dialog->setControlsFromSettings();
    int drawn = dialog->previewDrawCount();
    // The sample's caption fits the fixed diamond: growing redraws it the same.
    const QImage fixed = dialog->previewImage();
    dialog->growDecisionsBox()->setChecked(true);
    EXPECT_EQ(dialog->previewDrawCount(), ++drawn);
    // The redraw produces a picture identical to the one before.
    EXPECT_EQ(dialog->previewImage(), fixed);
    // Wrapped at two characters, "TRUE" takes two lines, and the diamond grows to hold them.
    dialog->wrapCaptionsEdit()->setValue(2);
    EXPECT_EQ(dialog->previewDrawCount(), ++drawn);
    EXPECT_NE(dialog->previewImage(), fixed);
    EXPECT_GT(dialog->previewImage().height(), fixed.height());
    dialog->svgScreenStyleBox()->setChecked(true);
    // The SVG option does not touch the preview: no redraw is counted.
    EXPECT_EQ(dialog->previewDrawCount(), drawn);
}

TEST_F(OptionsDialogTest, UnwritableOptionsFileIsReportedAndTheNewSettingsStayInUse)
{
    // A plain file; its path is later used as if it were a folder.
    const QString notAFolder = dir.filePath(QStringLiteral("plain-file"));
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct
    {
        const char* name;
        QString path;
    } cases[] = {
        {"the path is a folder", dir.path()},
        {"the folder is a file", notAFolder + QStringLiteral("/Options.ini")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The new path only takes effect in a new dialog, so makeDialog follows.
        iniPath = c.path;
        settings = TVornConfig();
        settings.Zoom = 2.0f;
        messages.clear();
        makeDialog();
        const int result = execWith([&] {
            dialog->baseWidthEdit()->setValue(77);
            dialog->okButton()->click();
        });
        // OK still succeeds even though the write failed. The new BaseWidth is in use and Zoom is
        // back at 1.0.
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(settings.BaseWidth, 77);
        EXPECT_EQ(settings.Zoom, 1.0f);
        ASSERT_EQ(messages.size(), 1u);
        // A single warning reports the failure.
        EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
        const QString& text = messages[0].text;
        // The message quotes the path and follows it with a colon.
        EXPECT_TRUE(text.contains(QLatin1Char('"') + c.path + QStringLiteral("\": "))) << text.toStdString();
        // The reason follows the file name.
        const QString reason = text.section(QStringLiteral("\": "), 1).section(QLatin1Char('\n'), 0, 0);
        // The text after the quoted name, up to the first line break, must be more than a few
        // characters, so an actual reason is given.
        EXPECT_GT(reason.size(), 3) << text.toStdString();
    }
}

TEST_F(OptionsDialogTest, FieldsAreLabelledAndLimitedAsAUserReadsThem)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Options"));
    // The 0, 0 limits of non-spin rows are never checked; ranges apply only to spin fields.
    const struct
    {
        const char* label;
        std::function<QWidget*(TForm_Options&)> field;
        int minimum;
        int maximum;
    } rows[] = {
        {"Base Width :", [](TForm_Options& d) { return d.baseWidthEdit(); }, 5, 300},
        {"Base Height :", [](TForm_Options& d) { return d.baseHeightEdit(); }, 3, 200},
        {"Horizontal Spacing :", [](TForm_Options& d) { return d.spaceHorzEdit(); }, 2, 100},
        {"Vertical Spacing :", [](TForm_Options& d) { return d.spaceVertEdit(); }, 2, 100},
        {"Line Color :", [](TForm_Options& d) { return d.lineColorList(); }, 0, 0},
        {"IF Color :", [](TForm_Options& d) { return d.ifColorList(); }, 0, 0},
        {"Selected Color :", [](TForm_Options& d) { return d.selectedColorList(); }, 0, 0},
        {"Font Name :", [](TForm_Options& d) { return d.fontNameList(); }, 0, 0},
        {"Font Color :", [](TForm_Options& d) { return d.fontColorList(); }, 0, 0},
        {"Font Size :", [](TForm_Options& d) { return d.fontSizeEdit(); }, 4, 72},
        {"Wrap captions wider than :", [](TForm_Options& d) { return d.wrapCaptionsEdit(); }, 0,
         MaxWrapColumns},
        {"Indent", [](TForm_Options& d) { return d.indentEdit(); }, 1, 12},
    };
    // The dialog is shown so that its layout gives the fields real positions.
    dialog->show();
    int previousTop = -1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        QWidget* field = row.field(*dialog);
        QLabel* label = nullptr;
        // A label belongs to a field by its buddy. If none is found, the row fails.
        for (QLabel* l : dialog->findChildren<QLabel*>()) {
            if (l->buddy() == field)
                label = l;
        }
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QLatin1String(row.label));
        const int top = field->mapTo(dialog.get(), QPoint()).y();
        // Each field must sit strictly lower than the one before it.
        EXPECT_GT(top, previousTop) << "rows run top to bottom in this order";
        previousTop = top;
        if (auto* spin = qobject_cast<QSpinBox*>(field)) {
            EXPECT_EQ(spin->minimum(), row.minimum);
            EXPECT_EQ(spin->maximum(), row.maximum);
        }
    }
    EXPECT_EQ(dialog->addCaptionBox()->text(), QStringLiteral("Generate with Node Caption"));
    EXPECT_EQ(dialog->addCommentBox()->text(), QStringLiteral("Generate with Node Comment"));
    EXPECT_EQ(dialog->growDecisionsBox()->text(), QStringLiteral("Grow decisions to fit their text"));
    EXPECT_EQ(dialog->svgScreenStyleBox()->text(), QStringLiteral("SVG in the chart's colours and font"));
    // The check boxes stand below the fields, the chart's two above the code options.
    const auto top = [&](QWidget* w) { return w->mapTo(dialog.get(), QPoint()).y(); };
    // The grow box sits below the last row of fields, Indent.
    EXPECT_GT(top(dialog->growDecisionsBox()), previousTop);
    EXPECT_LT(top(dialog->growDecisionsBox()), top(dialog->svgScreenStyleBox()));
    EXPECT_LT(top(dialog->svgScreenStyleBox()), top(dialog->addCaptionBox()));
    EXPECT_EQ(dialog->okButton()->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(dialog->defaultButton()->text(), QStringLiteral("Default"));
    // The three buttons run left to right: Default, OK, Cancel.
    EXPECT_LT(dialog->defaultButton()->x(), dialog->okButton()->x());
    EXPECT_LT(dialog->okButton()->x(), dialog->cancelButton()->x());
    // The font list draws each family in its own face.
    EXPECT_EQ(dialog->fontNameList()->findText(QStringLiteral("DejaVu Serif")) >= 0, true);
    // This only checks that the font list uses a delegate other than a plain QItemDelegate.
    EXPECT_NE(dialog->fontNameList()->itemDelegate()->metaObject()->className(), QByteArray("QItemDelegate"));
}

TEST_F(OptionsDialogTest, EscCancelsEnterConfirmsAndTabWalksTheFieldsTopToBottom)
{
    EXPECT_EQ(execWith([&] {
                  dialog->baseWidthEdit()->setValue(60);
                  QTest::keyClick(dialog.get(), Qt::Key_Escape);
              }),
              QDialog::Rejected);
    // Escape rejects the dialog, so BaseWidth keeps its default of 50 despite the edit to 60.
    EXPECT_EQ(settings.BaseWidth, 50);

    // The walk ends back at Base Width: Tab from Cancel wraps around to the first field.
    const QList<QWidget*> order{
        dialog->baseWidthEdit(),     dialog->baseHeightEdit(),   dialog->spaceHorzEdit(),
        dialog->spaceVertEdit(),     dialog->lineColorList(),    dialog->ifColorList(),
        dialog->selectedColorList(), dialog->fontNameList(),     dialog->fontColorList(),
        dialog->fontSizeEdit(),      dialog->chartStyleList(),   dialog->wrapCaptionsEdit(),
        dialog->indentEdit(),        dialog->growDecisionsBox(), dialog->svgScreenStyleBox(),
        dialog->addCaptionBox(),     dialog->addCommentBox(),    dialog->defaultButton(),
        dialog->okButton(),          dialog->cancelButton(),     dialog->baseWidthEdit()};
    QList<QWidget*> walked;
    const int result = execWith([&] {
        // Focus only moves within the active window.
        QApplication::setActiveWindow(dialog.get());
        dialog->baseWidthEdit()->setFocus();
        for (qsizetype i = 0; i < order.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            // A spin field's focus sits in its line edit.
            while (focus && !order.contains(focus))
                focus = focus->parentWidget();
            walked << focus;
            // With 21 entries there are 20 Tab presses; the last entry is only checked, not left.
            if (i + 1 < order.size())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Enter in a field confirms the dialog: OK is the default button.
        EXPECT_TRUE(dialog->okButton()->isDefault());
        typeInto(dialog->baseWidthEdit(), QStringLiteral("65"));
        // Return in the spin field accepts the dialog with 65 and writes the file.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(walked, order);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(settings.BaseWidth, 65);
    EXPECT_TRUE(QFile::exists(iniPath));
}

TEST_F(OptionsDialogTest, FixedSizeFitsItsContentsOnA1366By768ScreenAndIsCentred)
{
    execWith([&] {
        // The frame geometry includes the window frame, so the check covers the size the user
        // actually sees.
        const QSize size = dialog->frameGeometry().size();
        EXPECT_LE(size.width(), 1366);
        EXPECT_LE(size.height(), 768 - 40); // room for a task bar
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_EQ(dialog->size(), dialog->sizeHint()); // as large as its contents need
        const QRect screen = dialog->screen()->availableGeometry();
        // Centred up to the window frame, which is known only once the window is up.
        const QPoint offset = dialog->frameGeometry().center() - screen.center();
        // The centre may be off by at most 4 pixels in each direction.
        EXPECT_LE(std::abs(offset.x()), 4);
        EXPECT_LE(std::abs(offset.y()), 4);
    });
}

} // namespace
} // namespace ostrel
