/*
 * Tests the Visio export against RecordingVisio, which logs each automation call it receives as a
 * string in calls and keeps the shapes it creates in allShapes. For a one-box chart the exact
 * sequence is checked: open the flowchart template, drop and place START and END, draw the walk,
 * then save and quit. A missing application, a missing template, a chart never laid out, and a
 * missing master must each end with an error and neither SaveAsex nor Quit. A fixture with every
 * kind is checked for how connectors and arrow heads are grouped. BaseWidth 0 draws zero-width
 * figures while the layout still uses a width of 80, and the registry's vsdx entry writes a real
 * file.
 */
#include "RecordingVisio.h"
#include "VisioTestSupport.h"

#include "export/visio/ExportVisio.h"
#include "model/XmlAttributes.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace ostrel::test {
namespace {

using Shape = RecordingVisio::Shape;

// A chart root that is one plain Code box at the default settings, as the refresh leaves it.
const char* const lonelyCode =
    R"(<CODE Mode="210" Caption="x = 1;" ShowDetailCode="2" Expanded="False" X="65" Y="64" W="100" H="44" E="0"/>)";

TEST(ExportChartVisio, DrawsStartAndEndFirstThenTheWalkThenSavesAndQuits)
{
    // The chart carries X, Y, W and H already, so no layout step is needed before exporting.
    auto doc = parseChart(lonelyCode);
    RecordingVisio visio;
    VisioExport exporter(visio.factory());
    const Result r =
        ExportChartVisio(exporter, doc->document_element(), QStringLiteral("out.vsdx"), TVornConfig());
    ASSERT_TRUE(r.ok()) << r.error().toStdString();

    // Expected cell writes for one shape: CellsSRC(1,1,0) to (1,1,3) take x, y, width and height,
    // in that order.
    auto placed = [](int id, const char* x, const char* y, const char* w, const char* h) {
        return QStringList({
            QStringLiteral("#%1.CellsSRC(1,1,0)=%2").arg(id).arg(QLatin1String(x)),
            QStringLiteral("#%1.CellsSRC(1,1,1)=%2").arg(id).arg(QLatin1String(y)),
            QStringLiteral("#%1.CellsSRC(1,1,2)=%2").arg(id).arg(QLatin1String(w)),
            QStringLiteral("#%1.CellsSRC(1,1,3)=%2").arg(id).arg(QLatin1String(h)),
        });
    };
    // Expected text writes: the shape's text, then the 7 pt character size cell.
    auto text = [](int id, const char* t) {
        return QStringList({QStringLiteral("#%1.Text=%2").arg(id).arg(QLatin1String(t)),
                            QStringLiteral("#%1.CellsSRC(3,0,7)=7 pt").arg(id)});
    };
    auto line = [](const char* call, int id, int group) {
        return QStringList({QLatin1String(call) + QStringLiteral(" #%1").arg(id),
                            QStringLiteral("DeselectAll"), QStringLiteral("Select(#%1,2)").arg(id),
                            QStringLiteral("Group(#%1) #%2").arg(id).arg(group)});
    };
    const QStringList dropStartEnd = {QStringLiteral("Item(BASFLO_M.VSS)"),
                                      QStringLiteral("ItemU(Start/End)")};

    // Chart units divide by 100 to give inches, with Y counted downward. Y 20 becomes 8.08 and Y
    // 64 becomes 7.64, 0.44 inch lower for 44 units.
    QStringList expected = {QStringLiteral("AddEx(basflo_m.vst,0,4)")};
    // START at SV = 20, its connector from SV + BH to 2·SV + BH.
    expected << dropStartEnd << QStringLiteral("Drop(Start/End,3,7) #1")
             << placed(1, "0.65", "8.08", "0.5", "0.24") << text(1, "START");
    // START's centre is 8.08 and its height 0.24, so its connector starts at the bottom edge, 8.08
    // − 0.12 = 7.96, and runs 0.2 inch down.
    expected << line("DrawLine(0.65,7.96,0.65,7.76)", 2, 3);
    // END at Y + H = 108.
    expected << dropStartEnd << QStringLiteral("Drop(Start/End,3,7) #4")
             << placed(4, "0.65", "7.2", "0.5", "0.24") << text(4, "END");
    // The walk: the box with the kind's name, then its connector down to END.
    expected << QStringLiteral("DrawRectangle(1,2,3,4) #5") << placed(5, "0.65", "7.64", "1", "0.24")
             << text(5, "Code");
    // The box is centred at 7.64 and 0.24 high, so its connector runs from 7.52 down to 7.32.
    expected << line("DrawLine(0.65,7.52,0.65,7.32)", 6, 7);
    expected << QStringLiteral("SaveAsex(out.vsdx,0)") << QStringLiteral("Quit");
    EXPECT_EQ(visio.calls, expected);
}

TEST(ExportChartVisio, FailuresStopTheExportWithoutSaving)
{
    auto doc = parseChart(lonelyCode);
    const struct
    {
        const char* what;
        bool noApplication;
        bool noTemplate;
        const char* missingMaster;
        const char* removedAttribute;
        // An empty message means any message will do, as long as it is not empty.
        const char* message; // empty: any message
    } cases[] = {
        {"no application", true, false, nullptr, nullptr, "\rThe function need install MS Visio at first!\r"},
        {"no template", false, true, nullptr, nullptr, "\rThe function need install MS Visio at first!\r"},
        {"not laid out", false, false, nullptr, "H", ""},
        {"automation error in the walk", false, false, "Decision", nullptr, "no master Decision"},
    };
    for (const auto& c : cases) {
        // Only the missing-master case needs a Decision, so it uses an IF chart; every other case
        // exports the lone Code box.
        auto chart = parseChart(
            c.missingMaster
                ? R"(<IF Mode="301" Caption="c" Expanded="True" X="95" Y="64" W="215" H="132" E="0">
              <YES Mode="303" Expanded="False" X="95" Y="132" W="100" H="44" E="0"/>
              <NO Mode="304" Expanded="False" X="210" Y="132" W="100" H="44" E="0"/></IF>)"
                : lonelyCode);
        pugi::xml_node root = chart->document_element();
        if (c.removedAttribute)
            removeAttr(root, c.removedAttribute);
        RecordingVisio visio;
        visio.applicationMissing = c.noApplication;
        visio.templateMissing = c.noTemplate;
        if (c.missingMaster)
            visio.missingMasters << QString::fromLatin1(c.missingMaster);
        VisioExport exporter(visio.factory());
        const Result r = ExportChartVisio(exporter, root, QStringLiteral("out.vsdx"), TVornConfig());
        EXPECT_FALSE(r.ok()) << c.what;
        // Tests the first character, so an empty message string takes the "any message" branch.
        if (*c.message) {
            EXPECT_EQ(r.error(), QLatin1String(c.message)) << c.what;
        } else {
            EXPECT_FALSE(r.error().isEmpty()) << c.what;
        }
        // No case may reach SaveAsex or Quit once the export has failed.
        EXPECT_TRUE(visio.callsStartingWith({QStringLiteral("SaveAsex"), QStringLiteral("Quit")}).isEmpty())
            << c.what;
        if (c.noTemplate) {
            // Without the template, the failed template open is the only call made.
            EXPECT_EQ(visio.calls, QStringList({QStringLiteral("AddEx(basflo_m.vst,0,4)")}));
        }
        if (c.removedAttribute) {
            // With H removed the chart counts as not laid out. The export fails before making any
            // automation call.
            EXPECT_TRUE(visio.calls.isEmpty()) << "nothing is created for a chart that was never laid out";
        }
    }
}

