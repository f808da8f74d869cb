// The Code page: generation into the editor with the code options, the highlighting that follows
// the language without touching the text, the font and the line numbers, the copy key, blank
// detection and saving with CR LF line breaks.
#include "ui/CodePage.h"
#include "codegen/CodeGenerator.h"
#include "model/ProjectDocument.h"
#include "model/RepairNode.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>
#include <Qsci/qscilexer.h>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

namespace ostrel {
namespace {

// Checks the code page on its own. SetUp loads the bubble-sort example and repairs it. Most tests
// then compare the editor's bytes with what GenerateCode writes for the same root, unit and
// options, so the page is measured against the generator rather than against fixed text. styleOf
// forces a full colourise and then asks Scintilla for the style at a word's byte offset. The other
// tests drive the editor directly with setText, selections and key clicks to check the margin,
// copying, blank detection, CR LF saving, failure messages and the markers for run lines and
// selected nodes.
const LanguageItem& language(const char* text)
{
    const LanguageItem* item = findLanguageByText(QLatin1String(text));
    // A non-fatal check, because gtest's fatal ASSERT macros can only be used in functions
    // returning void; the streamed text names the language that was looked up.
    EXPECT_NE(item, nullptr) << text;
    return *item;
}

QByteArray editorBytes(const CodePage& page)
{
    // Bytes, so they can be compared directly with the generator's std::string output, and so that
    // indexOf in styleOf yields the byte offsets Scintilla positions use.
    return page.editor()->text().toUtf8();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A failed open is recorded, and readAll then returns an empty array, so the test reports a
    // content mismatch instead of stopping.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class CodePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fatal here, so no test runs against an empty document if the example cannot be read.
        ASSERT_TRUE(document.load(QStringLiteral(OSTREL_EXAMPLES "/bubble-sort.xml")).ok());
        // Repairs the loaded tree before any test uses it; both the page and reference() then
        // generate from the same repaired root.
        RepairNode(document.root());
    }

    // What the generator itself writes for these options, as the reference for the page.
    QByteArray reference(const LanguageItem& item, const TCodeGenOptions& options)
    {
        std::string out;
        // item.unit chooses the generator's target language; a failed generation is recorded and
        // leaves out empty.
        EXPECT_TRUE(GenerateCode(document.root(), item.unit, options, out).ok());
        return QByteArray::fromStdString(out);
    }

