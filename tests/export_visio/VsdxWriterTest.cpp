/*
 * Drives the .vsdx writer only through the Visio automation interface. A fixture opens the
 * basflo_m.vst template and keeps its window. Each test draws, selects, groups, drops masters or
 * sets formulas, then reads cells back as formula text. The cases fix how grouping reorders and
 * re-anchors shapes, which unit-bearing formulas a cell accepts, which misuses are refused with a
 * message, and where masters come from.
 */
#include "RecordingVisio.h"
#include "VisioTestSupport.h"

#include "export/visio/VsdxWriter.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The writer through the automation interface, as the export drives it.
class VsdxWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The same factory the export uses.
        app = createVsdxApplication();
        ASSERT_TRUE(app->Documents().AddEx(QStringLiteral("basflo_m.vst"), 0, 4));
        window = app->ActiveWindow().get();
        ASSERT_NE(window, nullptr);
    }

    VisioPage& page() { return window->Page(); }
    // Reads a cell by section, row and cell index as its formula text, for example "2.5".
    QString cell(VisioShape& s, int section, int row, int c)
    {
        return s.CellsSRC(section, row, c)->FormulaU();
    }

    std::unique_ptr<VisioApplication> app;
    VisioWindow* window = nullptr;
};

TEST_F(VsdxWriterTest, GroupReplacesItsMembersAtTheEndAndHoldsThemFromItsBottomLeftCorner)
{
    VisioShape& box = *page().DrawRectangle(0, 0, 1, 1);
    // The two lines run from (2,5) to (2,4) and from (2,4) to (3,4), so together they span x 2 to
    // 3 and y 4 to 5.
    VisioShape& first = *page().DrawLine(2, 5, 2, 4);
    VisioShape& second = *page().DrawLine(2, 4, 3, 4);
    ASSERT_EQ(page().Shapes().Count(), 3);

    window->DeselectAll();
    // Selected in reverse order, yet the group still goes to the end of the shape list.
    ASSERT_TRUE(window->Select(second, 2).ok());
    ASSERT_TRUE(window->Select(first, 2).ok());
    VisioReply<VisioShape> group = window->Selection().Group();
    ASSERT_TRUE(group);

    EXPECT_EQ(page().Shapes().Count(), 2);
    EXPECT_EQ(page().Shapes().Item(1).get(), &box);
    EXPECT_EQ(page().Shapes().Item(2).get(), group.get());
    // The group's cells give centre (2.5, 4.5) and size 1 by 1, the members' joint bounds.
    EXPECT_EQ(cell(*group, 1, 1, 0), QStringLiteral("2.5"));
    EXPECT_EQ(cell(*group, 1, 1, 1), QStringLiteral("4.5"));
    EXPECT_EQ(cell(*group, 1, 1, 2), QStringLiteral("1"));
    EXPECT_EQ(cell(*group, 1, 1, 3), QStringLiteral("1"));
    // Members are now held from the group's bottom-left (2,4): the first line's centre (2,4.5)
    // becomes (0,0.5), and the second's (2.5,4) becomes (0.5,0).
    EXPECT_EQ(cell(first, 1, 1, 0), QStringLiteral("0"));
    EXPECT_EQ(cell(first, 1, 1, 1), QStringLiteral("0.5"));
    EXPECT_EQ(cell(second, 1, 1, 0), QStringLiteral("0.5"));
    EXPECT_EQ(cell(second, 1, 1, 1), QStringLiteral("0"));

    // Members are no longer the page's to select; a stretched group stretches them.
    EXPECT_FALSE(window->Select(first, 2).ok());
    // Doubling the group's width to 2 doubles the second line's x offset to 1 and its width to 2.
    ASSERT_TRUE(group->CellsSRC(1, 1, 2)->setFormulaU(QStringLiteral("2")).ok());
    EXPECT_EQ(cell(second, 1, 1, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(second, 1, 1, 2), QStringLiteral("2"));

    // Groups nest.
    window->DeselectAll();
    ASSERT_TRUE(window->Select(*page().Shapes().Item(2), 2).ok());
    ASSERT_TRUE(window->Select(*page().Shapes().Item(1), 2).ok());
    // The outer group takes the box and the inner group, leaving a single shape on the page.
    ASSERT_TRUE(window->Selection().Group());
    EXPECT_EQ(page().Shapes().Count(), 1);
}

TEST_F(VsdxWriterTest, FormulasTakeNumbersWithUnits)
{
    VisioShape& s = *page().DrawRectangle(1, 2, 3, 4);
    const struct
    {
        int section, row, cell;
        const char* formula;
        bool accepted;
    } cases[] = {
        {3, 0, 7, "7 pt", true}, {3, 0, 7, "8", true},       {1, 1, 2, "0.65", true},
        {1, 1, 2, "1 in", true}, {1, 1, 2, "25.4 mm", true}, {1, 1, 1, "-0.5", true},
        {1, 2, 2, "0", true},    {1, 3, 2, "1", true},       {1, 1, 0, "2.7e-17", true},
        {1, 1, 2, "abc", false}, {1, 1, 2, "", false},       {1, 1, 2, "1 furlong", false},
        {1, 2, 2, "-1", false},  {1, 3, 2, "0.5", false},    {3, 0, 7, "pt", false},
    };
    // pt, in and mm are taken, while a bare unit, an unknown unit, empty text or words are
    // refused. In section 1, row 2 takes 0 but refuses -1, and row 3 takes 1 but refuses 0.5.
    for (const auto& c : cases) {
        VisioReply<VisioCell> target = s.CellsSRC(c.section, c.row, c.cell);
        ASSERT_TRUE(target);
        const Result r = target->setFormulaU(QLatin1String(c.formula));
        EXPECT_EQ(r.ok(), c.accepted) << c.formula;
        if (c.accepted) {
            // An accepted formula reads back exactly as written, units included.
            EXPECT_EQ(target->FormulaU(), QLatin1String(c.formula));
        }
    }
}

TEST_F(VsdxWriterTest, MisuseIsRefusedWithAMessage)
{
    VisioShape& s = *page().DrawRectangle(1, 2, 3, 4);
    VisioReply<VisioDocument> stencil = app->Documents().Item(QStringLiteral("basflo_m.vss"));
    ASSERT_TRUE(stencil) << "stencil names are not case-sensitive";
    // The scratch folder exists but the path below it does not, so the save must fail.
    const QString missingFolder = scratchFolder("misuse") + QStringLiteral("/no/such/folder/x.vsdx");

    // Each call must fail with a message: an unknown template, a stencil not open, a master
    // missing from the stencil, row 9, indices 0 and 2 on a one-shape page, selection flag 7
    // instead of 2, saving a stencil, and saving into a missing folder.
    const QString errors[] = {
        app->Documents().AddEx(QStringLiteral("nothing.vst"), 0, 4).error(),
        app->Documents().Item(QStringLiteral("OTHER.VSS")).error(),
        stencil->Masters().ItemU(QStringLiteral("Process")).error(),
        s.CellsSRC(1, 9, 0).error(),
        page().Shapes().Item(0).error(),
        page().Shapes().Item(2).error(),
        window->Select(s, 7).error(),
        stencil->SaveAsex(QStringLiteral("stencil.vsdx"), 0).error(),
        app->ActiveDocument()->SaveAsex(missingFolder, 0).error(),
    };
    for (const QString& e : errors)
        EXPECT_FALSE(e.isEmpty());
    // A refused save leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(missingFolder));

    window->DeselectAll();
    EXPECT_FALSE(window->Selection().Group()) << "nothing selected";
    // After Quit, the application has no window or document.
    app->Quit();
    EXPECT_FALSE(app->ActiveWindow());
    EXPECT_FALSE(app->ActiveDocument());
}

TEST_F(VsdxWriterTest, MastersComeFromTheStencilOfTheTemplate)
{
    VisioReply<VisioDocument> stencil = app->Documents().Item(QStringLiteral("BASFLO_M.VSS"));
    ASSERT_TRUE(stencil);
    for (const char* name : {"Decision", "Start/End"}) {
        VisioReply<VisioMaster> master = stencil->Masters().ItemU(QLatin1String(name));
        ASSERT_TRUE(master) << name;
        // Drop puts the shape's cells (1,1,0) and (1,1,1) at the given 3 and 7.
        VisioReply<VisioShape> dropped = page().Drop(*master, 3, 7);
        ASSERT_TRUE(dropped);
        EXPECT_EQ(cell(*dropped, 1, 1, 0), QStringLiteral("3"));
        EXPECT_EQ(cell(*dropped, 1, 1, 1), QStringLiteral("7"));
    }
    // The drawing keeps copies of the masters it used.
    EXPECT_TRUE(app->ActiveDocument()->Masters().ItemU(QStringLiteral("Start/End")));

    // A blank drawing opens no stencil of its own, but the one already open stays.
    ASSERT_TRUE(app->Documents().AddEx(QString(), 0, 0));
    EXPECT_EQ(app->ActiveWindow()->Page().Shapes().Count(), 0);
    EXPECT_TRUE(app->Documents().Item(QStringLiteral("BASFLO_M.VSS")));
}

} // namespace
} // namespace ostrel::test