// Every shape's group, if any.
std::map<const Shape*, const Shape*> parentsOf(const RecordingVisio& visio)
{
    std::map<const Shape*, const Shape*> parents;
    // A shape listed in several groups keeps the last group in allShapes order.
    for (const auto& s : visio.allShapes) {
        for (const Shape* m : s->members)
            parents[m] = s.get();
    }
    return parents;
}

// True only for a group with at least one member whose members are all lines; an empty group is
// false.
bool isLines(const Shape& group)
{
    if (group.kind != QLatin1String("group") || group.members.empty())
        return false;
    for (const Shape* m : group.members) {
        if (m->kind != QLatin1String("line"))
            return false;
    }
    return true;
}

// An arrow head: four lines spanning 3 by 6 chart units (0.03 by 0.06 inches).
bool isArrowHead(const Shape& group)
{
    // Needs exactly four lines. The loop below finds their bounding box, starting from sentinels
    // wider than any drawing.
    if (!isLines(group) || group.members.size() != 4)
        return false;
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
    for (const Shape* m : group.members) {
        left = std::min({left, m->x1, m->x2});
        right = std::max({right, m->x1, m->x2});
        bottom = std::min({bottom, m->y1, m->y2});
        top = std::max({top, m->y1, m->y2});
    }
    // The box must be 0.03 by 0.06 inches, to within 1e-9.
    return std::abs(right - left - 0.03) < 1e-9 && std::abs(top - bottom - 0.06) < 1e-9;
}

