#pragma once

#include <QDialog>

class QTextBrowser;

namespace ostrel {

// A short guide to the program: the statement kinds, the mouse and the keyboard.
class HelpDialog : public QDialog
{
    Q_OBJECT
public:
    explicit HelpDialog(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }
    static QString helpHtml();

private:
    QTextBrowser* m_browser;
};

} // namespace ostrel
