/*
 * A dock that shows a run's output in a read-only text view and has a line edit that sends typed
 * lines to the program. Standard output and error bytes go through separate UTF-8 decoders, which
 * hold back an incomplete multi-byte sequence until the next chunk arrives; clear replaces both
 * decoders. Each append follows new text only when the view was already scrolled to the bottom.
 * Typed lines are echoed in blue and emitted as UTF-8 bytes with a trailing newline.
 */
#include "ui/ConsoleDock.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// The console keeps this many lines; older ones scroll away for good.
constexpr int kMaxLines = 20000;

} // namespace

ConsoleDock::ConsoleDock(QWidget* parent) : QDockWidget(QStringLiteral("Console"), parent)
{
    setObjectName(QStringLiteral("ConsoleDock"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_text = new QPlainTextEdit(body);
    m_text->setObjectName(QStringLiteral("ConsoleText"));
    m_text->setReadOnly(true);
    m_text->setMaximumBlockCount(kMaxLines);
    m_text->setFont(QFont(QStringLiteral("Monospace")));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_input = new QLineEdit(body);
    m_input->setObjectName(QStringLiteral("ConsoleInput"));
    m_input->setPlaceholderText(QStringLiteral("Input for the program: type a line and press Enter"));
    // Input stays off until setInputEnabled(true) is called.
    m_input->setEnabled(false);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_input);
    setWidget(body);
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        const QString line = m_input->text();
        m_input->clear();
        append(line + QLatin1Char('\n'), QColor(0x1F, 0x5F, 0xBF), false);
        emit inputEntered(line.toUtf8() + '\n');
    });
}

void ConsoleDock::append(const QString& text, const QColor& color, bool italic)
{
    if (text.isEmpty())
        return;
    QScrollBar* bar = m_text->verticalScrollBar();
    // This is measured before inserting, because the insertion raises the maximum.
    const bool atEnd = bar->value() == bar->maximum();
    // A separate cursor on the document leaves the user's selection and caret in the view as they
    // are.
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(color);
    format.setFontItalic(italic);
    cursor.insertText(text, format);
    if (atEnd)
        bar->setValue(bar->maximum());
}

void ConsoleDock::appendOutput(const QByteArray& bytes, bool isError)
{
    // Keeping one decoder per stream stops a character split across chunks of one stream from
    // being mixed with bytes of the other.
    QStringDecoder& decoder = isError ? m_err : m_out;
    append(decoder.decode(bytes), isError ? QColor(0xC0, 0x20, 0x20) : m_text->palette().text().color(),
           false);
}

void ConsoleDock::appendNote(const QString& text)
{
    QString line = text;
    // A note starts on a line of its own, after whatever the program left unfinished.
    if (!m_text->document()->lastBlock().text().isEmpty())
        line.prepend(QLatin1Char('\n'));
    append(line + QLatin1Char('\n'), QColor(0x60, 0x60, 0x60), true);
}

void ConsoleDock::clear()
{
    m_text->clear();
    // Fresh decoders drop any partial sequence left over from the previous run.
    m_out = QStringDecoder(QStringDecoder::Utf8);
    m_err = QStringDecoder(QStringDecoder::Utf8);
}

void ConsoleDock::setInputEnabled(bool enabled)
{
    m_input->setEnabled(enabled);
}

QString ConsoleDock::plainText() const
{
    return m_text->toPlainText();
}

} // namespace ostrel
