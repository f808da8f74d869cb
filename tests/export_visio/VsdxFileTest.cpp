/*
 * Exports fixture charts to .vsdx files, unzips them and checks the package as written. It checks
 * the set of parts, their content types, relationship sources, targets and ids, the shapes and
 * texts on the page, and the exact geometry of a one-box chart. readPackage keeps both the raw
 * bytes and a parsed pugixml document for every part name. The tests then read values with
 * cellValue and walk nested groups with forEachShape. Each export goes to its own scratch folder,
 * so one test never reads another test's chart.
 */
#include "VisioTestSupport.h"

#include "export/ZipPackage.h"
#include "export/visio/ExportVisio.h"
#include "export/visio/VsdxWriter.h"
#include "model/XmlAttributes.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace ostrel::test {
namespace {

// A written package: its parts by name, the XML ones parsed.
struct Package
{
    // Raw bytes of each part, keyed by its name inside the zip, such as "visio/pages/page1.xml".
    std::map<QString, QByteArray> parts;
    // The same parts parsed, held by pointer because pugi::xml_document cannot be copied.
    std::map<QString, std::unique_ptr<pugi::xml_document>> xml;

    pugi::xml_node root(const char* part) const
    {
        auto it = xml.find(QString::fromLatin1(part));
        // An unknown part gives a null node; pugixml lookups on a null node return more null
        // nodes, so a missing part makes later EXPECTs fail rather than throw.
        return it == xml.end() ? pugi::xml_node() : it->second->document_element();
    }
};

// Every part is parsed as XML, so a part that is not well-formed is reported by name; a failed
// read is reported with its error text, and whatever parts came back are still returned.
Package readPackage(const QString& path)
{
    Package p;
    std::vector<std::pair<QString, QByteArray>> parts;
    const Result r = ZipPackage::read(path, parts);
    EXPECT_TRUE(r.ok()) << r.error().toStdString();
    for (auto& [name, data] : parts) {
        auto doc = std::make_unique<pugi::xml_document>();
        const pugi::xml_parse_result parsed = doc->load_buffer(data.constData(), size_t(data.size()));
        EXPECT_TRUE(parsed) << name.toStdString() << ": " << parsed.description();
        // Both maps receive the part even when parsing failed, so later lookups by name still find
        // it.
        p.xml[name] = std::move(doc);
        p.parts[name] = data;
    }
    return p;
}

// Runs the full Visio export through the .vsdx writer into a freshly wiped scratch folder and
// returns the written file's path.
QString exportChart(pugi::xml_node root, const TVornConfig& settings, const char* folder)
{
    VisioExport exporter(&createVsdxApplication);
    const QString path = scratchFolder(folder) + QStringLiteral("/chart.vsdx");
    const Result r = ExportChartVisio(exporter, root, path, settings);
    EXPECT_TRUE(r.ok()) << r.error().toStdString();
    return path;
}

// A missing cell fails the test and yields NaN, as does a cell without V; NaN makes every later
// EXPECT_NEAR or bound check fail too.
double cellValue(pugi::xml_node sheet, const char* name)
{
    const pugi::xml_node c = sheet.find_child_by_attribute("Cell", "N", name);
    EXPECT_TRUE(c) << "no cell " << name;
    return attrDouble(c, "V").value_or(NAN);
}

// Visits shapes depth first, each shape before the members under its own Shapes child, so groups
// nested to any depth are reached.
void forEachShape(pugi::xml_node shapes, const std::function<void(pugi::xml_node)>& visit)
{
    for (pugi::xml_node s : shapes.children("Shape")) {
        visit(s);
        forEachShape(s.child("Shapes"), visit);
    }
}

QString shapeText(pugi::xml_node shape)
{
    // Empty when the shape has no Text child.
    return QString::fromUtf8(shape.child("Text").text().get());
}

TEST(VsdxFile, PackageIsCompleteWithAContentTypeForEveryPartAndATargetForEveryRelationship)
{
    // Checks the zip as an Open Packaging package: exactly the twelve listed parts, a content type
    // for each, and relationship files whose sources, targets and r:id uses all resolve.
    auto doc = loadFixture("visio-every-kind.xml");
    layOutChart(doc->document_element(), TVornConfig());
    const Package p = readPackage(exportChart(doc->document_element(), TVornConfig(), "package"));

    std::set<QString> names;
    for (const auto& part : p.parts)
        names.insert(part.first);
    const std::set<QString> expected = {
        QStringLiteral("[Content_Types].xml"),       QStringLiteral("_rels/.rels"),
        QStringLiteral("visio/document.xml"),        QStringLiteral("visio/_rels/document.xml.rels"),
        QStringLiteral("visio/pages/pages.xml"),     QStringLiteral("visio/pages/_rels/pages.xml.rels"),
        QStringLiteral("visio/pages/page1.xml"),     QStringLiteral("visio/pages/_rels/page1.xml.rels"),
        QStringLiteral("visio/masters/masters.xml"), QStringLiteral("visio/masters/_rels/masters.xml.rels"),
        QStringLiteral("visio/masters/master1.xml"), QStringLiteral("visio/masters/master2.xml"),
    };
    // Set equality, so an extra part fails as surely as a missing one.
    EXPECT_EQ(names, expected);

    // Content types: by extension or by name, and no override for a part that is not there.
    std::map<QString, QString> defaults, overrides;
    for (pugi::xml_node d : p.root("[Content_Types].xml").children("Default"))
        defaults[attrQString(d, "Extension")] = attrQString(d, "ContentType");
    for (pugi::xml_node o : p.root("[Content_Types].xml").children("Override"))
        overrides[attrQString(o, "PartName")] = attrQString(o, "ContentType");
    // Relationship parts are typed by this extension default, not by overrides.
    EXPECT_EQ(defaults[QStringLiteral("rels")],
              QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
    for (const QString& name : names) {
        if (name == QLatin1String("[Content_Types].xml"))
            continue;
        // Override names carry a leading slash that zip names lack, while defaults match on
        // suffix; for example "visio/_rels/document.xml.rels" is covered by the "rels" default.
        EXPECT_TRUE(overrides.count(QLatin1Char('/') + name) || defaults.count(QFileInfo(name).suffix()))
            << name.toStdString();
    }
    // mid(1) drops the leading slash, so an override naming a part that was never written fails
    // here.
    for (const auto& o : overrides)
        EXPECT_TRUE(names.count(o.first.mid(1))) << o.first.toStdString();
    EXPECT_EQ(overrides[QStringLiteral("/visio/document.xml")],
              QStringLiteral("application/vnd.ms-visio.drawing.main+xml"));
    EXPECT_EQ(overrides[QStringLiteral("/visio/pages/page1.xml")],
              QStringLiteral("application/vnd.ms-visio.page+xml"));
    EXPECT_EQ(overrides[QStringLiteral("/visio/masters/master2.xml")],
              QStringLiteral("application/vnd.ms-visio.master+xml"));

    // Relationships: each file belongs to an existing part, ids are unique, targets exist, and
    // every r:id a part uses is one of its relationships.
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(".rels")))
            continue;
        // Example: "visio/pages/_rels/page1.xml.rels" has folder "visio/pages/_rels", source
        // folder "visio/pages" and completeBaseName "page1.xml", so its source is
        // "visio/pages/page1.xml". The package-level "_rels/.rels" has no source, and its targets
        // resolve from the root.
        const QString folder = QFileInfo(name).path();
        const QString sourceFolder = folder == QLatin1String("_rels") ? QString() : QFileInfo(folder).path();
        const QString source =
            name == QLatin1String("_rels/.rels")
                ? QString()
                : QDir::cleanPath(sourceFolder + QLatin1Char('/') + QFileInfo(name).completeBaseName());
        if (!source.isEmpty()) {
            EXPECT_TRUE(names.count(source)) << name.toStdString();
        }
        std::set<QString> ids;
        for (pugi::xml_node r : p.xml.at(name)->document_element().children("Relationship")) {
            // insert returns false for an Id already seen in this file.
            EXPECT_TRUE(ids.insert(attrQString(r, "Id")).second) << name.toStdString();
            // Targets are relative to the source's folder, so a Target "page1.xml" in
            // pages.xml.rels resolves to "visio/pages/page1.xml"; cleanPath folds any "../".
            const QString target =
                QDir::cleanPath((sourceFolder.isEmpty() ? QString() : sourceFolder + QLatin1Char('/')) +
                                attrQString(r, "Target"));
            EXPECT_TRUE(names.count(target)) << name.toStdString() << " -> " << target.toStdString();
        }
        if (source.isEmpty())
            continue;
        // A std::function rather than a bare lambda, so the lambda can call itself through the
        // reference it captures. It walks the whole source document, so an r:id at any depth is
        // checked against this file's ids.
        const std::function<void(pugi::xml_node)> usedIds = [&](pugi::xml_node n) {
            if (const pugi::xml_attribute id = n.attribute("r:id")) {
                EXPECT_TRUE(ids.count(QString::fromUtf8(id.value())))
                    << source.toStdString() << " uses " << id.value();
            }
            for (pugi::xml_node c : n.children())
                usedIds(c);
        };
        usedIds(p.root(source.toUtf8().constData()));
    }
    // The document part must have a VisioDocument root holding a style sheet with ID 0.
    EXPECT_STREQ(p.root("visio/document.xml").name(), "VisioDocument");
    EXPECT_TRUE(
        p.root("visio/document.xml").child("StyleSheets").find_child_by_attribute("StyleSheet", "ID", "0"));
}

