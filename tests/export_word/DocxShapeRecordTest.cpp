// The compact shape records of the .docx writer: shapes share text styles, keep few points
// inline and the rest in their document, and are selected by a mark of their own. None of that
// may show: every object handed out stays valid and belongs to its shape alone.

#include "WordTestSupport.h"

#include "export/word/DocxConnection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

struct Saved
{
    pugi::xml_document body;
    pugi::xpath_node_set members; // the group's own shapes, in z-order
};

void save(WordDocument& document, Saved& saved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shapes.docx"));
    ASSERT_TRUE(document.SaveAs2000(path).ok());
    const auto parts = readPackage(path);
    const auto it = parts.find(QStringLiteral("word/document.xml"));
    ASSERT_NE(it, parts.end());
    ASSERT_TRUE(saved.body.load_buffer(it->second.constData(), std::size_t(it->second.size())));
    saved.members = saved.body.select_nodes("/w:document/w:body/w:p//wpg:wgp/wps:wsp");
}

// Groups every shape, as the export does, and saves.
void groupAllAndSave(WordDocument& document, Saved& saved)
{
    WordShapes& shapes = document.Shapes();
    shapes.SelectAll();
    ASSERT_TRUE(shapes.Application().Selection().ShapeRange().Group().ok());
    save(document, saved);
}

std::unique_ptr<WordDocument> newDocument()
{
    DocxConnection connection;
    std::unique_ptr<WordDocument> document;
    EXPECT_TRUE(connection.NewDocument(document).ok());
    return document;
}

std::string value(pugi::xml_node node, const char* path, const char* attribute)
{
    return node.select_node(path).node().attribute(attribute).value();
}

// Text objects of several shapes held at once, formats set in any order: each shape keeps its own
// format even though shapes with the same format share it.
TEST(DocxShapeRecords, ShapesSharingAFormatKeepTheirOwnWhenOneChanges)
{
    auto document = newDocument();
    WordShapes& shapes = document->Shapes();
    WordTextFrame& a = shapes.AddShape(61, 0, 0, 50, 20, nullptr).TextFrame();
    WordTextFrame& b = shapes.AddShape(61, 0, 30, 50, 20, nullptr).TextFrame();
    WordTextFrame& c = shapes.AddShape(61, 0, 60, 50, 20, nullptr).TextFrame();
    for (WordTextFrame* frame : {&a, &b, &c}) {
        frame->TextRange().Font().setName(QStringLiteral("Arial"));
        frame->TextRange().Font().setSize(8);
        frame->setMarginLeft(0);
    }
    a.TextRange().setText(QStringLiteral("a"));
    b.TextRange().setText(QStringLiteral("b"));
    c.TextRange().setText(QStringLiteral("c"));
    EXPECT_EQ(&a.TextRange(), &a.TextRange().Paragraphs().Last().Range()) << "one range per frame";
    EXPECT_EQ(&shapes.Item(2)->TextFrame(), &b);

    b.TextRange().Font().setBold(1);
    b.setMarginLeft(5);
    c.TextRange().Paragraphs().Format().setAlignment(WordAlignParagraphRight);
    a.TextRange().Font().setSize(12);
    a.TextRange().Font().setSize(8); // back to the format c had before its alignment

    Saved saved;
    groupAllAndSave(*document, saved);
    ASSERT_EQ(saved.members.size(), 3u);
    const pugi::xml_node sa = saved.members[0].node(), sb = saved.members[1].node(),
                         sc = saved.members[2].node();
    for (pugi::xml_node s : {sa, sb, sc}) {
        EXPECT_EQ(value(s, ".//w:r/w:rPr/w:rFonts", "w:ascii"), "Arial");
        EXPECT_EQ(value(s, ".//w:r/w:rPr/w:sz", "w:val"), "16");
    }
    EXPECT_FALSE(sa.select_node(".//w:b"));
    EXPECT_TRUE(sb.select_node(".//w:r/w:rPr/w:b"));
    EXPECT_FALSE(sc.select_node(".//w:b"));
    EXPECT_EQ(value(sa, "wps:bodyPr", "lIns"), "0");
    EXPECT_EQ(value(sb, "wps:bodyPr", "lIns"), "63500");
    EXPECT_EQ(value(sc, "wps:bodyPr", "lIns"), "0");
    EXPECT_EQ(value(sa, "wps:bodyPr", "tIns"), "45720") << "margins not set keep the default 3.6 pt";
    EXPECT_FALSE(sa.select_node(".//w:jc"));
    EXPECT_FALSE(sb.select_node(".//w:jc"));
    EXPECT_EQ(value(sc, ".//w:pPr/w:jc", "w:val"), "right");
    EXPECT_STREQ(sb.select_node(".//w:t").node().text().get(), "b");
}

