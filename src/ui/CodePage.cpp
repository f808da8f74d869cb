#include "ui/CodePage.h"

#include "codegen/CodeGenerator.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QSaveFile>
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
    lexer->setDefaultFont(font);
    lexer->setDefaultPaper(kPaper);
    lexer->setDefaultColor(kText);
    lexer->setFont(font, -1);
    lexer->setPaper(kPaper, -1);
    lexer->setColor(kText, -1);
}

void setStyle(QsciLexer* lexer, int style, const QColor& color, const QFont& font)
{
    lexer->setColor(color, style);
    lexer->setFont(font, style);
}

// C++, Java and JavaScript share one lexer family and so one set of style numbers.
QsciLexer* makeCppFamilyLexer(QsciLexerCPP* lexer, const QFont& font)
{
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

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

QFont CodePage::codeFont()
{
    // Ask for the family by its installed name only: the font database also answers yes for
    // "Courier New" when fontconfig merely maps it to something else.
    const QStringList families = QFontDatabase::families();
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
    layout->addWidget(m_editor);
    setFocusProxy(m_editor);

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

    m_editor->setMarginType(0, QsciScintilla::NumberMargin);
    m_editor->setMarginLineNumbers(0, true);
    m_editor->setMarginWidth(1, 0);
    m_editor->setMarginWidth(2, 0);
    // A little white between the line numbers and the text.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETMARGINLEFT, 0UL, 6L);

    // Ctrl+C copies the selection as in every editor; Ctrl+Alt+C, which older versions used,
    // keeps working. The tree's copy key is the tree's own and never reaches the editor.
    QsciCommand* copy = m_editor->standardCommands()->find(QsciCommand::SelectionCopy);
    copy->setKey((Qt::CTRL | Qt::Key_C).toCombined());
    copy->setAlternateKey((Qt::CTRL | Qt::ALT | Qt::Key_C).toCombined());

    useLexer(m_cppLexer);
    connect(m_editor, &QsciScintilla::linesChanged, this, &CodePage::fitLineNumberMargin);
}

QsciScintilla* CodePage::editor() const
{
    return m_editor;
}

void CodePage::setLanguage(const LanguageItem& language)
{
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
    m_lineNumberDigits = 0;
    fitLineNumberMargin();
}

void CodePage::fitLineNumberMargin()
{
    int digits = 1;
    for (int lines = m_editor->lines(); lines >= 10; lines /= 10)
        ++digits;
    // Room for one digit more than the count needs, and never less than three.
    digits = std::max(digits, 2);
    if (digits == m_lineNumberDigits)
        return;
    m_lineNumberDigits = digits;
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
    if (Result r = GenerateCode(documentElement, language.unit, options, code); !r)
        return r;
    // The whole text in one step, which one undo takes back.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, code.c_str());
    return Result::success();
}

bool CodePage::isBlank() const
{
    const auto length = std::size_t(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const auto* text = static_cast<const unsigned char*>(
        m_editor->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] > ' ')
            return false;
    }
    return true;
}

Result CodePage::saveText(const QString& path) const
{
    const auto length = qsizetype(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const auto* text = static_cast<const char*>(
        m_editor->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    // Every line break, whatever the editor holds (CR LF, a lone CR or LF), is written as the
    // language's own: CR LF, or LF alone for Python.
    const QByteArray lineBreak(m_lineBreak);
    QByteArray out;
    out.reserve(length + length / 16);
    qsizetype start = 0;
    for (qsizetype i = 0; i < length; ++i) {
        if (!isLineBreak(text[i]))
            continue;
        out.append(text + start, i - start);
        out.append(lineBreak);
        if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    out.append(text + start, length - start);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result::failure(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    if (file.write(out) != out.size() || !file.commit())
        return Result::failure(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    return Result::success();
}

void CodePage::setRunLines(const std::vector<int>& lines)
{
    // A marker of its own, apart from the caret line and the selection: a background that the
    // editor keeps on the lines however the text scrolls.
    constexpr int kRunMarker = 20;
    static const QColor kRunLine(0xFF, 0xE0, 0xA0);
    if (m_runLines.empty() && !lines.empty()) {
        m_editor->markerDefine(QsciScintilla::Background, kRunMarker);
        m_editor->setMarkerBackgroundColor(kRunLine, kRunMarker);
    }
    m_editor->markerDeleteAll(kRunMarker);
    m_runLines = lines;
    for (int line : lines)
        m_editor->markerAdd(line - 1, kRunMarker);
    if (!lines.empty())
        m_editor->ensureLineVisible(lines.front() - 1);
}

} // namespace ostrel