TEST(ExportChartVisio, EveryConnectorIsAGroupAndEveryArrowHeadJoinsTheConnectorBeforeIt)
{
    auto doc = loadFixture("visio-every-kind.xml");
    pugi::xml_node root = doc->document_element();
    const TVornConfig settings;
    // The fixture is laid out first, because the export fails on a chart without layout.
    layOutChart(root, settings);
    RecordingVisio visio;
    VisioExport exporter(visio.factory());
    ASSERT_TRUE(ExportChartVisio(exporter, root, QStringLiteral("out.vsdx"), settings).ok());

    const auto parents = parentsOf(visio);
    int arrowHeads = 0;
    int looseLines = 0;
    for (const auto& s : visio.allShapes) {
        if (s->kind == QLatin1String("line") && !parents.count(s.get()))
            ++looseLines;
        if (!isArrowHead(*s))
            continue;
        ++arrowHeads;
        const auto parent = parents.find(s.get());
        // Each head must share a two-member group with its connector, the connector first. The
        // connector is a plain line group with no text and has the lower id.
        ASSERT_NE(parent, parents.end()) << "arrow head #" << s->id << " stands alone";
        const Shape& pair = *parent->second;
        ASSERT_EQ(pair.members.size(), 2u);
        EXPECT_EQ(pair.members[1], s.get());
        const Shape& connector = *pair.members[0];
        EXPECT_TRUE(isLines(connector) && !isArrowHead(connector) && connector.text.isEmpty());
        EXPECT_LT(connector.id, s->id) << "the connector is drawn before its head";
    }
    // FOR, WHILE and REPEAT have two lanes with a head each, SWITCH one per case item.
    EXPECT_EQ(arrowHeads, 2 + 2 + 2 + 3);
    // Only the side bars of the collapsed case item are single lines outside any group.
    EXPECT_EQ(looseLines, 2);
    // Groups hold lines and groups only: figures with text are never swallowed by a group.
    for (const auto& s : visio.allShapes) {
        for (const Shape* m : s->members)
            EXPECT_TRUE(m->kind == QLatin1String("line") || m->kind == QLatin1String("group"))
                << describe(*s).toStdString();
    }

    std::set<QString> texts;
    for (const auto& s : visio.allShapes)
        texts.insert(s->text);
    for (const char* t : {"START", "END", "a < b", "for i=0;i<10;i++", "running", "again", "1", "2",
                          "default", "... ...", "TRY", "TRY END", "CATCH", "FINALLY", "Code", "Break",
                          "Return", "\r\nint a = 1;\r\nif (a < 2 && b > 0) a++;\r\n"}) {
        EXPECT_TRUE(texts.count(QString::fromUtf8(t))) << t;
    }
}

TEST(ExportChartVisio, ZeroBaseWidthLaysOutWithTheWalksDefaultButDrawsFiguresWithoutWidth)
{
    auto doc = parseChart(R"(<IF Mode="301" Caption="c" Expanded="True">
        <YES Mode="303" Expanded="False"/><NO Mode="304" Expanded="False"/></IF>)");
    pugi::xml_node root = doc->document_element();
    TVornConfig settings;
    settings.BaseWidth = 0;
    // The assertion pins the layout's X at 95, so the drawn widths below come from BaseWidth 0
    // alone.
    layOutChart(root, settings); // with BW 80: the IF's axis at SH + E + BW = 15 + 0 + 80
    ASSERT_EQ(attrDouble(root, "X"), 95.0);
    RecordingVisio visio;
    VisioExport exporter(visio.factory());
    ASSERT_TRUE(ExportChartVisio(exporter, root, QStringLiteral("out.vsdx"), settings).ok());

    // START, END and the diamond are 0 wide ...
    EXPECT_EQ(
        visio.callsStartingWith({QStringLiteral("#1.CellsSRC(1,1,2)"), QStringLiteral("#4.CellsSRC(1,1,2)"),
                                 QStringLiteral("#5.CellsSRC(1,1,2)")}),
        QStringList({QStringLiteral("#1.CellsSRC(1,1,2)=0"), QStringLiteral("#4.CellsSRC(1,1,2)=0"),
                     QStringLiteral("#5.CellsSRC(1,1,2)=0")}));
    // ... while the walk's lane to the NO branch starts at the diamond's right vertex X + 80.
    EXPECT_EQ(visio.callsStartingWith({QStringLiteral("DrawLine(1.75,")}).size(), 1);
}

TEST(ExportChartVisio, RegistryEntryWritesTheFileWithTheRealWriter)
{
    // Looks up the format by file name. "chart.VSDX" must resolve to the vsdx entry whatever the
    // extension's case.
    const ExportFormat* format = findExportFormat(QStringLiteral("chart.VSDX"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->id, QStringLiteral("vsdx"));
    EXPECT_EQ(format->extension, QStringLiteral(".vsdx"));
    EXPECT_EQ(format->successMessage, QStringLiteral("\r   ---   Export VISIO successfully!   ---   \r"));

    auto doc = parseChart(lonelyCode);
    ExportInput input;
    input.chartRoot = doc->document_element();
    const QString path = scratchFolder("registry") + QStringLiteral("/chart.vsdx");
    // Runs the registry's own writer rather than a RecordingVisio, and expects a file on disk in a
    // scratch folder.
    const Result r = format->write(input, path);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
}

} // namespace
} // namespace ostrel::test
