/*
 * The code page: a QScintilla editor that shows the code generated from the document tree, with an
 * edit bar that appears once that code is changed by hand. generate produces the text and a
 * LineMap, and showCode puts the text into the editor by replacing only the lines that differ,
 * then clears the undo history, the edit error and the node marks. textEdited compares the buffer
 * byte for byte with the last generated text to switch the edited state, the bar and
 * editedChanged. While the code is unedited, a caret move reports a 1-based line through
 * lineChosen, and highlightNode and setRunLines mark lines through the LineMap. Apply and
 * Ctrl+Return emit applyRequested, showEditError marks a failed apply, and discardEdits brings the
 * generated text back.
 */
#include "ui/CodePage.h"

#include "codegen/CodeGenerator.h"
#include "ui/SourceExport.h"

#include <QAction>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerpython.h>
#include <Qsci/qsciscintilla.h>
#include <Qsci/qscistyle.h>

#include <algorithm>
#include <cstring>

namespace ostrel {

namespace {

// A light scheme in the spirit of the usual IDE defaults: dark text on white, blue keywords,
// green comments, red strings.
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kText(0x1E, 0x1E, 0x1E);
const QColor kKeyword(0x00, 0x33, 0xB3);
const QColor kType(0x7A, 0x3E, 0x9D);
const QColor kComment(0x3B, 0x7D, 0x3B);
const QColor kDocComment(0x3F, 0x5F, 0xBF);
const QColor kString(0xA3, 0x15, 0x15);
const QColor kNumber(0x17, 0x50, 0xEB);
const QColor kPreprocessor(0x9E, 0x6A, 0x03);
const QColor kOperator(0x44, 0x44, 0x44);
const QColor kCurrentLine(0xF1, 0xF5, 0xFB);
const QColor kSelection(0xAD, 0xD6, 0xFF);
const QColor kMarginPaper(0xF4, 0xF4, 0xF4);
const QColor kMarginText(0x99, 0x99, 0x99);
const QColor kBraceMatch(0xDC, 0xE8, 0xF6);
// The selected node's lines, the bar beside its whole statement, a run's current step and an
// error in edited code.
const QColor kNodeLine(0xFF, 0xF4, 0xC8);
const QColor kNodeSpan(0x3D, 0x7E, 0xDB);
const QColor kRunLine(0xD9, 0xF2, 0xD9);
const QColor kRunArrow(0x2E, 0x8B, 0x2E);
const QColor kErrorLine(0xFB, 0xDA, 0xDA);
const QColor kErrorText(0xB0, 0x1C, 0x1C);
const QColor kEditBar(0xFF, 0xF8, 0xE1);

// Marker numbers; a higher number is drawn over a lower one.
constexpr int kNodeLineMarker = 0;
constexpr int kNodeSpanMarker = 1;
constexpr int kRunLineMarker = 2;
constexpr int kRunArrowMarker = 3;
constexpr int kErrorLineMarker = 4;
constexpr int kErrorSignMarker = 5;
// The margin beside the line numbers that holds the bar, the arrow and the error sign.
constexpr int kSymbolMargin = 1;

// Shown in the edit bar, and put back there by clearEditError once an error message is gone.
const char* const kEditedMessage =
    "The code has been edited. Apply reads it into the tree; Discard brings back the generated code.";

// Returns a copy of base, so the caller's font is left unchanged.
QFont styled(const QFont& base, bool bold, bool italic)
{
    QFont font = base;
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Every style in the code font, on white, in the text colour; the styles that matter get their
// colours afterwards.
void prepareLexer(QsciLexer* lexer, const QFont& font)
{
    // Style -1 stands for every style of the lexer, so a style that is not named afterwards keeps
    // these settings.
    lexer->setDefaultFont(font);
    lexer->setDefaultPaper(kPaper);
    lexer->setDefaultColor(kText);
    lexer->setFont(font, -1);
    lexer->setPaper(kPaper, -1);
    lexer->setColor(kText, -1);
}

void setStyle(QsciLexer* lexer, int style, const QColor& color, const QFont& font)
{
    // Sets colour and font only; the paper stays the white set by prepareLexer.
    lexer->setColor(color, style);
    lexer->setFont(font, style);
}

// C++, Java and JavaScript share one lexer family and so one set of style numbers.
QsciLexer* makeCppFamilyLexer(QsciLexerCPP* lexer, const QFont& font)
{
    // Returns the lexer it was given, so the constructor can keep the C++, Java and JavaScript
    // lexers all in QsciLexer pointers.
    prepareLexer(lexer, font);
    const QFont plain = font;
    const QFont bold = styled(font, true, false);
    const QFont italic = styled(font, false, true);
    setStyle(lexer, QsciLexerCPP::Keyword, kKeyword, bold);
    setStyle(lexer, QsciLexerCPP::KeywordSet2, kType, plain);
    setStyle(lexer, QsciLexerCPP::GlobalClass, kType, plain);
    setStyle(lexer, QsciLexerCPP::Comment, kComment, italic);
    setStyle(lexer, QsciLexerCPP::CommentLine, kComment, italic);
    setStyle(lexer, QsciLexerCPP::CommentDoc, kDocComment, italic);
    setStyle(lexer, QsciLexerCPP::CommentLineDoc, kDocComment, italic);
    setStyle(lexer, QsciLexerCPP::CommentDocKeyword, kDocComment, styled(font, true, true));
    setStyle(lexer, QsciLexerCPP::CommentDocKeywordError, kString, italic);
    setStyle(lexer, QsciLexerCPP::PreProcessorComment, kComment, italic);
    setStyle(lexer, QsciLexerCPP::PreProcessorCommentLineDoc, kDocComment, italic);
    setStyle(lexer, QsciLexerCPP::TaskMarker, kComment, styled(font, true, true));
    // Every kind of quoted text, including UUIDs, regular expressions and escape sequences, gets
    // the string colour.
    for (int style : {QsciLexerCPP::DoubleQuotedString, QsciLexerCPP::SingleQuotedString,
                      QsciLexerCPP::UnclosedString, QsciLexerCPP::VerbatimString, QsciLexerCPP::RawString,
                      QsciLexerCPP::TripleQuotedVerbatimString, QsciLexerCPP::HashQuotedString,
                      QsciLexerCPP::UUID, QsciLexerCPP::Regex, QsciLexerCPP::EscapeSequence})
        setStyle(lexer, style, kString, plain);
    setStyle(lexer, QsciLexerCPP::Number, kNumber, plain);
    setStyle(lexer, QsciLexerCPP::UserLiteral, kNumber, plain);
    setStyle(lexer, QsciLexerCPP::PreProcessor, kPreprocessor, plain);
    setStyle(lexer, QsciLexerCPP::Operator, kOperator, plain);
    // The lexer's own unclosed string runs a coloured band to the window's edge.
    lexer->setEolFill(false, QsciLexerCPP::UnclosedString);
    // Generated code has no #if blocks to grey out.
    lexer->setStylePreprocessor(false);
    return lexer;
}

// Pascal has its own style numbers; inline assembler gets the type colour.
QsciLexer* makePascalLexer(QsciLexerPascal* lexer, const QFont& font)
{
    prepareLexer(lexer, font);
    const QFont plain = font;
    const QFont italic = styled(font, false, true);
    setStyle(lexer, QsciLexerPascal::Keyword, kKeyword, styled(font, true, false));
    for (int style :
         {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis, QsciLexerPascal::CommentLine})
        setStyle(lexer, style, kComment, italic);
    for (int style :
         {QsciLexerPascal::SingleQuotedString, QsciLexerPascal::UnclosedString, QsciLexerPascal::Character})
        setStyle(lexer, style, kString, plain);
    setStyle(lexer, QsciLexerPascal::Number, kNumber, plain);
    setStyle(lexer, QsciLexerPascal::HexNumber, kNumber, plain);
    setStyle(lexer, QsciLexerPascal::PreProcessor, kPreprocessor, plain);
    setStyle(lexer, QsciLexerPascal::PreProcessorParenthesis, kPreprocessor, plain);
    setStyle(lexer, QsciLexerPascal::Operator, kOperator, plain);
    setStyle(lexer, QsciLexerPascal::Asm, kType, plain);
    lexer->setEolFill(false, QsciLexerPascal::UnclosedString);
    return lexer;
}

// Python's f-strings are coloured like the other strings.
QsciLexer* makePythonLexer(QsciLexerPython* lexer, const QFont& font)
{
    prepareLexer(lexer, font);
    const QFont plain = font;
    const QFont italic = styled(font, false, true);
    setStyle(lexer, QsciLexerPython::Keyword, kKeyword, styled(font, true, false));
    for (int style : {QsciLexerPython::Comment, QsciLexerPython::CommentBlock})
        setStyle(lexer, style, kComment, italic);
    for (int style : {QsciLexerPython::DoubleQuotedString, QsciLexerPython::SingleQuotedString,
                      QsciLexerPython::TripleSingleQuotedString, QsciLexerPython::TripleDoubleQuotedString,
                      QsciLexerPython::UnclosedString, QsciLexerPython::DoubleQuotedFString,
                      QsciLexerPython::SingleQuotedFString, QsciLexerPython::TripleSingleQuotedFString,
                      QsciLexerPython::TripleDoubleQuotedFString})
        setStyle(lexer, style, kString, plain);
    setStyle(lexer, QsciLexerPython::Number, kNumber, plain);
    setStyle(lexer, QsciLexerPython::Operator, kOperator, plain);
    setStyle(lexer, QsciLexerPython::Decorator, kPreprocessor, plain);
    lexer->setEolFill(false, QsciLexerPython::UnclosedString);
    // Generated code is indented with spaces throughout: no warnings about mixed indentation.
    lexer->setIndentationWarning(QsciLexerPython::NoWarning);
    return lexer;
}

} // namespace

QFont CodePage::codeFont()
{
    // Ask for the family by its installed name only: the font database also answers yes for
    // "Courier New" when fontconfig merely maps it to something else.
    const QStringList families = QFontDatabase::families();
    // Tried in order: Courier New, then Liberation Mono, then the system's fixed-pitch font.
    QString family = QStringLiteral("Courier New");
    if (!families.contains(family, Qt::CaseInsensitive)) {
        family = QStringLiteral("Liberation Mono");
        if (!families.contains(family, Qt::CaseInsensitive))
            family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }
    QFont font(family);
    // 13 pixels, given in points: the editor passes styles' sizes on to its drawing in points, and
    // a font sized in pixels reaches it with no size at all.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Example: at 96 dpi, 13 × 72 / 96 = 9.75 points, which is 13 pixels on that screen; at 144
    // dpi it is 6.5 points. A missing screen, or a dpi of zero or less, counts as 96.
    font.setPointSizeF(13.0 * 72.0 / (dpi > 0 ? dpi : 96.0));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

CodePage::CodePage(QWidget* parent) : QWidget(parent), m_editor(new QsciScintilla(this))
{
    setObjectName(QStringLiteral("TabSheet_Code"));
    m_editor->setObjectName(QStringLiteral("SynEdit"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildEditBar();
    layout->addWidget(m_editBar);
    layout->addWidget(m_editor);
    setFocusProxy(m_editor);

    // Each lexer is created once, as a child of the page, and setLanguage switches between them.
    const QFont font = codeFont();
    m_cppLexer = makeCppFamilyLexer(new QsciLexerCPP(this), font);
    m_javaLexer = makeCppFamilyLexer(new QsciLexerJava(this), font);
    m_javaScriptLexer = makeCppFamilyLexer(new QsciLexerJavaScript(this), font);
    m_pythonLexer = makePythonLexer(new QsciLexerPython(this), font);
    m_pascalLexer = makePascalLexer(new QsciLexerPascal(this), font);

    m_editor->setUtf8(true);
    m_editor->setFont(font);
    // Generated text ends its lines with CR LF; typed lines do the same.
    m_editor->setEolMode(QsciScintilla::EolWindows);
    m_editor->setTabWidth(4);
    m_editor->setIndentationsUseTabs(false);
    m_editor->setAutoIndent(true);
    m_editor->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    m_editor->setWrapMode(QsciScintilla::WrapNone);
    // The horizontal scroll bar follows the longest line instead of a fixed guess.
    m_editor->setScrollWidth(1);
    m_editor->setScrollWidthTracking(true);
    m_editor->setCaretLineVisible(true);
    m_editor->setCaretLineBackgroundColor(kCurrentLine);
    m_editor->setCaretWidth(2);
    m_editor->setCaretForegroundColor(kText);
    m_editor->setSelectionBackgroundColor(kSelection);
    m_editor->setSelectionForegroundColor(kText);
    m_editor->setFrameShape(QFrame::NoFrame);

    // Margin 0 shows the line numbers; margin 2 is hidden with zero width.
    m_editor->setMarginType(0, QsciScintilla::NumberMargin);
    m_editor->setMarginLineNumbers(0, true);
    m_editor->setMarginWidth(2, 0);
    defineMarkers();
    // A little white between the line numbers and the text.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETMARGINLEFT, 0UL, 6L);

    // Ctrl+C copies the selection as in every editor; Ctrl+Alt+C, which older versions used,
    // keeps working. The tree's copy key is the tree's own and never reaches the editor.
    QsciCommand* copy = m_editor->standardCommands()->find(QsciCommand::SelectionCopy);
    copy->setKey((Qt::CTRL | Qt::Key_C).toCombined());
    copy->setAlternateKey((Qt::CTRL | Qt::ALT | Qt::Key_C).toCombined());

    // Ctrl+Return applies the edits; the editor must not take the key for itself.
    const int applyKey = (Qt::CTRL | Qt::Key_Return).toCombined();
    // Clears Ctrl+Return from every standard command, as main or alternate key, so the Apply
    // action in the edit bar receives it.
    for (QsciCommand* command : m_editor->standardCommands()->commands()) {
        if (command->key() == applyKey)
            command->setKey(0);
        if (command->alternateKey() == applyKey)
            command->setAlternateKey(0);
    }

    // useLexer also applies the margin and brace colours, which a lexer change resets.
    useLexer(m_cppLexer);
    // The margin follows the line count, every text change is checked against the generated code,
    // and caret moves may choose a line.
    connect(m_editor, &QsciScintilla::linesChanged, this, &CodePage::fitLineNumberMargin);
    connect(m_editor, &QsciScintilla::textChanged, this, &CodePage::textEdited);
    connect(m_editor, &QsciScintilla::cursorPositionChanged, this,
            [this](int line, int) { caretMoved(line); });
}

// The bar stays hidden until setEdited(true).
void CodePage::buildEditBar()
{
    m_editBar = new QWidget(this);
    m_editBar->setObjectName(QStringLiteral("CodeEditBar"));
    m_editBar->setAutoFillBackground(true);
    QPalette palette = m_editBar->palette();
    palette.setColor(QPalette::Window, kEditBar);
    m_editBar->setPalette(palette);
    auto* bar = new QHBoxLayout(m_editBar);
    bar->setContentsMargins(8, 4, 8, 4);
    m_editMessage = new QLabel(QString::fromUtf8(kEditedMessage), m_editBar);
    m_editMessage->setObjectName(QStringLiteral("CodeEditMessage"));
    m_editMessage->setWordWrap(true);
    m_editMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_applyButton = new QPushButton(QStringLiteral("Apply"), m_editBar);
    m_applyButton->setObjectName(QStringLiteral("CodeApply"));
    m_applyButton->setToolTip(QStringLiteral("Read the edited code into the tree (Ctrl+Return)"));
    m_discardButton = new QPushButton(QStringLiteral("Discard"), m_editBar);
    m_discardButton->setObjectName(QStringLiteral("CodeDiscard"));
    m_discardButton->setToolTip(QStringLiteral("Throw the edits away and show the generated code again"));
    bar->addWidget(m_editMessage, 1);
    bar->addWidget(m_applyButton);
    bar->addWidget(m_discardButton);
    m_editBar->hide();
    connect(m_applyButton, &QPushButton::clicked, this, &CodePage::applyRequested);
    connect(m_discardButton, &QPushButton::clicked, this, &CodePage::discardEdits);

    auto* apply = new QAction(QStringLiteral("Apply"), this);
    // Both the main Return key and the keypad Enter apply.
    apply->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // The shortcut fires only while focus is inside the page, the editor or the bar.
    apply->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(apply, &QAction::triggered, this, [this] {
        // While the text matches the generated code there is nothing to apply, so the key does
        // nothing.
        if (m_edited)
            emit applyRequested();
    });
    addAction(apply);
}

void CodePage::defineMarkers()
{
    // Background markers colour the whole line. The other three draw symbols in margin 1.
    m_editor->markerDefine(QsciScintilla::Background, kNodeLineMarker);
    m_editor->setMarkerBackgroundColor(kNodeLine, kNodeLineMarker);
    m_editor->markerDefine(QsciScintilla::LeftRectangle, kNodeSpanMarker);
    m_editor->setMarkerBackgroundColor(kNodeSpan, kNodeSpanMarker);
    m_editor->setMarkerForegroundColor(kNodeSpan, kNodeSpanMarker);
    m_editor->markerDefine(QsciScintilla::Background, kRunLineMarker);
    m_editor->setMarkerBackgroundColor(kRunLine, kRunLineMarker);
    m_editor->markerDefine(QsciScintilla::RightArrow, kRunArrowMarker);
    m_editor->setMarkerBackgroundColor(kRunArrow, kRunArrowMarker);
    m_editor->setMarkerForegroundColor(kRunArrow, kRunArrowMarker);
    m_editor->markerDefine(QsciScintilla::Background, kErrorLineMarker);
    m_editor->setMarkerBackgroundColor(kErrorLine, kErrorLineMarker);
    m_editor->markerDefine(QsciScintilla::Circle, kErrorSignMarker);
    m_editor->setMarkerBackgroundColor(kErrorText, kErrorSignMarker);
    m_editor->setMarkerForegroundColor(kErrorText, kErrorSignMarker);
    m_editor->setMarginType(kSymbolMargin, QsciScintilla::SymbolMargin);
    m_editor->setMarginWidth(kSymbolMargin, 12);
    // Only the span bar, run arrow and error sign are drawn in the symbol margin; margin 0 shows
    // no markers, so the line numbers stay bare.
    m_editor->setMarginMarkerMask(kSymbolMargin,
                                  (1 << kNodeSpanMarker) | (1 << kRunArrowMarker) | (1 << kErrorSignMarker));
    m_editor->setMarginMarkerMask(0, 0);
    // The boxed annotation is where showEditError writes its message under the failing line.
    m_editor->setAnnotationDisplay(QsciScintilla::AnnotationBoxed);
}

QsciScintilla* CodePage::editor() const
{
    return m_editor;
}

void CodePage::setLanguage(const LanguageItem& language)
{
    // Kept for saveText, which writes the editor's text with this line break.
    m_lineBreak = language.lineBreak;
    switch (language.lexer) {
    case CodeLexer::Java:
        useLexer(m_javaLexer);
        break;
    case CodeLexer::Cpp:
        useLexer(m_cppLexer);
        break;
    case CodeLexer::Pascal:
        useLexer(m_pascalLexer);
        break;
    case CodeLexer::JavaScript:
        useLexer(m_javaScriptLexer);
        break;
    case CodeLexer::Python:
        useLexer(m_pythonLexer);
        break;
    }
}

void CodePage::useLexer(QsciLexer* lexer)
{
    // Asking for the lexer already in use does nothing, so the editor's look is not applied again.
    if (m_editor->lexer() == lexer)
        return;
    m_editor->setLexer(lexer);
    // Setting a lexer resets the editor's own styles (the line numbers, the braces).
    applyEditorLook();
}

void CodePage::applyEditorLook()
{
    const QFont font = codeFont();
    m_editor->setMarginsFont(font);
    m_editor->setMarginsBackgroundColor(kMarginPaper);
    m_editor->setMarginsForegroundColor(kMarginText);
    m_editor->setMatchedBraceBackgroundColor(kBraceMatch);
    m_editor->setMatchedBraceForegroundColor(kText);
    m_editor->setUnmatchedBraceForegroundColor(kString);
    // Zeroed so that fitLineNumberMargin always sets the width again after a lexer change.
    m_lineNumberDigits = 0;
    fitLineNumberMargin();
}

void CodePage::fitLineNumberMargin()
{
    // Counts the decimal digits of the line count.
    int digits = 1;
    for (int lines = m_editor->lines(); lines >= 10; lines /= 10)
        ++digits;
    // Room for one digit more than the count needs, and never less than three.
    digits = std::max(digits, 2);
    if (digits == m_lineNumberDigits)
        return;
    m_lineNumberDigits = digits;
    // The width is that of a run of nines, one more than the digits. Example: 1234 lines gives 4
    // digits and the width of five nines; 5 lines is raised to 2 digits and gets three nines. The
    // width changes only when the digit count does.
    m_editor->setMarginWidth(0, QString(digits + 1, QLatin1Char('9')));
}

Result CodePage::generate(pugi::xml_node documentElement, const LanguageItem& language,
                          const TVornConfig& settings)
{
    TCodeGenOptions options;
    options.AddCaption = settings.AddCaption;
    options.AddComment = settings.AddComment;
    options.Indent = settings.Indent;
    std::string code;
    LineMap lineMap;
    // On failure the result goes back to the caller and the editor keeps its old text and line
    // map.
    if (Result r = GenerateCode(documentElement, language.unit, options, code, &lineMap); !r)
        return r;
    showCode(code, std::move(lineMap));
    return Result::success();
}

void CodePage::showCode(const std::string& code, LineMap lineMap)
{
    const auto length = size_t(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const auto* text = static_cast<const char*>(
        m_editor->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    // Whole lines in common at the start and at the end stay as they are.
    const size_t shorter = std::min(length, code.size());
    size_t prefix = 0;
    // Counts the bytes the old and new text share at the start, then steps back to the start of
    // that line. Example: old "a\r\nb\r\nc\r\n" and new "a\r\nX\r\nc\r\n" share 3 bytes, which end
    // with '\n', so the prefix is 3.
    while (prefix < shorter && text[prefix] == code[prefix])
        ++prefix;
    while (prefix > 0 && text[prefix - 1] != '\n')
        --prefix;
    size_t suffix = 0;
    // The shared end is limited to the bytes after the prefix, so the two never overlap, then cut
    // back to whole lines. In the example, 5 bytes match from the end but only "c\r\n" is whole
    // lines, so the suffix is 3 and bytes 3 to 6 are replaced with "X\r\n".
    while (suffix < shorter - prefix && text[length - 1 - suffix] == code[code.size() - 1 - suffix])
        ++suffix;
    while (suffix > 0 && length - suffix > 0 && text[length - suffix - 1] != '\n')
        --suffix;

    // Makes textEdited and caretMoved ignore the notifications the editor sends for its own
    // change.
    m_updating = true;
    clearEditError();
    // Undo collection is off while the text is replaced, and the history is emptied afterwards.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    // Text that matches exactly is left untouched.
    if (length != code.size() || std::memcmp(text, code.data(), length) != 0) {
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(prefix),
                                long(length - suffix));
        m_editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                                static_cast<unsigned long>(code.size() - suffix - prefix),
                                code.data() + prefix);
    }
    // Undo in the editor takes back typing only, never a generation.
    m_editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
    // The caret where the replacement left it. When the editor reports that position, caretMoved
    // takes it as the page's own move and does not choose a line.
    m_quietCaret = long(m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    m_updating = false;

    m_generated = code;
    m_lineMap = std::move(lineMap);
    // The node marks and highlighted lines are cleared, since the new line map may give those
    // lines to other nodes.
    markLines(kNodeLineMarker, {});
    markLines(kNodeSpanMarker, {});
    m_highlighted.clear();
    setEdited(false);
}

QString CodePage::text() const
{
    return m_editor->text();
}

void CodePage::textEdited()
{
    if (m_updating)
        return;
    // Any typing removes the edit error's marks and message.
    clearEditError();
    // Typing back exactly what was generated leaves nothing to apply.
    const auto length = size_t(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const auto* text = static_cast<const char*>(
        m_editor->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    // Undoing all typing, or typing back the same bytes, makes the text count as unedited again.
    setEdited(length != m_generated.size() || std::memcmp(text, m_generated.data(), length) != 0);
}

void CodePage::setEdited(bool edited)
{
    // The bar is shown or hidden, and editedChanged emitted, only when the state really changes.
    if (edited == m_edited)
        return;
    m_edited = edited;
    m_editBar->setVisible(edited);
    emit editedChanged(edited);
}

void CodePage::discardEdits()
{
    if (!m_edited)
        return;
    // The first visible line is put back afterwards, so the view does not jump.
    const int firstLine = m_editor->firstVisibleLine();
    // Copies are taken because showCode assigns m_generated and m_lineMap from its arguments.
    std::string code = m_generated;
    LineMap lineMap = m_lineMap;
    showCode(code, std::move(lineMap));
    m_editor->setFirstVisibleLine(firstLine);
}

void CodePage::caretMoved(int line)
{
    // The editor's line is 0-based; lineChosen is 1-based.
    const long position = long(m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    // The editor reports a caret that the page moved itself when it next paints.
    if (position == m_quietCaret) {
        m_quietCaret = -1;
        return;
    }
    m_quietCaret = -1;
    // No line is chosen during an update, or while the text is edited and the line map may not
    // match it.
    if (m_updating || m_edited)
        return;
    emit lineChosen(line + 1);
}

void CodePage::showEditError(int line, int column, const QString& message)
{
    clearEditError();
    const int lines = std::max(1, m_editor->lines());
    m_errorLine = std::clamp(line, 1, lines);
    m_errorMessage = message;
    m_editor->markerAdd(m_errorLine - 1, kErrorLineMarker);
    m_editor->markerAdd(m_errorLine - 1, kErrorSignMarker);
    const QsciStyle style(-1, QStringLiteral("Edit error"), kErrorText, kErrorLine, codeFont());
    m_editor->annotate(m_errorLine - 1, message, style);
    m_editMessage->setText(message);
    QPalette palette = m_editMessage->palette();
    palette.setColor(QPalette::WindowText, kErrorText);
    m_editMessage->setPalette(palette);
    // m_updating is set around the caret move, so caretMoved does not report it as a chosen line.
    m_updating = true;
    m_editor->setCursorPosition(m_errorLine - 1, std::max(0, column - 1));
    m_editor->ensureLineVisible(m_errorLine - 1);
    m_updating = false;
}

QString CodePage::editErrorMessage() const
{
    return m_errorMessage;
}

void CodePage::clearEditError()
{
    // m_errorLine 0 means no error is shown.
    if (m_errorLine == 0)
        return;
    m_errorLine = 0;
    m_errorMessage.clear();
    m_editor->markerDeleteAll(kErrorLineMarker);
    m_editor->markerDeleteAll(kErrorSignMarker);
    // Removes the error's annotation; showEditError is the only place here that adds annotations.
    m_editor->clearAnnotations();
    m_editMessage->setText(QString::fromUtf8(kEditedMessage));
    m_editMessage->setPalette(m_editBar->palette());
}

void CodePage::markLines(int marker, const std::vector<int>& lines)
{
    // Replaces every line carrying this marker; lines are 1-based, the editor's 0-based.
    m_editor->markerDeleteAll(marker);
    for (int line : lines)
        m_editor->markerAdd(line - 1, marker);
}

// With no path every node mark is removed. The highlighted lines are those written by the node
// itself; the bar covers those and the lines of nodes below it.
void CodePage::highlightNode(const std::optional<std::vector<int>>& path, bool scroll)
{
    m_highlighted.clear();
    std::vector<int> span;
    if (path) {
        // Per node that wrote lines: 2 for the node itself, 1 for one inside its statement.
        const auto& nodes = m_lineMap.nodes();
        std::vector<char> belongs(nodes.size(), 0);
        for (size_t i = 0; i < nodes.size(); ++i) {
            const std::vector<int>& p = nodes[i];
            // A longer path that starts with the given one is a node inside it. Example: for path
            // {2, 1}, node {2, 1, 0} counts as inside, but {2, 10} does not, because it is no
            // longer than the path.
            if (p == *path)
                belongs[i] = 2;
            else if (!path->empty() && p.size() > path->size() &&
                     std::equal(path->begin(), path->end(), p.begin()))
                belongs[i] = 1;
        }
        for (int line = 1; line <= m_lineMap.lineCount(); ++line) {
            const int index = m_lineMap.nodeIndexAt(line);
            // A negative index is a line that no node wrote.
            if (index < 0 || belongs[size_t(index)] == 0)
                continue;
            if (belongs[size_t(index)] == 2)
                m_highlighted.push_back(line);
            // An empty path is the root: it gets its own lines marked, but no bar and no nodes
            // inside.
            if (!path->empty())
                span.push_back(line);
        }
        // The bar runs from the statement's first line to its last, blank lines between included.
        if (!span.empty()) {
            const int first = span.front(), last = span.back();
            span.clear();
            for (int line = first; line <= last; ++line)
                span.push_back(line);
        }
    }
    markLines(kNodeLineMarker, m_highlighted);
    markLines(kNodeSpanMarker, span);
    // Scrolls only to the node's own first line, never to a line of a node inside it.
    if (scroll && !m_highlighted.empty())
        bringIntoView(m_highlighted.front());
}

std::vector<int> CodePage::highlightedLines() const
{
    return m_highlighted;
}

void CodePage::setRunLines(const std::vector<int>& lines)
{
    // Each run line gets both its background and its arrow, and the view moves to the first one.
    m_runLines = lines;
    markLines(kRunLineMarker, lines);
    markLines(kRunArrowMarker, lines);
    if (!lines.empty())
        bringIntoView(lines.front());
}

void CodePage::bringIntoView(int line)
{
    const int first = m_editor->firstVisibleLine();
    const int onScreen = std::max(1, int(m_editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN)));
    // A line already on screen leaves the view as it is.
    if (line - 1 >= first && line - 1 < first + onScreen)
        return;
    // A little of what comes before stays in view above it.
    m_editor->setFirstVisibleLine(std::max(0, line - 1 - onScreen / 4));
}

bool CodePage::isBlank() const
{
    const auto length = std::size_t(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const auto* text = static_cast<const unsigned char*>(
        m_editor->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    for (std::size_t i = 0; i < length; ++i) {
        // Any byte no greater than a space counts as blank, line breaks and tabs included. Bytes
        // of UTF-8 characters are above it as unsigned values, and an empty text is blank.
        if (text[i] > ' ')
            return false;
    }
    return true;
}

Result CodePage::saveText(const QString& path) const
{
    const auto length = size_t(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const auto* text = static_cast<const char*>(
        m_editor->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    // The raw bytes of the buffer are passed on as they are, with the language's line break.
    return writeSourceText(path, std::string_view(text, length), m_lineBreak);
}

} // namespace ostrel
