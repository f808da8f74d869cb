#pragma once

#include "../common/CliTestSupport.h"
#include "ui/TMainForm.h"
#include "ui/WindowPrompts.h"

#include <QModelIndex>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <pugixml.hpp>

#include <deque>
#include <memory>
#include <vector>

namespace ostrel::test {

// Answers the window's questions and dialogs from queues, and records every message.
class ScriptedPrompts : public WindowPrompts
{
public:
    std::deque<Answer> answers;
    std::deque<QString> openNames;
    std::deque<QString> saveNames;
    QStringList questions;
    QStringList informations;
    QStringList errors;

    Answer askYesNoCancel(QWidget*, const QString& text) override;
    bool askYesNo(QWidget*, const QString& text) override;
    QString openFileName(QWidget*, const QString& filter) override;
    // The filters, suffixes and proposed names the save dialogs were opened with.
    QStringList saveFilters;
    QStringList saveSuffixes;
    QStringList proposedNames;
    QString saveFileName(QWidget*, const QString& filter, const QString& defaultSuffix,
                         const QString& proposedName = QString()) override;
    void information(QWidget*, const QString& text) override { informations << text; }
    void error(QWidget*, const QString& text) override { errors << text; }
    std::deque<QString> choices;
    // The items each choice offered.
    QList<QStringList> offered;
    QString chooseItem(QWidget*, const QString&, const QString&, const QStringList& items) override;
};

// A shown window with scripted prompts and its own settings file in a temporary folder.
struct WindowFixture
{
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> window;
    ScriptedPrompts* prompts = nullptr;

    WindowFixture();
    ~WindowFixture();
    void open(const QString& path);
    pugi::xml_node at(const std::vector<int>& path) const;
    // The tree's row of the node at `path`.
    QModelIndex itemAt(const std::vector<int>& path) const;
    void clickTreeItem(const QModelIndex& item);
    // The text the tree shows in a row, and whether the row is open.
    QString rowText(const std::vector<int>& path) const;
    bool rowExpanded(const std::vector<int>& path) const;
    void clickChart(QPoint imagePos);
    void doubleClickChart(QPoint imagePos);
    // A point inside the element's box in the chart and outside its children's.
    QPoint figureTop(pugi::xml_node element) const;
    // The middle of the element's box in the chart.
    QPoint boxCentre(pugi::xml_node element) const;
};

} // namespace ostrel::test

namespace ostrel::test {

// The document as text without what the chart writes (positions, sizes, expanded states, detail
// text): what an edit and its undo must give back exactly.
std::string contentText(const pugi::xml_node root);
// Writes `xml` into the fixture's folder and opens it.
void openText(WindowFixture& f, const char* xml);
// Makes the node at `path` current as a tree click does.
void select(WindowFixture& f, const std::vector<int>& path);
// The captions of an element's children, joined by commas.
std::string childCaptions(pugi::xml_node element);

} // namespace ostrel::test
