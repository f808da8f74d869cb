// The whole Word export against the call recorder: the order of the calls, the lengths and their
// quirks, and what happens when a step fails.

#include "RecordingWord.h"
#include "WordTestSupport.h"

#include "export/word/ExportWord.h"
#include "model/XmlAttributes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// A single CODE element that already carries the X, Y, W and H a layout would write, so the export
// takes it as laid out without a layout step. The unlaid chart in the failure test lacks these and
// is refused.
const char* const LoneCode =
    R"(<CODE Mode="210" Caption="x = 1;" ShowDetailCode="2" Expanded="False" X="65" Y="64" W="100" H="44" E="0"/>)";

// Builds the calls the recorder logs when a text shape numbered `shape` gets its text at the
// default settings: font colour 0, size 8 (10 × 0.8), the default font name, text, four zero
// margins and centred alignment 1. With shape 3 the lines read "S3.Font.Color=0" and so on.
QStringList textStyle(int shape, const QString& text, bool bold)
{
    const QString s = QStringLiteral("S%1.").arg(shape);
    QStringList calls = {s + QStringLiteral("Font.Color=0"), s + QStringLiteral("Font.Size=8"),
                         s + QStringLiteral("Font.Name=MS Sans Serif")};
    // Only START and END, the terminators, are bold here, so only they get the extra Bold line
    // between Name and Text.
    if (bold)
        calls << s + QStringLiteral("Font.Bold=1");
    calls << s + QStringLiteral("Text=") + text << s + QStringLiteral("MarginLeft=0")
          << s + QStringLiteral("MarginTop=0") << s + QStringLiteral("MarginRight=0")
          << s + QStringLiteral("MarginBottom=0") << s + QStringLiteral("Paragraphs.Format.Alignment=1");
    return calls;
}

// The walk's figures first, then START, its connector and END, then one group of every shape,
// save and close. Font 10 at zoom 1: the document is 10 pt, shape texts 8 pt.
TEST(ExportChartWord, CallSequenceOfALoneCodeElementEndsWithStartEndAndOneGroupOfEveryShape)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(LoneCode));
    WordRecorder recorder;
    RecordingConnection connection(recorder);
    WordExport exportWord(connection);
    // An empty TVornConfig gives zoom 1, font 10 and half width 50, the defaults that the traced
    // numbers below rest on.
    const Result result =
        ExportChartWord(exportWord, doc.first_child(), QStringLiteral("/tmp/chart.docx"), TVornConfig{});
    ASSERT_TRUE(result.ok()) << result.error().toStdString();

    // The anchor is the document's last paragraph range, reached through these two logged calls.
    // The code box sits half the base width left of the axis (65 − 50 = 15) at the element's Y of
    // 64, 100 wide and 24 high.
    QStringList expected = {
        QStringLiteral("NewDocument"),
        QStringLiteral("Document.Activate"),
        QStringLiteral("Document.Range.Font.Size=10"),
        QStringLiteral("Document.Paragraphs.Last"),
        QStringLiteral("Document.Paragraphs.Last.Range"),
        QStringLiteral("Shapes.AddShape(61,15,64,100,24,anchor)"),
    };
    expected << textStyle(1, QStringLiteral("Code"), false);
    // The code's connector runs down the axis from the box's bottom (64 + 24 = 88) for 20 points
    // to 108, where END's top edge lies.
    expected << QStringLiteral("Shapes.AddPolyline(65,88 65,108;anchor)");
    expected << QStringLiteral("Shapes.AddShape(69,40,20,50,24,anchor)")
             << textStyle(3, QStringLiteral("START"), true);
    // START is shape 3, at top 20 and 24 high, so its connector starts at its bottom, 44, and ends
    // at the code's top, 64.
    expected << QStringLiteral("Shapes.AddPolyline(65,44 65,64;anchor)");
    expected << QStringLiteral("Shapes.AddShape(69,40,108,50,24,anchor)")
             << textStyle(5, QStringLiteral("END"), true);
    // Grouping must come after every shape is added and before the save. A successful save is
    // followed by Close.
    expected << QStringLiteral("Shapes.SelectAll") << QStringLiteral("Application.Selection.ShapeRange.Group")
             << QStringLiteral("Document.SaveAs2000(/tmp/chart.docx)") << QStringLiteral("Document.Close");
    EXPECT_EQ(recorder.calls, expected);
    // Five shapes are grouped: code box, connector, START, connector and END.
    EXPECT_EQ(recorder.groupedCount, 5);
    // Checks that the export lets go of its document object once it has closed it.
    EXPECT_EQ(exportWord.document, nullptr) << "the document connection is released at the end";
}

