#pragma once

#include <QDialog>

class QListWidget;
class QLabel;

namespace ostrel {

// The about box: product, version, the maker's site and the support address as links, and the
// languages the code generator speaks.
class TForm_About : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_About(QWidget* parent = nullptr);

    QListWidget* languageList() const { return m_languages; }
    QLabel* siteLink() const { return m_site; }
    QLabel* supportLink() const { return m_support; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* m_languages;
    QLabel* m_site;
    QLabel* m_support;
};

} // namespace ostrel