    // The style the lexer gave the first occurrence of `word` in the editor.
    int styleOf(const char* word)
    {
        QsciScintilla* e = page.editor();
        // SCI_COLOURISE from 0 to -1 styles the whole text at once; without it, text that has not
        // been painted yet may still carry the default style.
        e->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        // A byte offset into the UTF-8 text, which is the unit SCI_GETSTYLEAT takes; a word that
        // is not found gives -1 and fails the check below.
        const qsizetype at = editorBytes(page).indexOf(word);
        EXPECT_GE(at, 0) << word;
        return int(e->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
    }

    // The project tree the tests generate from, loaded fresh for each test by SetUp.
    ProjectDocument document;
    // A new page per test, so editor text, lexer and markers never carry over between tests.
    CodePage page;
};

TEST_F(CodePageTest, GenerateFillsTheEditorWithTheLanguagesCodeAndTheSettingsCodeOptions)
{
    TVornConfig settings;
    settings.Indent = 2;
    settings.AddCaption = false;
    settings.AddComment = true;
    // Changed only to show that a field outside the three code options has no effect on the
    // generated text.
    settings.BaseWidth = 120; // chart settings play no part in the code
    // The options generate() is expected to derive from settings: the same Indent, AddCaption and
    // AddComment values.
    TCodeGenOptions options;
    options.Indent = 2;
    options.AddCaption = false;
    options.AddComment = true;

    for (const char* text : {"Java", "C/Cpp", "CSharp", "Delphi", "JavaScript"}) {
        SCOPED_TRACE(text);
        // Filled with other text first, so the comparison proves generate() replaces the whole
        // editor contents rather than adding to them.
        page.editor()->setText(QStringLiteral("old text"));
        ASSERT_TRUE(page.generate(document.root(), language(text), settings).ok());
        const QByteArray expected = reference(language(text), options);
        EXPECT_EQ(editorBytes(page), expected);
        // Captions are off: no caption comment such as "//Assume sorted".
        EXPECT_FALSE(expected.contains("Assume sorted"));
    }
}

TEST_F(CodePageTest, CSharpGivesItsOwnTextWithTheHighlightingOfCCpp)
{
    const TVornConfig settings;
    page.setLanguage(language("C/Cpp"));
    ASSERT_TRUE(page.generate(document.root(), language("C/Cpp"), settings).ok());
    // Records the lexer name used for C/Cpp, so C# can be checked against the same name.
    const QString cppLexer = QString::fromLatin1(page.editor()->lexer()->language());

    page.setLanguage(language("CSharp"));
    ASSERT_TRUE(page.generate(document.root(), language("CSharp"), settings).ok());
    // Built from a default TVornConfig's fields, so the reference uses exactly the options the
    // page received through settings.
    TCodeGenOptions options;
    options.AddCaption = settings.AddCaption;
    options.AddComment = settings.AddComment;
    options.Indent = settings.Indent;
    EXPECT_EQ(editorBytes(page), reference(language("CSharp"), options));
    EXPECT_EQ(QString::fromLatin1(page.editor()->lexer()->language()), cppLexer);
}

TEST_F(CodePageTest, LanguageChangeSwitchesTheHighlightingAndKeepsTheText)
{
    const struct
    {
        const char* text;
        const char* lexer;
    } cases[] = {
        {"Java", "Java"},
        {"C/Cpp", "C++"},
        {"CSharp", "C++"},
        {"Delphi", "Pascal"},
        {"JavaScript", "JavaScript"},
        {"Python", "Python"},
    };
    // Generated once as Delphi; the loop below only switches languages and never regenerates.
    ASSERT_TRUE(page.generate(document.root(), language("Delphi"), TVornConfig()).ok());
    // A hand-typed line makes the text differ from any generator output, so a setLanguage that
    // regenerated would be caught.
    page.editor()->insertAt(QStringLiteral("// typed by hand\r\n"), 0, 0);
    const QByteArray shown = editorBytes(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        page.setLanguage(language(c.text));
        ASSERT_NE(page.editor()->lexer(), nullptr);
        EXPECT_STREQ(page.editor()->lexer()->language(), c.lexer);
        EXPECT_EQ(editorBytes(page), shown);
    }
}

TEST_F(CodePageTest, KeywordsCommentsAndNumbersAreStyledByTheCurrentLanguage)
{
    page.setLanguage(language("Delphi"));
    ASSERT_TRUE(page.generate(document.root(), language("Delphi"), TVornConfig()).ok());
    // Each lookup finds the word's first occurrence and reads the style at its first byte.
    EXPECT_EQ(styleOf("repeat"), QsciLexerPascal::Keyword);
    EXPECT_EQ(styleOf("//Until a pass"), QsciLexerPascal::CommentLine);
    // Keyword colour must differ from both plain text and comments, otherwise the styles would
    // exist but look the same.
    const QColor keyword = page.editor()->lexer()->color(QsciLexerPascal::Keyword);
    EXPECT_NE(keyword, page.editor()->lexer()->color(QsciLexerPascal::Default));
    EXPECT_NE(keyword, page.editor()->lexer()->color(QsciLexerPascal::CommentLine));

    // The same text, now read as C: "repeat" is no keyword there, "while" of the C code is.
    page.setLanguage(language("C/Cpp"));
    ASSERT_TRUE(page.generate(document.root(), language("C/Cpp"), TVornConfig()).ok());
    EXPECT_EQ(styleOf("while"), QsciLexerCPP::Keyword);
    EXPECT_EQ(styleOf("Swapped"), QsciLexerCPP::Identifier);
    EXPECT_EQ(styleOf("5, 3"), QsciLexerCPP::Number);
    // The background of these three styles must stay white under the C++ lexer as well.
    for (int style : {int(QsciLexerCPP::Default), int(QsciLexerCPP::Keyword), int(QsciLexerCPP::CommentLine)})
        EXPECT_EQ(page.editor()->lexer()->paper(style), QColor(Qt::white)) << style;
}

TEST_F(CodePageTest, CodeAndLineNumbersUseCourierNewOrItsMetricTwinAt13Pixels)
{
    const bool hasCourier =
        QFontDatabase::families().contains(QStringLiteral("Courier New"), Qt::CaseInsensitive);
    const QString family = hasCourier ? QStringLiteral("Courier New") : QStringLiteral("Liberation Mono");
    EXPECT_EQ(CodePage::codeFont().family(), family);
    // QFontInfo reports the font actually matched, so this checks the resolved pixel size, not
    // just the requested one.
    EXPECT_EQ(QFontInfo(CodePage::codeFont()).pixelSize(), 13);

    for (const char* text : {"C/Cpp", "Delphi", "Java"}) {
        SCOPED_TRACE(text);
        page.setLanguage(language(text));
        QsciLexer* lexer = page.editor()->lexer();
        // A sample of style numbers from each lexer; every one must use the code font family.
        for (int style : {0, 1, 5, 9})
            EXPECT_EQ(lexer->font(style).family(), family) << style;
        // SCI_STYLEGETFONT copies the font name of the line-number style into this buffer;
        // zero-filling it keeps the result null-terminated.
        char name[128] = {};
        page.editor()->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT,
                                     static_cast<unsigned long>(QsciScintillaBase::STYLE_LINENUMBER), name);
        EXPECT_EQ(QString::fromUtf8(name), family);
    }
}

TEST_F(CodePageTest, LineNumberMarginIsWideEnoughForTheLineCount)
{
    QsciScintilla* e = page.editor();
    auto marginWidth = [e] { return int(e->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL)); };
    auto textWidth = [e](const char* digits) {
        return int(e->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                    static_cast<unsigned long>(QsciScintillaBase::STYLE_LINENUMBER), digits));
    };
    EXPECT_TRUE(e->marginLineNumbers(0));
    e->setText(QStringLiteral("a\r\nb\r\nc"));
    const int small = marginWidth();
    // With three lines the margin must still fit a single digit in the line-number style.
    EXPECT_GE(small, textWidth("9"));

    QString many;
    // 120000 copies of "x\r\n" give 120001 lines, since an empty line follows the last break, so
    // the widest number has six digits.
    for (int i = 0; i < 120000; ++i)
        many += QStringLiteral("x\r\n");
    e->setText(many);
    EXPECT_GT(marginWidth(), small);
    EXPECT_GE(marginWidth(), textWidth("120001"));
}

