#pragma once

#include <QByteArray>
#include <QDockWidget>
#include <QStringDecoder>

class QLineEdit;
class QPlainTextEdit;

namespace ostrel {

// The Console dock: what the running program writes (its errors in red), an input line whose
// text goes to the program's standard input when Enter is pressed, and Ostrel's notes on the run
// (how it ended).
class ConsoleDock : public QDockWidget
{
    Q_OBJECT
public:
    explicit ConsoleDock(QWidget* parent = nullptr);

    void appendOutput(const QByteArray& bytes, bool isError);
    // A note of Ostrel's own, on a line of its own.
    void appendNote(const QString& text);
    void clear();
    // The input line takes text only while a program can read it.
    void setInputEnabled(bool enabled);

    QPlainTextEdit* text() const { return m_text; }
    QLineEdit* input() const { return m_input; }
    // What the console shows, as plain text.
    QString plainText() const;

signals:
    // A line the user typed, with its line break.
    void inputEntered(const QByteArray& bytes);

private:
    void append(const QString& text, const QColor& color, bool italic);

    QPlainTextEdit* m_text;
    QLineEdit* m_input;
    QStringDecoder m_out{QStringDecoder::Utf8};
    QStringDecoder m_err{QStringDecoder::Utf8};
};

} // namespace ostrel
