#pragma once

#include "codegen/Languages.h"
#include "model/Result.h"
#include "settings/TVornConfig.h"

#include <QWidget>
#include <pugixml.hpp>

#include <vector>

class QsciLexer;
class QsciScintilla;

namespace ostrel {

// The Code page: an editor that shows the generated source text with the highlighting of the
// output language. The user may edit the text; it is replaced only by the next generation.
class CodePage : public QWidget
{
    Q_OBJECT
public:
    explicit CodePage(QWidget* parent = nullptr);

    QsciScintilla* editor() const;

    // Highlights the text as the language's code from now on. The text itself stays as it is:
    // the language takes effect at the next generation.
    void setLanguage(const LanguageItem& language);

    // Generates the code of the whole tree below `documentElement` with the language's generator
    // and the code options of `settings`, and replaces the editor's text with it. On failure the
    // text stays and the result says why.
    Result generate(pugi::xml_node documentElement, const LanguageItem& language,
                    const TVornConfig& settings);

    // True when the text holds nothing but blanks, line breaks and other control characters.
    bool isBlank() const;

    // Writes the editor's lines to `path` with the line breaks of the language set last (CR LF, or
    // LF for Python), replacing the file only when the whole text was written. The result names
    // the file and the reason on failure.
    Result saveText(const QString& path) const;

    // The lines (counted from 1) of the step a running program is at, shaded in a colour of their
    // own and scrolled into view; none clears the shading.
    void setRunLines(const std::vector<int>& lines);
    const std::vector<int>& runLines() const { return m_runLines; }

    // The font of the code and of the line numbers: "Courier New" at 13 pixels, or the
    // metric-compatible "Liberation Mono" where Courier New is not installed.
    static QFont codeFont();

private:
    void useLexer(QsciLexer* lexer);
    void applyEditorLook();
    void fitLineNumberMargin();

    QsciScintilla* m_editor;
    QsciLexer* m_cppLexer;
    QsciLexer* m_javaLexer;
    QsciLexer* m_pascalLexer;
    QsciLexer* m_javaScriptLexer;
    QsciLexer* m_pythonLexer;
    // How a saved file breaks its lines: the current language's way.
    const char* m_lineBreak = "\r\n";
    int m_lineNumberDigits = 0;
    std::vector<int> m_runLines;
};

} // namespace ostrel
