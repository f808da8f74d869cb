/*
 * Implements the helpers the window tests share. ScriptedPrompts stands in for the window's
 * questions and dialogs: each call records what it was given and takes the next entry from its
 * queue. It falls back to Cancel or an empty string when the queue is empty. WindowFixture owns a
 * temporary folder and a shown TMainForm whose settings file lives in that folder and whose
 * prompts are a ScriptedPrompts it keeps a raw pointer to. It turns child-index paths into
 * elements, tree rows and chart points for mouse events. The free functions open XML text, select
 * a node as a click does and flatten a document for comparison.
 */
#include "WindowTestSupport.h"

#include "chart/ChartNumbers.h"
#include "model/NodeTree.h"
#include "ui/ChartView.h"
#include "ui/DocumentActions.h"
#include "ui/NodeTreeView.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sstream>

#include <gtest/gtest.h>

namespace ostrel::test {

// The text is recorded before any answer is given, so tests can check the wording of questions
// they left unscripted.
WindowPrompts::Answer ScriptedPrompts::askYesNoCancel(QWidget*, const QString& text)
{
    questions << text;
    if (answers.empty())
        return Answer::Cancel;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

// Shares the answers queue. Yes gives true; No, Cancel or an empty queue give false.
bool ScriptedPrompts::askYesNo(QWidget* parent, const QString& text)
{
    return askYesNoCancel(parent, text) == Answer::Yes;
}

QString ScriptedPrompts::openFileName(QWidget*, const QString&)
{
    if (openNames.empty())
        return QString();
    const QString name = openNames.front();
    openNames.pop_front();
    return name;
}

// All three arguments are recorded on every call, even when no name is queued.
QString ScriptedPrompts::saveFileName(QWidget*, const QString& filter, const QString& defaultSuffix,
                                      const QString& proposedName)
{
    saveFilters << filter;
    saveSuffixes << defaultSuffix;
    proposedNames << proposedName;
    if (saveNames.empty())
        return QString();
    const QString name = saveNames.front();
    saveNames.pop_front();
    return name;
}

QString ScriptedPrompts::chooseItem(QWidget*, const QString&, const QString&, const QStringList& items)
{
    offered << items;
    // An empty string when nothing is queued, or when the next choice is not among the items. In
    // the second case the choice stays queued for a later call.
    if (choices.empty() || !items.contains(choices.front()))
        return QString();
    const QString choice = choices.front();
    choices.pop_front();
    return choice;
}

// dir is declared before window, so the folder exists when the window opens its settings file and
// outlives the window when the fixture is destroyed.
WindowFixture::WindowFixture()
{
    window = std::make_unique<TMainForm>(dir.filePath(QStringLiteral("Options.ini")));
    auto scripted = std::make_unique<ScriptedPrompts>();
    // The raw pointer is taken before ownership moves into the window. It is valid only while the
    // window holds these prompts.
    prompts = scripted.get();
    window->setPrompts(std::move(scripted));
    window->resize(1040, 754);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

WindowFixture::~WindowFixture()
{
    // Nothing may ask on the way out.
    window->document().setModified(false);
    // The modified flag was cleared first, so closing raises no save question that would take an
    // answer from the queue or fall back to Cancel.
    window->close();
}

void WindowFixture::open(const QString& path)
{
    // A copy, so that no save in a test can touch the examples.
    const QString copy = dir.filePath(QFileInfo(path).fileName());
    // QFile::copy does not overwrite an existing file. Removing the old copy lets the same example
    // be opened twice in one fixture.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(path, copy));
    const Result r = window->documentActions().openFile(copy);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
}

pugi::xml_node WindowFixture::at(const std::vector<int>& path) const
{
    // Each entry of path is a child index counted from the document root.
    return nodeAtPath(window->document().root(), path);
}

QModelIndex WindowFixture::itemAt(const std::vector<int>& path) const
{
    return window->indexOf(at(path));
}

QString WindowFixture::rowText(const std::vector<int>& path) const
{
    return itemAt(path).data().toString();
}

bool WindowFixture::rowExpanded(const std::vector<int>& path) const
{
    return window->treeView()->isExpanded(itemAt(path));
}

void WindowFixture::clickTreeItem(const QModelIndex& item)
{
    NodeTreeView* tree = window->treeView();
    // The row is scrolled into view first; otherwise visualRect of a row out of view would put the
    // click outside the viewport.
    tree->scrollTo(item);
    const QRect rect = tree->visualRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
}

void WindowFixture::clickChart(QPoint imagePos)
{
    QTest::mouseClick(window->chartView()->imageWidget(), Qt::LeftButton, {}, imagePos);
}

void WindowFixture::doubleClickChart(QPoint imagePos)
{
    QWidget* image = window->chartView()->imageWidget();
    // A plain click comes before the double click, so the widget gets the click that precedes a
    // real double click.
    QTest::mouseClick(image, Qt::LeftButton, {}, imagePos);
    QTest::mouseDClick(image, Qt::LeftButton, {}, imagePos);
}

QPoint WindowFixture::figureTop(pugi::xml_node element) const
{
    const ChartBox b = readChartBox(element);
    // X rounded half to even, and Y rounded and moved two pixels down. For example, X=120.5 and
    // Y=40.5 give (120, 42).
    return QPoint(int(roundHalfEven(b.X)), int(roundHalfEven(b.Y)) + 2);
}

QPoint WindowFixture::boxCentre(pugi::xml_node element) const
{
    const ChartBox b = readChartBox(element);
    // left is X less E less the drawing's BW, and the centre adds half of W+E. For example, X=200,
    // E=10, BW=20, W=100, Y=50 and H=40 give a left of 170 and the point (225, 70).
    const double left = b.X - b.E - double(window->drawing().lengths.BW);
    return QPoint(int(left + (b.W + b.E) / 2), int(b.Y + b.H / 2));
}

} // namespace ostrel::test

namespace ostrel::test {

// Works on a copy, so the caller's document keeps its layout attributes. A stack visits every
// element below the copied one, and the seven listed attributes are removed from each.
std::string contentText(const pugi::xml_node root)
{
    pugi::xml_document copy;
    copy.append_copy(root);
    std::vector<pugi::xml_node> stack{copy.document_element()};
    while (!stack.empty()) {
        pugi::xml_node n = stack.back();
        stack.pop_back();
        for (const char* name : {"X", "Y", "W", "H", "E", "Expanded", "Text"})
            n.remove_attribute(name);
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            stack.push_back(c);
    }
    std::ostringstream out;
    // format_raw writes no indentation or line breaks, so two results compare as single strings.
    copy.print(out, "", pugi::format_raw);
    return out.str();
}

void openText(WindowFixture& f, const char* xml)
{
    // Always the same name: QFile's WriteOnly truncates, so a second call overwrites the first
    // file.
    const QString path = f.dir.filePath(QStringLiteral("project.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
    // Closed before openFile so the written bytes are on disk when the document reads them.
    file.close();
    const Result r = f.window->documentActions().openFile(path);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
}

void select(WindowFixture& f, const std::vector<int>& path)
{
    const QModelIndex item = f.itemAt(path);
    ASSERT_TRUE(item.isValid());
    f.window->treeView()->setCurrentIndex(item);
    // TreeViewClick runs after the current index is set, so it acts on the new row.
    f.window->TreeViewClick();
}

std::string childCaptions(pugi::xml_node element)
{
    std::string s;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        // Commas go only between captions. An element without children gives an empty string, and
        // a child without Caption adds an empty field.
        if (!s.empty())
            s += ",";
        s += c.attribute("Caption").value();
    }
    return s;
}

} // namespace ostrel::test
