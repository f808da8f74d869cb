// View > "One function at a time": the chart shows the function that holds the selected node and
// follows the selection; the choice is kept in Options.ini for the next start.
#include "WindowTestSupport.h"

#include "chart/ChartRefresh.h"
#include "settings/IniFile.h"

#include <QAction>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

const char kProject[] = R"(<Root Mode="0" Caption="two functions" Expanded="True">
  <F Mode="1201" Caption="first" Expanded="True">
    <C Mode="210" Caption="a"/>
    <I Mode="301" Caption="x?" Expanded="True">
      <Y Mode="303" Caption="YES" Expanded="True"><C Mode="210" Caption="deep"/></Y>
      <N Mode="304" Caption="NO" Expanded="True"/>
    </I>
  </F>
  <F Mode="1201" Caption="second" Expanded="True"><C Mode="210" Caption="b"/></F>
  <C Mode="210" Caption="main program"/>
</Root>)";

std::optional<QString> storedChoice(const WindowFixture& f)
{
    return IniFile::read(f.dir.filePath(QStringLiteral("Options.ini")))
        .value(QStringLiteral("Main"), QStringLiteral("OneFunctionAtATime"));
}

TEST(OneFunctionAtATime, TheChartFollowsTheSelectionFromFunctionToFunction)
{
    WindowFixture f;
    openText(f, kProject);
    TMainForm& w = *f.window;
    QAction* view = w.actions().menuOneFunction;
    ASSERT_TRUE(view->isCheckable());
    EXPECT_FALSE(view->isChecked());
    select(f, {0, 0});
    EXPECT_EQ(w.chartRoot(), w.document().root());
    const int wholeHeight = w.drawing().size.height();

    view->trigger();
    EXPECT_EQ(w.chartRoot(), f.at({0}));
    EXPECT_LT(w.drawing().size.height(), wholeHeight);
    const struct
    {
        std::vector<int> selected;
        std::vector<int> shown; // the chart root's path
    } steps[] = {
        {{1, 0}, {1}},       // into the other function
        {{0, 1, 0, 0}, {0}}, // deep inside a branch of the first
        {{1}, {1}},          // the function itself
        {{2}, {}},           // code outside every function: the whole program
        {{}, {}},            // Root
    };
    for (const auto& s : steps) {
        select(f, s.selected);
        EXPECT_EQ(w.chartRoot(), s.shown.empty() ? w.document().root() : f.at(s.shown));
    }
    select(f, {1, 0});
    EXPECT_EQ(storedChoice(f), QStringLiteral("1"));

    // Turned off, the whole program is charted again, whatever is selected.
    view->trigger();
    EXPECT_EQ(w.chartRoot(), w.document().root());
    EXPECT_EQ(w.drawing().size.height(), wholeHeight);
    select(f, {0, 0});
    EXPECT_EQ(w.chartRoot(), w.document().root());
    EXPECT_EQ(storedChoice(f), QStringLiteral("0"));
}

TEST(OneFunctionAtATime, TheNextStartKeepsTheChoice)
{
    WindowFixture f;
    f.window->actions().menuOneFunction->trigger();
    // A window started on the same settings file.
    TMainForm next(f.dir.filePath(QStringLiteral("Options.ini")));
    EXPECT_TRUE(next.actions().menuOneFunction->isChecked());
    EXPECT_TRUE(next.session().showsOneFunction());
}

} // namespace
} // namespace ostrel::test