TEST(VsdxFile, PageHoldsTheShapesGroupsTextsAndCharacterSizesOfTheExport)
{
    auto doc = loadFixture("visio-every-kind.xml");
    layOutChart(doc->document_element(), TVornConfig());
    const Package p = readPackage(exportChart(doc->document_element(), TVornConfig(), "page"));

    std::map<QString, QString> masterNames; // id -> NameU
    for (pugi::xml_node m : p.root("visio/masters/masters.xml").children("Master"))
        masterNames[attrQString(m, "ID")] = attrQString(m, "NameU");
    // The drawing holds exactly two masters, the ones the fixture's shapes use.
    EXPECT_EQ(masterNames.size(), 2u);

    // Page size is read from the page's entry in pages.xml, not from page1.xml.
    const pugi::xml_node pageSheet = p.root("visio/pages/pages.xml").child("Page").child("PageSheet");
    const double pageWidth = cellValue(pageSheet, "PageWidth");
    const double pageHeight = cellValue(pageSheet, "PageHeight");

    std::set<QString> ids, texts;
    std::map<QString, int> instances;
    int groups = 0;
    const pugi::xml_node shapes = p.root("visio/pages/page1.xml").child("Shapes");
    forEachShape(shapes, [&](pugi::xml_node s) {
        // The walk is depth first, so ids of group members must be unique against top-level shapes
        // as well.
        EXPECT_TRUE(ids.insert(attrQString(s, "ID")).second) << "shape ids are unique across the page";
        if (hasAttr(s, "Master")) {
            EXPECT_TRUE(masterNames.count(attrQString(s, "Master")));
            ++instances[masterNames[attrQString(s, "Master")]];
            EXPECT_TRUE(s.find_child_by_attribute("Section", "N", "Geometry"))
                << "instances carry their geometry";
        }
        if (attrQString(s, "Type") == QLatin1String("Group")) {
            ++groups;
            // Every group must hold at least one member shape.
            EXPECT_TRUE(s.child("Shapes").child("Shape"));
        }
        if (s.child("Text")) {
            texts.insert(shapeText(s));
            const pugi::xml_node size = s.find_child_by_attribute("Section", "N", "Character")
                                            .child("Row")
                                            .find_child_by_attribute("Cell", "N", "Size");
            // V times 72 must come back to 7 while U names points, so every text is set at 7 pt.
            EXPECT_NEAR(attrDouble(size, "V").value_or(0) * 72, 7.0, 1e-9);
            EXPECT_STREQ(size.attribute("U").value(), "PT");
        }
    });
    // Only top-level shapes are checked against the page, since group members are placed from
    // their group's bottom-left corner, not from the page.
    for (pugi::xml_node s : shapes.children("Shape")) {
        const double x = cellValue(s, "PinX"), y = cellValue(s, "PinY");
        const double w = cellValue(s, "Width"), h = cellValue(s, "Height");
        // A shape covers pin minus half its size to pin plus half, and that span must lie within
        // the page on both axes.
        EXPECT_GE(x - w / 2, 0.0);
        EXPECT_LE(x + w / 2, pageWidth);
        EXPECT_GE(y - h / 2, 0.0);
        EXPECT_LE(y + h / 2, pageHeight);
    }
    EXPECT_EQ(instances[QStringLiteral("Start/End")], 2);
    EXPECT_EQ(instances[QStringLiteral("Decision")], 6); // IF, WHILE, REPEAT and three case items
    // Connectors are exported as groups, as the one-box test shows, so a whole chart yields many
    // groups.
    EXPECT_GT(groups, 20);
    // Each text must be found on some shape; the code text keeps its leading newline.
    for (const char* t :
         {"START", "END", "a < b", "for i=0;i<10;i++", "running", "again", "default", "... ...", "TRY",
          "TRY END", "CATCH", "FINALLY", "Break", "Return", "\nint a = 1;\nif (a < 2 && b > 0) a++;\n"}) {
        EXPECT_TRUE(texts.count(QString::fromUtf8(t))) << t;
    }

    // The FOR label shows text only.
    forEachShape(shapes, [&](pugi::xml_node s) {
        // Matched by text, so every shape with the FOR caption is checked, however deep in a
        // group.
        if (shapeText(s) == QLatin1String("for i=0;i<10;i++")) {
            EXPECT_EQ(cellValue(s, "LinePattern"), 0.0);
            EXPECT_EQ(cellValue(s, "FillPattern"), 0.0);
        }
    });
}

