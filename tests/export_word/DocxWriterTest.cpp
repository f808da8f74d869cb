// The .docx that the Word export writes: a valid package, one group of DrawingML shapes, and the
// formatting the automation calls asked for.

#include "RecordingWord.h"
#include "WordTestSupport.h"

#include "export/ExportFormat.h"
#include "export/word/DocxConnection.h"
#include "export/word/ExportWord.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Tests the .docx writer: documents are built through DocxConnection's Word automation objects or
// through the registered export format, saved, read back with readPackage into a map from part
// name to bytes, and checked with pugixml XPath queries. parsePart and attr are helpers for these
// queries; expectValidPackage checks the package's own bookkeeping. Positions given in points come
// back in the XML as EMU (12700 per point), page sizes as twips and font sizes as half-points. A
// missing or unparsable part fails the test and yields an empty document, so later checks on it
// fail too rather than crash.
pugi::xml_document parsePart(const std::map<QString, QByteArray>& parts, const char* name)
{
    pugi::xml_document xml;
    const auto it = parts.find(QString::fromLatin1(name));
    EXPECT_NE(it, parts.end()) << name;
    if (it != parts.end()) {
        EXPECT_TRUE(xml.load_buffer(it->second.constData(), std::size_t(it->second.size()))) << name;
    }
    return xml;
}

// Precondition: i < nodes.size(). pugixml returns "" for a missing attribute, so an absent value
// compares unequal to any expected non-empty text.
std::string attr(const pugi::xpath_node_set& nodes, std::size_t i, const char* name)
{
    return nodes[i].node().attribute(name).value();
}

// Every part has a content type, every relationship's target exists.
void expectValidPackage(const std::map<QString, QByteArray>& parts)
{
    // Parsed once for every part; the content-types part is skipped below because it cannot name
    // itself.
    pugi::xml_document types = parsePart(parts, "[Content_Types].xml");
    for (const auto& [name, data] : parts) {
        if (name == QStringLiteral("[Content_Types].xml"))
            continue;
        // Override entries name parts with a leading slash, which the package's map keys lack.
        const std::string partName = "/" + name.toStdString();
        // QFileInfo::suffix takes the text after the last dot, so "word/_rels/document.xml.rels"
        // gives "rels".
        const std::string ext = QFileInfo(name).suffix().toStdString();
        // A part counts as typed through either its own Override or a Default for its extension.
        const bool typed = types.select_node(("/Types/Override[@PartName='" + partName + "']").c_str()) ||
                           types.select_node(("/Types/Default[@Extension='" + ext + "']").c_str());
        EXPECT_TRUE(typed) << partName;
    }
    for (const auto& [name, data] : parts) {
        if (!name.endsWith(QStringLiteral(".rels")))
            continue;
        // "word/_rels/document.xml.rels" speaks for "word/document.xml": targets are relative to "word/".
        const QString base = QFileInfo(name).path().chopped(QStringLiteral("_rels").size());
        pugi::xml_document rels = parsePart(parts, name.toUtf8().constData());
        for (const pugi::xpath_node& r : rels.select_nodes("/Relationships/Relationship")) {
            // cleanPath folds "./" and "../" steps, so a target such as "../x" relative to "word/"
            // becomes the map key "x".
            const QString target =
                QDir::cleanPath(base + QString::fromUtf8(r.node().attribute("Target").value()));
            EXPECT_TRUE(parts.count(target)) << name.toStdString() << " -> " << target.toStdString();
        }
    }
}