TEST_F(CodePageTest, CtrlCAndCtrlAltCBothCopyTheSelection)
{
    QsciScintilla* e = page.editor();
    e->setText(QStringLiteral("int selected = 1;"));
    QClipboard* clipboard = QApplication::clipboard();
    for (const Qt::KeyboardModifiers keys :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::AltModifier}) {
        e->setSelection(0, 4, 0, 12);
        // The clipboard is reset before each key, so a key that copies nothing leaves "before" and
        // fails the check.
        clipboard->setText(QStringLiteral("before"));
        QTest::keyClick(e, Qt::Key_C, keys);
        EXPECT_EQ(clipboard->text(), QStringLiteral("selected"));
        // The text must be unchanged, which shows the key copied rather than cut.
        EXPECT_EQ(e->text(), QStringLiteral("int selected = 1;"));
    }
}

TEST_F(CodePageTest, BlankMeansNothingButBlanksLineBreaksAndControlCharacters)
{
    const struct
    {
        QString text;
        bool blank;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("   "), true},
        {QStringLiteral("\r\n\r\n\n\r"), true},
        {QStringLiteral(" \t\r\n \x01\x1f "), true},
        {QStringLiteral("\r\n  ;\r\n"), false},
        {QStringLiteral("x"), false},
        {QString::fromUtf8("\r\n\xc3\xa9"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        page.editor()->setText(c.text);
        EXPECT_EQ(page.isBlank(), c.blank);
    }
}

TEST_F(CodePageTest, SaveWritesEveryLineBreakAsCrLf)
{
    QTemporaryDir dir;
    const struct
    {
        QString text;
        QByteArray file;
    } cases[] = {
        {QStringLiteral("a\r\nb\nc\rd"), "a\r\nb\r\nc\r\nd"},
        {QStringLiteral("last line ends\n"), "last line ends\r\n"},
        {QStringLiteral("\n\n"), "\r\n\r\n"},
        {QString(), ""},
        {QString::fromUtf8("s := 'gr\xc3\xbc\xc3\x9f';\r"), "s := 'gr\xc3\xbc\xc3\x9f';\r\n"},
    };
    // One path for all cases, so each save must replace the previous case's file completely.
    const QString path = dir.filePath(QStringLiteral("out.pas"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        page.editor()->setText(c.text);
        ASSERT_TRUE(page.saveText(path).ok());
        EXPECT_EQ(readFile(path), c.file);
    }
}

TEST_F(CodePageTest, SavedGeneratedCodeIsExactlyWhatTheGeneratorWrote)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bubble.java"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'z')); // a longer file is replaced completely
    old.close();
    ASSERT_TRUE(page.generate(document.root(), language("Java"), TVornConfig()).ok());
    ASSERT_TRUE(page.saveText(path).ok());
    // Default TCodeGenOptions stand for the default TVornConfig passed to generate().
    EXPECT_EQ(readFile(path), reference(language("Java"), TCodeGenOptions()));
}

TEST_F(CodePageTest, FailuresLeaveTheEditorAndTheFileAloneAndSayWhy)
{
    page.editor()->setText(QStringLiteral("kept"));

    // An IF without its branches: the generator cannot reach the YES branch.
    pugi::xml_document broken;
    // A hand-built tree: a Root holding a single IF element with no branch children.
    pugi::xml_node root = broken.append_child("Root");
    root.append_attribute("Mode") = "0";
    root.append_child("IF").append_attribute("Mode") = "301";
    const Result generated = page.generate(root, language("C/Cpp"), TVornConfig());
    EXPECT_FALSE(generated.ok());
    EXPECT_FALSE(generated.error().isEmpty());
    // The failed generation must leave the editor's earlier text in place.
    EXPECT_EQ(page.editor()->text(), QStringLiteral("kept"));

    QTemporaryDir dir;
    // A plain file that the first path below treats as a folder, so the save cannot create out.c
    // under it.
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("unchanged");
    file.close();
    // The second path is the temporary folder itself, which cannot be opened as a file.
    for (const QString& path : {notAFolder + QStringLiteral("/out.c"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        const Result saved = page.saveText(path);
        EXPECT_FALSE(saved.ok());
        EXPECT_TRUE(saved.error().contains(path));
        // The message must carry a reason after the path instead of stopping at a colon.
        EXPECT_FALSE(saved.error().trimmed().endsWith(QLatin1Char(':'))) << "no reason given";
    }
    EXPECT_EQ(readFile(notAFolder), QByteArray("unchanged"));
}

TEST_F(CodePageTest, RunStepMarkIsItsOwnAndLeavesTheSelectedNodesMarkAlone)
{
    ASSERT_TRUE(page.generate(document.root(), language("C/Cpp"), TVornConfig()).ok());
    QsciScintilla* e = page.editor();
    auto marks = [e](int line) {
        // SCI_MARKERGET returns the bitmask of markers on a line; tests count lines from 1,
        // Scintilla from 0.
        return unsigned(
            e->SendScintilla(QsciScintillaBase::SCI_MARKERGET, static_cast<unsigned long>(line - 1)));
    };
    // The last node in the line map, used as the selected node.
    const std::vector<int> path = page.lineMap().nodes().back();
    page.highlightNode(path, false);
    const std::vector<int> nodeLines = page.highlightedLines();
    ASSERT_FALSE(nodeLines.empty());
    EXPECT_EQ(nodeLines, page.lineMap().linesOf(path));
    // The marker bits on the node's first line make up the node mark; every other bit counts as a
    // run mark.
    const unsigned nodeMark = marks(nodeLines.front());
    EXPECT_NE(nodeMark, 0u);

    page.setRunLines({2, 3});
    for (int line : {2, 3}) {
        // Each run line carries some bit outside the node mark.
        EXPECT_NE(marks(line) & ~nodeMark, 0u) << line;
        // The node mark stays only on lines that belong to the node, so run marks neither add nor
        // remove it.
        EXPECT_EQ(marks(line) & nodeMark,
                  std::count(nodeLines.begin(), nodeLines.end(), line) ? nodeMark : 0u);
    }
    EXPECT_EQ(marks(nodeLines.front()) & nodeMark, nodeMark);
    page.setRunLines({});
    // Clearing the run lines removes only the run mark; the node's mark is left as it was.
    EXPECT_EQ(marks(2) & ~nodeMark, 0u);
    EXPECT_EQ(marks(nodeLines.front()), nodeMark);
    EXPECT_FALSE(page.isEdited()) << "marks are no edit";
}

} // namespace
} // namespace ostrel