TEST(VsdxFile, ShapesKeepTheirPlacesAndGroupMembersSitFromTheGroupsBottomLeft)
{
    // One collapsed CODE box with its own X, Y, W and H, so every size below can be traced.
    auto doc = parseChart(
        R"(<CODE Mode="210" Caption="x = 1;" ShowDetailCode="2" Expanded="False" X="65" Y="64" W="100" H="44" E="0"/>)");
    const Package p = readPackage(exportChart(doc->document_element(), TVornConfig(), "places"));
    const pugi::xml_node shapes = p.root("visio/pages/page1.xml").child("Shapes");
    std::vector<pugi::xml_node> top(shapes.children("Shape").begin(), shapes.children("Shape").end());
    // START, its connector, END, the box, the box's connector.
    ASSERT_EQ(top.size(), 5u);
    // Order is START, its connector, END, the box, then the box's connector, so index 2 is END.
    const pugi::xml_node start = top[0], connector = top[1], box = top[3];
    EXPECT_EQ(shapeText(start), QStringLiteral("START"));
    EXPECT_EQ(shapeText(box), QStringLiteral("Code"));
    EXPECT_NEAR(cellValue(box, "Width"), 1.0, 1e-12);
    EXPECT_NEAR(cellValue(box, "Height"), 0.24, 1e-12);
    EXPECT_NEAR(cellValue(start, "Width"), 0.5, 1e-12);
    // The page moved as a whole: distances between pins are those of the automation calls.
    EXPECT_NEAR(cellValue(start, "PinY") - cellValue(box, "PinY"), 8.08 - 7.64, 1e-9);
    EXPECT_NEAR(cellValue(start, "PinX") - cellValue(box, "PinX"), 0.0, 1e-9);
    // The page is the chart with a quarter inch all round: START's top and END's bottom.
    const pugi::xml_node pageSheet = p.root("visio/pages/pages.xml").child("Page").child("PageSheet");
    // For example, 8.2 - 7.08 = 1.12 of chart plus 0.5 of margins gives a page 1.62 high.
    EXPECT_NEAR(cellValue(pageSheet, "PageHeight"), (8.2 - 7.08) + 0.5, 1e-9);
    // START's top, its pin plus 0.12, must sit one 0.25 margin below the page's top edge.
    EXPECT_NEAR(cellValue(start, "PinY") + 0.12, cellValue(pageSheet, "PageHeight") - 0.25, 1e-9);

    // The connector is a group of one vertical line, 0.2 high.
    EXPECT_STREQ(connector.attribute("Type").value(), "Group");
    EXPECT_NEAR(cellValue(connector, "Height"), 0.2, 1e-9);
    const pugi::xml_node line = connector.child("Shapes").child("Shape");
    // Member positions are measured from the group's bottom-left: x 0 is its left edge and y 0.1
    // is half its 0.2 height.
    EXPECT_NEAR(cellValue(line, "PinX"), 0.0, 1e-12);
    EXPECT_NEAR(cellValue(line, "PinY"), 0.1, 1e-12);
    const pugi::xml_node geometry = line.find_child_by_attribute("Section", "N", "Geometry");
    // NoFill set to 1 marks the open path as unfilled.
    EXPECT_EQ(cellValue(geometry, "NoFill"), 1.0);
    // Drawn downwards: from the top of its box to the bottom.
    const pugi::xml_node moveTo = geometry.find_child_by_attribute("Row", "T", "MoveTo");
    const pugi::xml_node lineTo = geometry.find_child_by_attribute("Row", "T", "LineTo");
    EXPECT_NEAR(cellValue(moveTo, "Y"), 0.2, 1e-12);
    EXPECT_NEAR(cellValue(lineTo, "Y"), 0.0, 1e-12);

    // START/END: straight edges with half-round ends of radius BH'/2.
    const pugi::xml_node startGeometry = start.find_child_by_attribute("Section", "N", "Geometry");
    // Exactly two ArcTo rows are expected, one per end, each with A equal to 0.12.
    int arcs = 0;
    for (pugi::xml_node row : startGeometry.children("Row")) {
        if (attrQString(row, "T") == QLatin1String("ArcTo")) {
            ++arcs;
            EXPECT_NEAR(cellValue(row, "A"), 0.12, 1e-12);
        }
    }
    EXPECT_EQ(arcs, 2);
}

} // namespace
} // namespace ostrel::test