TEST(ExportChartWord, EveryShapeOfAFullChartIsAnchoredAndGroupedWithStartAndEnd)
{
    auto doc = loadFixture("word-every-kind.xml");
    pugi::xml_node root = doc->document_element();
    TVornConfig settings;
    layOutChart(root, settings);
    WordRecorder recorder;
    RecordingConnection connection(recorder);
    WordExport exportWord(connection);
    ASSERT_TRUE(ExportChartWord(exportWord, root, QStringLiteral("out.docx"), settings).ok());

    // The fixture holds one of every element kind. More than 40 shapes shows the walk reached all
    // of them.
    ASSERT_GT(recorder.shapes.size(), 40u);
    EXPECT_EQ(recorder.groupedCount, int(recorder.shapes.size()));
    const qsizetype select = recorder.calls.indexOf(QStringLiteral("Shapes.SelectAll"));
    ASSERT_GE(select, 0);
    // Everything from SelectAll onward is joined into one string. Any "Add" in it would be a shape
    // left out of the group.
    EXPECT_FALSE(recorder.calls.mid(select).join(QLatin1Char('|')).contains(QStringLiteral("Add")))
        << "nothing is added after the shapes are grouped";

    QStringList texts;
    for (const auto& s : recorder.shapes) {
        EXPECT_EQ(s->anchor, QStringLiteral("anchor"));
        if (s->text) {
            texts << *s->text;
            // Every text shape gets 8 pt: the default font 10 times zoom 1 times 0.8.
            EXPECT_EQ(*s->size, 8.0f);
        }
    }
    // START and END are added after the walk's figures: the last three shapes.
    const std::size_t n = recorder.shapes.size();
    // From the end the order is START, then its connector polyline, then END. The connector from
    // the last figure to END is drawn inside the walk.
    EXPECT_EQ(recorder.shapes[n - 3]->text, QStringLiteral("START"));
    EXPECT_TRUE(recorder.shapes[n - 2]->polyline);
    EXPECT_EQ(recorder.shapes[n - 1]->text, QStringLiteral("END"));
    EXPECT_EQ(recorder.documentFontSize, 10.0f);
    for (const char* text : {"int total = 0;\r\nif (a < 2 && b > 0) a++;\r\n", "Code", "total < 10",
                             "for i = 0; i < n; i++", "running", "again", "first", "folded", "... ...", "TRY",
                             "TRY END", "CATCH", "FINALLY", "IF", "Return"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
}

// A settings file with BaseWidth 0: the refresh laid out with the screen's 80, and the walk's
// connectors still use 80, but the shapes take the settings' 0 and come out 0 wide.
TEST(ExportChartWord, ZeroBaseWidthPlacesWithEightyButAddsZeroWideShapes)
{
    auto doc = loadFixture("word-every-kind.xml");
    pugi::xml_node root = doc->document_element();
    TVornConfig settings;
    settings.BaseWidth = 0;
    layOutChart(root, settings);
    WordRecorder recorder;
    RecordingConnection connection(recorder);
    WordExport exportWord(connection);
    ASSERT_TRUE(ExportChartWord(exportWord, root, QStringLiteral("out.docx"), settings).ok());

    // The IF is looked up under the root's first child. Its laid-out X and Y give the axis that
    // the decision and its lane are checked against.
    pugi::xml_node ifNode = root.first_child().child("IF");
    const double x = *attrDouble(ifNode, "X");
    const double y = *attrDouble(ifNode, "Y");
    bool decisionSeen = false;
    bool rightLaneFrom80 = false;
    for (const auto& s : recorder.shapes) {
        // Type 61 is left out because labels and text boxes get widths of their own. Every other
        // filled shape must come out 0 wide from BaseWidth 0.
        if (!s->polyline && s->type != 61 /* labels and text boxes have widths of their own */) {
            EXPECT_EQ(s->width, 0.0f) << s->text->toStdString();
        }
        // With half width 0 the decision's left edge is the axis itself, so it equals X with
        // nothing taken off.
        if (s->type == 63 && s->text == QStringLiteral("total < 10")) {
            decisionSeen = true;
            EXPECT_EQ(s->left, float(x));
        }
        // A three-point polyline starting 80 right of the IF's axis and 24 below its Y. This shows
        // the connectors still use the 80 the layout used, not the settings' 0.
        if (s->polyline && s->points.size() == 3 &&
            s->points[0] == std::array<float, 2>{float(x + 80), float(y + 24)})
            rightLaneFrom80 = true;
    }
    EXPECT_TRUE(decisionSeen);
    EXPECT_TRUE(rightLaneFrom80) << "the IF's lane to its NO branch starts 80 right of the axis";
    const std::size_t n = recorder.shapes.size();
    EXPECT_EQ(recorder.shapes[n - 1]->width, 0.0f) << "END";
    // END is 0 wide too, so its left edge equals the root's X.
    EXPECT_EQ(recorder.shapes[n - 1]->left, float(*attrDouble(root, "X")));
}

TEST(ExportChartWord, DocumentFontSizeIsRoundedHalfToEvenWhileShapeTextIsNot)
{
    struct Case
    {
        int fontSize;
        float zoom;
        float document;
        float shapeText;
    };
    // The document size rounds FontSize × Zoom half to even: 12.5 gives 12, 13.5 gives 14 and 16.5
    // gives 16. Shape text keeps FontSize × Zoom × 0.8 unrounded: 10, 10.8 and 13.2.
    for (const Case& c : {Case{10, 1.0f, 10, 8}, Case{10, 1.25f, 12, 10}, Case{9, 1.5f, 14, 10.8f},
                          Case{11, 1.5f, 16, 13.2f}}) {
        SCOPED_TRACE(c.fontSize);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(LoneCode));
        TVornConfig settings;
        settings.FontSize = std::uint8_t(c.fontSize);
        settings.Zoom = c.zoom;
        WordRecorder recorder;
        RecordingConnection connection(recorder);
        WordExport exportWord(connection);
        ASSERT_TRUE(
            ExportChartWord(exportWord, doc.first_child(), QStringLiteral("out.docx"), settings).ok());
        EXPECT_EQ(recorder.documentFontSize, c.document);
        EXPECT_FLOAT_EQ(*recorder.shapes.at(0)->size, c.shapeText);
    }
}

TEST(ExportChartWord, FailuresStopTheExportWithTheirMessage)
{
    // Has no X, Y, W or H, so the export must refuse it before it touches the word processor.
    pugi::xml_document unlaid;
    ASSERT_TRUE(unlaid.load_string(R"(<CODE Mode="210" Caption="x" Expanded="False"/>)"));
    {
        WordRecorder recorder;
        RecordingConnection connection(recorder);
        WordExport exportWord(connection);
        const Result r =
            ExportChartWord(exportWord, unlaid.first_child(), QStringLiteral("out.docx"), TVornConfig{});
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error().contains(QStringLiteral("not been laid out"))) << r.error().toStdString();
        // The check comes before NewDocument, so the recorder has logged nothing.
        EXPECT_TRUE(recorder.calls.isEmpty()) << "no document is created for a chart that was never laid out";
    }
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(LoneCode));
    {
        WordRecorder recorder;
        // A failing NewDocument stops the export at once. Its own message is passed back
        // unchanged, and the log holds only the attempt.
        recorder.createAnswer = Result::failure(QStringLiteral("cannot start"));
        RecordingConnection connection(recorder);
        WordExport exportWord(connection);
        const Result r =
            ExportChartWord(exportWord, doc.first_child(), QStringLiteral("out.docx"), TVornConfig{});
        EXPECT_EQ(r.error(), QStringLiteral("cannot start"));
        EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("NewDocument")});
    }
    {
        WordRecorder recorder;
        recorder.saveAnswer = Result::failure(QStringLiteral("disk full"));
        RecordingConnection connection(recorder);
        WordExport exportWord(connection);
        const Result r =
            ExportChartWord(exportWord, doc.first_child(), QStringLiteral("out.docx"), TVornConfig{});
        EXPECT_EQ(r.error(), QStringLiteral("disk full"));
        // After a failed save the document is left open: SaveAs2000 is the last call and Close
        // never comes.
        EXPECT_EQ(recorder.calls.last(), QStringLiteral("Document.SaveAs2000(out.docx)"))
            << "not closed after a failed save";
        EXPECT_FALSE(recorder.closed);
    }
}

} // namespace
} // namespace ostrel::test