TEST(DocxWriter, ExportedChartIsAValidPackageWithOneGroupHoldingEveryShape)
{
    auto doc = loadFixture("word-every-kind.xml");
    pugi::xml_node root = doc->document_element();
    TVornConfig settings;
    layOutChart(root, settings);

    // The same export against the recorder tells what the file must hold.
    WordRecorder recorder;
    RecordingConnection recording(recorder);
    WordExport recordingExport(recording);
    // The recorder's shapes list gives the counts each shape kind must reach in the saved body.
    ASSERT_TRUE(ExportChartWord(recordingExport, root, QStringLiteral("x.docx"), settings).ok());

    const ExportFormat* format = findExportFormat(QStringLiteral("chart.DOCX"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->filter, QStringLiteral("Ms Word document (*.docx)"));
    EXPECT_EQ(format->extension, QStringLiteral(".docx"));
    EXPECT_EQ(format->successMessage, QStringLiteral("\r\r   ---   Export Word successfully!   ---   \r\r"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.docx"));
    // The same format entry the user's export goes through, checked above for its filter,
    // extension and message.
    const Result written = format->write(ExportInput{root, settings, {}}, path);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();

    // std::map orders keys by QString's UTF-16 comparison: '[' (0x5B) < '_' (0x5F) < 'w', and
    // "word/_rels" < "word/document.xml" because '_' < 'd', which gives the order expected below.
    const std::map<QString, QByteArray> parts = readPackage(path);
    std::vector<QString> names;
    for (const auto& p : parts)
        names.push_back(p.first);
    EXPECT_EQ(names,
              (std::vector<QString>{QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
                                    QStringLiteral("word/_rels/document.xml.rels"),
                                    QStringLiteral("word/document.xml"), QStringLiteral("word/styles.xml")}));
    expectValidPackage(parts);
    pugi::xml_document types = parsePart(parts, "[Content_Types].xml");
    EXPECT_STREQ(types.select_node("/Types/Override[@PartName='/word/document.xml']")
                     .node()
                     .attribute("ContentType")
                     .value(),
                 "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    pugi::xml_document rels = parsePart(parts, "_rels/.rels");
    EXPECT_STREQ(rels.select_node("/Relationships/Relationship").node().attribute("Type").value(),
                 "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");

    pugi::xml_document body = parsePart(parts, "word/document.xml");
    // One anchor holding one group, with every recorded shape a direct member of that group.
    EXPECT_EQ(countElements(body, "wp:anchor"), 1);
    EXPECT_EQ(countElements(body, "wpg:wgp"), 1);
    EXPECT_EQ(countElements(body, "wpg:wgp/wps:wsp"), int(recorder.shapes.size()));
    std::map<int, int> types63to69;
    int polylines = 0;
    // Each recorded shape is counted once, either as a polyline or under its type number.
    for (const auto& s : recorder.shapes)
        s->polyline ? ++polylines : ++types63to69[s->type];
    EXPECT_EQ(countElements(body, "a:custGeom"), polylines);
    // Type numbers map to preset flowchart geometries: 61 process, 63 decision, 65 predefined
    // process, 69 terminator.
    EXPECT_EQ(countElements(body, "a:prstGeom[@prst='flowChartProcess']"), types63to69[61]);
    EXPECT_EQ(countElements(body, "a:prstGeom[@prst='flowChartDecision']"), types63to69[63]);
    EXPECT_EQ(countElements(body, "a:prstGeom[@prst='flowChartPredefinedProcess']"), types63to69[65]);
    EXPECT_EQ(countElements(body, "a:prstGeom[@prst='flowChartTerminator']"), types63to69[69]);
    EXPECT_EQ(types63to69[65], 1) << "the collapsed case item";

    QStringList texts;
    for (const pugi::xpath_node& content : body.select_nodes("//w:txbxContent"))
        texts << paragraphTexts(content.node());
    // QStringList::contains matches whole strings, so the two-line code entry passes only if one
    // text box's paragraphs come back as a single string joined by a newline.
    for (const char* text :
         {"START", "END", "int total = 0;\nif (a < 2 && b > 0) a++;", "total < 10", "... ...", "CATCH"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    // Every size in the body is checked, not only the first, so no run may fall back to another
    // size.
    for (const pugi::xpath_node& size : body.select_nodes("//w:sz"))
        EXPECT_STREQ(size.node().attribute("w:val").value(), "16") << "shape texts are 8 pt";

    pugi::xml_document styles = parsePart(parts, "word/styles.xml");
    // 20 half-points: the document default differs from the 16 used inside shapes.
    EXPECT_STREQ(
        styles.select_node("//w:docDefaults/w:rPrDefault/w:rPr/w:sz").node().attribute("w:val").value(), "20")
        << "the document's own font is 10 pt";
}

// Drives the writer's automation members directly and reads back what each one turned into.
TEST(DocxWriter, ShapeFormattingLinesFillsAndGeometryReachTheFile)
{
    DocxConnection connection;
    std::unique_ptr<WordDocument> document;
    ASSERT_TRUE(connection.NewDocument(document).ok());
    // Shapes below are anchored to the last paragraph's range.
    WordRange* anchor = &document->Paragraphs().Last().Range();
    WordShapes& shapes = document->Shapes();

    // Left 15 and height 44 points come back as off x 190500 and ext cy 558800 (15 and 44 times
    // 12700).
    WordShape& box = shapes.AddShape(61, 15, 64, 100, 44, anchor);
    WordRange& text = box.TextFrame().TextRange();
    // Word colours store red in the low byte, so 0x000080FF reads back as RGB "FF8000".
    text.Font().setColor(0x000080FF);
    text.Font().setSize(9.6f);
    text.Font().setName(QStringLiteral("Arial"));
    text.Font().setBold(1);
    // The trailing "\r\n" must not add an empty third paragraph.
    text.setText(QStringLiteral("a = 1;\r\nb = 2;\r\n"));
    box.TextFrame().setMarginLeft(5);
    box.TextFrame().setMarginTop(0);
    text.Paragraphs().Format().setAlignment(WordAlignParagraphLeft);

    // A vertical line: both points share x, so its width is 0.
    shapes.AddPolyline({{65, 44}, {65, 64}}, anchor);
    // Closed outline, with the first point repeated at the end; bounds x 50..150 and y 200..224
    // give left 50, top 200, width 100, height 24.
    shapes.AddPolyline({{50, 200}, {150, 200}, {126, 224}, {50, 224}, {50, 200}}, anchor);
    WordShape* outline = shapes.Item(shapes.Count());
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->Left(), 50.0f);
    EXPECT_EQ(outline->Top(), 200.0f);
    EXPECT_EQ(outline->Width(), 100.0f);
    EXPECT_EQ(outline->Height(), 24.0f);
    // Item counts from 1: Item(0) and Item(4), one past the three shapes added so far, give null.
    EXPECT_EQ(shapes.Item(0), nullptr);
    EXPECT_EQ(shapes.Item(4), nullptr);

    WordShape& label = shapes.AddShape(61, 51, 201, 98, 22, anchor);
    label.Line().setVisible(0);
    // Transparency 0.6 leaves 40% opacity, written as alpha 40000 (thousandths of a percent).
    label.Fill().setTransparency(0.6f);
    WordShape& hidden = shapes.AddShape(61, 0, 300, 40, 20, anchor);
    hidden.Line().setVisible(0);
    hidden.Fill().setVisible(0);

    shapes.SelectAll();
    ASSERT_TRUE(shapes.Application().Selection().ShapeRange().Group().ok());
    EXPECT_EQ(shapes.Count(), 1);
    WordShape* group = shapes.Item(1);
    // Group bounds over all five shapes: left min(15,65,50,51,0)=0, top min(64,44,200,201,300)=44,
    // right max(115,65,150,149,40)=150, bottom max(108,64,224,223,320)=320, so height 276.
    EXPECT_EQ(group->Left(), 0.0f);
    EXPECT_EQ(group->Top(), 44.0f);
    EXPECT_EQ(group->Width(), 150.0f);
    EXPECT_EQ(group->Height(), 276.0f);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shapes.docx"));
    ASSERT_TRUE(document->SaveAs2000(path).ok());
    const auto parts = readPackage(path);
    pugi::xml_document body = parsePart(parts, "word/document.xml");
    const pugi::xpath_node_set wsp = body.select_nodes("//wpg:wgp/wps:wsp");
    ASSERT_EQ(wsp.size(), 5u);

    // The group keeps the chart's coordinates for its members.
    pugi::xml_node xfrm = body.select_node("//wpg:grpSpPr/a:xfrm").node();
    // Child offset and extent keep the chart's coordinates: top 44 pt is 558800 EMU and width 150
    // pt is 1905000 EMU.
    EXPECT_STREQ(xfrm.child("a:chOff").attribute("y").value(), "558800");
    EXPECT_STREQ(xfrm.child("a:chExt").attribute("cx").value(), "1905000");

    pugi::xml_node b = wsp[0].node();
    EXPECT_STREQ(b.select_node("wps:spPr/a:xfrm/a:off").node().attribute("x").value(), "190500");
    EXPECT_STREQ(b.select_node("wps:spPr/a:xfrm/a:ext").node().attribute("cy").value(), "558800");
    EXPECT_STREQ(b.select_node("wps:spPr/a:prstGeom").node().attribute("prst").value(), "flowChartProcess");
    const pugi::xpath_node_set paragraphs = b.select_nodes("wps:txbx/w:txbxContent/w:p");
    ASSERT_EQ(paragraphs.size(), 2u) << "one paragraph per line, no empty one for the final line break";
    pugi::xml_node rPr = paragraphs[1].node().select_node("w:r/w:rPr").node();
    EXPECT_STREQ(rPr.child("w:color").attribute("w:val").value(), "FF8000");
    // 9.6 pt is 19.2 half-points, rounded to 19.
    EXPECT_STREQ(rPr.child("w:sz").attribute("w:val").value(), "19") << "9.6 pt is 19 half-points";
    EXPECT_STREQ(rPr.child("w:rFonts").attribute("w:ascii").value(), "Arial");
    EXPECT_TRUE(rPr.child("w:b"));
    EXPECT_STREQ(paragraphs[1].node().select_node("w:pPr/w:jc").node().attribute("w:val").value(), "left");
    EXPECT_STREQ(paragraphs[1].node().select_node("w:r/w:t").node().text().get(), "b = 2;");
    pugi::xml_node bodyPr = b.child("wps:bodyPr");
    // A 5 pt left inset is 63500 EMU; the top inset set to 0 stays 0.
    EXPECT_STREQ(bodyPr.attribute("lIns").value(), "63500");
    EXPECT_STREQ(bodyPr.attribute("tIns").value(), "0");
    EXPECT_STREQ(bodyPr.attribute("rIns").value(), "91440") << "margins not set keep the default 7.2 pt";

    pugi::xml_node line = wsp[1].node();
    // The path has fill "none" and the shape noFill, so an open line is never filled.
    EXPECT_STREQ(line.select_node("wps:spPr/a:xfrm/a:ext").node().attribute("cx").value(), "0");
    EXPECT_STREQ(line.select_node("wps:spPr/a:custGeom/a:pathLst/a:path").node().attribute("fill").value(),
                 "none");
    EXPECT_TRUE(line.select_node("wps:spPr/a:noFill"));
    const pugi::xpath_node_set linePoints = line.select_nodes(".//a:path/*/a:pt");
    ASSERT_EQ(linePoints.size(), 2u);
    // Points are relative to the shape's offset: (65,64) minus (65,44) is (0,20) pt, i.e. 0 and
    // 254000 EMU.
    EXPECT_EQ(attr(linePoints, 1, "x") + "," + attr(linePoints, 1, "y"), "0,254000");
    EXPECT_FALSE(line.select_node(".//a:close"));

    pugi::xml_node closed = wsp[2].node();
    // Five points give one moveTo and four lnTo, then a close; a closed path gets a solid fill.
    EXPECT_TRUE(closed.select_node(".//a:path/a:close"));
    EXPECT_TRUE(closed.select_node("wps:spPr/a:solidFill"));
    EXPECT_EQ(closed.select_nodes(".//a:path/a:lnTo").size(), 4u);

    pugi::xml_node labelXml = wsp[3].node();
    EXPECT_STREQ(
        labelXml.select_node("wps:spPr/a:solidFill/a:srgbClr/a:alpha").node().attribute("val").value(),
        "40000");
    EXPECT_TRUE(labelXml.select_node("wps:spPr/a:ln/a:noFill"));

    pugi::xml_node hiddenXml = wsp[4].node();
    EXPECT_TRUE(hiddenXml.select_node("wps:spPr/a:noFill"));
    EXPECT_TRUE(hiddenXml.select_node("wps:spPr/a:ln/a:noFill"));
}

TEST(DocxWriter, FontSizesAreRoundedToHalfPointsHalvesToEven)
{
    struct Case
    {
        float points;
        const char* halfPoints;
    };
    for (const Case& c :
         {Case{8, "16"}, Case{9.6f, "19"}, Case{9.75f, "20"}, Case{10.25f, "20"}, Case{10.8f, "22"}}) {
        DocxConnection connection;
        std::unique_ptr<WordDocument> document;
        ASSERT_TRUE(connection.NewDocument(document).ok());
        // Sets the document's own font as well, so the styles default must round the same way.
        document->Range().Font().setSize(c.points);
        WordShape& shape = document->Shapes().AddShape(61, 0, 0, 10, 10, nullptr);
        shape.TextFrame().TextRange().Font().setSize(c.points);
        shape.TextFrame().TextRange().setText(QStringLiteral("x"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("size.docx"));
        ASSERT_TRUE(document->SaveAs2000(path).ok());
        const auto parts = readPackage(path);
        pugi::xml_document body = parsePart(parts, "word/document.xml");
        pugi::xml_document styles = parsePart(parts, "word/styles.xml");
        EXPECT_STREQ(body.select_node("//w:r/w:rPr/w:sz").node().attribute("w:val").value(), c.halfPoints)
            << c.points;
        EXPECT_STREQ(styles.select_node("//w:rPrDefault/w:rPr/w:sz").node().attribute("w:val").value(),
                     c.halfPoints);
        // Without Group the shape sits directly in the anchor's graphic data.
        EXPECT_TRUE(body.select_node("//wp:anchor/a:graphic/a:graphicData/wps:wsp"))
            << "an ungrouped shape stands alone";
    }
}

// A drawing wider than Word's largest page (22 inches) is shrunk to fit it, text with it; a
// smaller one is not, and the page grows to hold it.
TEST(DocxWriter, PageGrowsToTheDrawingAndLargerDrawingsAreScaledToWordsLargestPage)
{
    struct Case
    {
        float width;
        const char* pageWidth;
        const char* extent;
        const char* textSize;
    };
    // 300 pt gives an extent of 3810000 on the 11906-twip page; 1000 pt stays 12700000 and the
    // page grows to 22880 twips; 2880 pt is halved to 1440 pt (18288000 EMU) to fit the 22-inch
    // page (31680 twips), and 8 pt text halves to 4 pt, 8 half-points.
    for (const Case& c : {Case{300, "11906", "3810000", "16"}, Case{1000, "22880", "12700000", "16"},
                          Case{2880, "31680", "18288000", "8"}}) {
        SCOPED_TRACE(c.width);
        DocxConnection connection;
        std::unique_ptr<WordDocument> document;
        ASSERT_TRUE(connection.NewDocument(document).ok());
        WordShapes& shapes = document->Shapes();
        // The horizontal line sets the drawing's width; the box supplies the text whose size is
        // checked.
        shapes.AddPolyline({{0, 0}, {c.width, 0}}, nullptr);
        WordShape& box = shapes.AddShape(61, 0, 10, 100, 24, nullptr);
        box.TextFrame().TextRange().Font().setSize(8);
        box.TextFrame().TextRange().setText(QStringLiteral("Code"));
        shapes.SelectAll();
        ASSERT_TRUE(shapes.Application().Selection().ShapeRange().Group().ok());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wide.docx"));
        ASSERT_TRUE(document->SaveAs2000(path).ok());
        pugi::xml_document body = parsePart(readPackage(path), "word/document.xml");
        EXPECT_STREQ(body.select_node("//w:sectPr/w:pgSz").node().attribute("w:w").value(), c.pageWidth);
        EXPECT_STREQ(body.select_node("//wp:extent").node().attribute("cx").value(), c.extent);
        EXPECT_STREQ(body.select_node("//w:r/w:rPr/w:sz").node().attribute("w:val").value(), c.textSize);
    }
}

TEST(DocxWriter, GroupingFewerThanTwoShapesAndSavingIntoAMissingFolderFail)
{
    DocxConnection connection;
    std::unique_ptr<WordDocument> document;
    ASSERT_TRUE(connection.NewDocument(document).ok());
    WordShapes& shapes = document->Shapes();
    shapes.AddShape(61, 0, 0, 10, 10, nullptr);
    shapes.SelectAll();
    // Grouping a single shape fails and leaves the shape list as it was.
    EXPECT_FALSE(shapes.Application().Selection().ShapeRange().Group().ok());
    EXPECT_EQ(shapes.Count(), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/chart.docx"));
    const Result saved = document->SaveAs2000(path);
    EXPECT_FALSE(saved.ok());
    // The error names the path, and no file is left behind.
    EXPECT_TRUE(saved.error().contains(path));
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
} // namespace ostrel::test