// The line and the fill of one shape are set apart, and a shape's fill is its own.
TEST(DocxShapeRecords, LineAndFillOfEachShapeAreSetApart)
{
    auto document = newDocument();
    WordShapes& shapes = document->Shapes();
    WordShape& noFill = shapes.AddShape(61, 0, 0, 10, 10, nullptr);
    WordShape& noLine = shapes.AddShape(61, 0, 20, 10, 10, nullptr);
    WordShape& faint = shapes.AddShape(61, 0, 40, 10, 10, nullptr);
    WordFillFormat& fill = noFill.Fill();
    WordLineFormat& line = noLine.Line();
    faint.Fill().setTransparency(0.25f);
    fill.setVisible(0);
    line.setVisible(0);
    EXPECT_EQ(&noFill.Fill(), &fill);

    Saved saved;
    groupAllAndSave(*document, saved);
    ASSERT_EQ(saved.members.size(), 3u);
    const pugi::xml_node a = saved.members[0].node(), b = saved.members[1].node(),
                         c = saved.members[2].node();
    EXPECT_TRUE(a.select_node("wps:spPr/a:noFill"));
    EXPECT_TRUE(a.select_node("wps:spPr/a:ln/a:solidFill"));
    EXPECT_TRUE(b.select_node("wps:spPr/a:solidFill"));
    EXPECT_TRUE(b.select_node("wps:spPr/a:ln/a:noFill"));
    EXPECT_FALSE(b.select_node(".//a:alpha"));
    EXPECT_EQ(value(c, "wps:spPr/a:solidFill/a:srgbClr/a:alpha", "val"), "75000");
    EXPECT_FALSE(a.select_node("wps:txbx")) << "asking for the fill gives the shape no text";
}

// Shapes and their text frames stay valid while thousands more are added and after grouping;
// polylines of every length keep their points.
TEST(DocxShapeRecords, ObjectsStayValidAcrossManyShapesAndGrouping)
{
    auto document = newDocument();
    WordShapes& shapes = document->Shapes();
    WordShape& first = shapes.AddShape(69, 10, 20, 30, 40, nullptr);
    WordTextFrame& frame = first.TextFrame();
    for (int i = 0; i < 5000; ++i) {
        WordPointArray points;
        for (int k = 0; k <= i % 4; ++k)
            points.push_back({float(i), float(k)});
        shapes.AddPolyline(points, nullptr);
    }
    EXPECT_EQ(shapes.Count(), 5001);
    const WordShape* single = shapes.Item(2);
    EXPECT_EQ(single->Width(), 0.0f);
    EXPECT_EQ(single->Height(), 0.0f);
    const WordShape* four = shapes.Item(5);
    EXPECT_EQ(four->Left(), 3.0f);
    EXPECT_EQ(four->Height(), 3.0f);

    shapes.SelectAll();
    ASSERT_TRUE(shapes.Application().Selection().ShapeRange().Group().ok());
    frame.TextRange().setText(QStringLiteral("late"));
    first.Line().setVisible(0);
    EXPECT_EQ(first.Left(), 10.0f);

    Saved saved;
    save(*document, saved);
    ASSERT_EQ(saved.members.size(), 5001u);
    const pugi::xml_node s = saved.members[0].node();
    EXPECT_STREQ(s.select_node(".//w:t").node().text().get(), "late");
    EXPECT_TRUE(s.select_node("wps:spPr/a:ln/a:noFill"));
    for (std::size_t i = 1; i < saved.members.size(); i += 997) {
        const pugi::xml_node line = saved.members[i].node();
        EXPECT_EQ(line.select_nodes(".//a:path/*/a:pt").size(), (i - 1) % 4 + 1) << i;
        EXPECT_EQ(value(line, "wps:spPr/a:xfrm/a:off", "x"), std::to_string((i - 1) * 12700)) << i;
    }
}

// Grouping takes the selected shapes only: one added after SelectAll stays outside the group,
// and grouping the group with it again nests the first group.
TEST(DocxShapeRecords, GroupingTakesTheSelectedShapesOnly)
{
    auto document = newDocument();
    WordShapes& shapes = document->Shapes();
    shapes.AddShape(61, 0, 0, 10, 10, nullptr);
    shapes.AddShape(61, 20, 0, 10, 10, nullptr);
    shapes.SelectAll();
    WordShape& later = shapes.AddShape(61, 40, 0, 10, 10, nullptr);
    WordShapeRange& range = shapes.Application().Selection().ShapeRange();
    ASSERT_TRUE(range.Group().ok());
    ASSERT_EQ(shapes.Count(), 2);
    EXPECT_EQ(shapes.Item(1)->Width(), 30.0f);
    EXPECT_EQ(shapes.Item(2), &later);
    EXPECT_FALSE(range.Group().ok()) << "the selection is the new group alone";

    shapes.SelectAll();
    ASSERT_TRUE(range.Group().ok());
    ASSERT_EQ(shapes.Count(), 1);
    EXPECT_EQ(shapes.Item(1)->Width(), 50.0f);
    Saved saved;
    save(*document, saved);
    EXPECT_EQ(countElements(saved.body, "wp:anchor"), 1);
    EXPECT_EQ(countElements(saved.body, "wpg:wgp/wpg:grpSp"), 1);
    EXPECT_EQ(countElements(saved.body, "wpg:wgp/wpg:grpSp/wps:wsp"), 2);
    EXPECT_EQ(countElements(saved.body, "wpg:wgp/wps:wsp"), 1);
}

} // namespace
} // namespace ostrel::test
