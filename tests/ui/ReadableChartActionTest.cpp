// View > Readable chart: one setting with the Options dialog, kept in the settings file, and the
// chart drawn anew in the chosen style.
#include "WindowTestSupport.h"

#include "chart/ChartNumbers.h"
#include "settings/TVornConfig.h"
#include "ui/MainActions.h"
#include "ui/TMainForm.h"

#include <QAction>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

TEST(ReadableChartActionTest, TheViewMenuSwitchesTheStyleAndTheSettingsFileKeepsIt)
{
    WindowFixture f;
    f.open(QStringLiteral(OSTREL_EXAMPLES "/menu-loop.xml"));
    TMainForm& w = *f.window;
    QAction* action = w.actions().menuReadableChart;
    EXPECT_FALSE(action->isChecked());
    const pugi::xml_node function = f.at({0});
    const double classicBody = readChartBox(function.first_child()).Y - readChartBox(function).Y;

    action->trigger();
    EXPECT_EQ(w.settings().ChartStyle, ChartStyles::Readable);
    EXPECT_TRUE(w.settings().GrowDecisions);
    EXPECT_EQ(w.settings().WrapCaptions, 30);
    // The function's statements now start below its title.
    EXPECT_GT(readChartBox(function.first_child()).Y - readChartBox(function).Y, classicBody);
    EXPECT_EQ(ReadSettings(w.settingsPath()).ChartStyle, ChartStyles::Readable);

    // The next window starts in the style the file keeps.
    TMainForm again(w.settingsPath());
    EXPECT_TRUE(again.actions().menuReadableChart->isChecked());
    again.actions().menuReadableChart->trigger();
    const TVornConfig back = ReadSettings(w.settingsPath());
    EXPECT_EQ(back.ChartStyle, ChartStyles::Classic);
    EXPECT_FALSE(back.GrowDecisions);
    EXPECT_EQ(back.WrapCaptions, 0);
}

} // namespace
} // namespace ostrel::test
