#pragma once

#include "codegen/Languages.h"
#include "codegen/LineMap.h"
#include "model/Result.h"
#include "settings/TVornConfig.h"

#include <QWidget>
#include <pugixml.hpp>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QsciLexer;
class QsciScintilla;

namespace ostrel {

// The Code page: an editor that shows the generated source text with the highlighting of the
// output language, the lines of the selected node marked. The user may edit the text: the page
// then counts as edited, and a bar above the text offers to apply the edits to the tree ("Apply",
// Ctrl+Return) or to throw them away ("Discard"). Whoever keeps the page up to date holds back
// new code while it is edited.
class CodePage : public QWidget
{
    Q_OBJECT
public:
    explicit CodePage(QWidget* parent = nullptr);

    QsciScintilla* editor() const;

    // Shows generated code with the map of the nodes that wrote its lines, ending the edited
    // state. Only the lines that differ from the text shown are replaced, so the view stays where
    // the user was looking.
    void showCode(const std::string& code, LineMap lineMap);
    // The code and the line map of the last generation shown, whatever the user typed since.
    const std::string& generatedCode() const { return m_generated; }
    const LineMap& lineMap() const { return m_lineMap; }

    // The user changed the text since it was generated.
    bool isEdited() const { return m_edited; }
    // The text as it stands now, edited or not.
    QString text() const;
    // Puts the generated code back in place of the edits.
    void discardEdits();
    // Marks the line of an error in the edited text and shows `message` under it and in the bar;
    // the caret goes to the place. Lines and columns count from 1. The mark goes with the next
    // change of the text.
    void showEditError(int line, int column, const QString& message);
    QString editErrorMessage() const;
    // The line of the error shown, 0 for none.
    int editErrorLine() const { return m_errorLine; }

    // Marks the lines written by the node at `path` (the whole extent of its statement with a bar
    // in the margin); with `scroll`, brings them into view. No path: nothing is marked.
    void highlightNode(const std::optional<std::vector<int>>& path, bool scroll);
    // The lines marked for the node, from 1.
    std::vector<int> highlightedLines() const;
    // Marks `lines` (from 1) as where a run of the program stands now, in a colour and with an
    // arrow of their own, apart from the selected node's mark, and brings the first into view.
    // An empty list takes the mark away.
    void setRunLines(const std::vector<int>& lines);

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

    // The lines of the run's mark (see setRunLines).
    const std::vector<int>& runLines() const { return m_runLines; }

    // The font of the code and of the line numbers: "Courier New" at 13 pixels, or the
    // metric-compatible "Liberation Mono" where Courier New is not installed.
    static QFont codeFont();

signals:
    // The user put the caret on `line` (from 1) of code that is not edited.
    void lineChosen(int line);
    void editedChanged(bool edited);
    // "Apply" or Ctrl+Return.
    void applyRequested();

private:
    void textEdited();
    void caretMoved(int line);
    void setEdited(bool edited);
    void clearEditError();
    void markLines(int marker, const std::vector<int>& lines);
    void bringIntoView(int line);
    void buildEditBar();
    void defineMarkers();
    void useLexer(QsciLexer* lexer);
    void applyEditorLook();
    void fitLineNumberMargin();

    QsciScintilla* m_editor;
    QWidget* m_editBar = nullptr;
    QLabel* m_editMessage = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_discardButton = nullptr;
    QsciLexer* m_cppLexer;
    QsciLexer* m_javaLexer;
    QsciLexer* m_pascalLexer;
    QsciLexer* m_javaScriptLexer;
    QsciLexer* m_pythonLexer;
    // How a saved file breaks its lines: the current language's way.
    const char* m_lineBreak = "\r\n";
    int m_lineNumberDigits = 0;
    std::string m_generated;
    LineMap m_lineMap;
    bool m_edited = false;
    // The page itself is changing the text or the caret: no edit, no line chosen.
    bool m_updating = false;
    // Where the page itself last put the caret (the editor reports it later), -1 for nowhere.
    long m_quietCaret = -1;
    int m_errorLine = 0;
    QString m_errorMessage;
    std::vector<int> m_highlighted;
    std::vector<int> m_runLines;
};

} // namespace ostrel
