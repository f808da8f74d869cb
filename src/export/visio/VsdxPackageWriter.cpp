/*
 * Writes a page and its masters as the parts of a .vsdx package. These are the content types, the
 * package and document relationships, a document part with one style sheet, the pages list and the
 * page itself. When there are masters, the masters list, each master's contents and the
 * relationships that tie them to the page are added too. writeVsdxParts first takes the page's
 * extent from the packed bounds and the live shapes, pads it by the margin, and shifts every shape
 * so that the padded extent starts at the page origin. Master ids, relationship ids and part names
 * all derive from a master's 1-based position, so the parts agree with each other and with the ids
 * that VsdxMasters::idOf gave to shapes.
 */
#include "export/visio/VsdxPackageWriter.h"

#include "export/XmlStreamWriter.h"
#include "export/ZipWriter.h"
#include "export/visio/VsdxDrawing.h"
#include "export/visio/VsdxShapeXml.h"

#include <QUuid>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace ostrel::vsdx {

namespace {

const char* const VisioNamespace = "http://schemas.microsoft.com/office/visio/2012/main";
const char* const RelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const PackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const VisioRelationshipPrefix = "http://schemas.microsoft.com/visio/2010/relationships/";

// Around the chart on the page, in inches.
constexpr double PageMargin = 0.25;
// Text margins: 4 points.
constexpr double TextMargin = 4.0 / 72;
const char* const FontName = "Arial";

// Every Visio part shares this root setup, which declares the r: prefix used by the Rel elements.
XmlStreamWriter visioPart(const char* root, QIODevice* device = nullptr)
{
    XmlStreamWriter out(root, VisioNamespace, device);
    out.attr("xmlns:r", RelationshipsNamespace);
    out.attr("xml:space", "preserve");
    return out;
}

struct Relationship
{
    std::string id;
    std::string type; // without the prefix when it is one of Visio's
    std::string target;
};

QByteArray relationshipsPart(const std::vector<Relationship>& relationships)
{
    XmlStreamWriter out("Relationships", PackageRelationshipsNamespace);
    for (const Relationship& r : relationships) {
        out.start("Relationship");
        out.attr("Id", r.id);
        // Short types are Visio's and get VisioRelationshipPrefix in front: "document" becomes the
        // prefix followed by "document". A type that already contains "://" is written unchanged.
        out.attr("Type", r.type.find("://") == std::string::npos ? VisioRelationshipPrefix + r.type : r.type);
        out.attr("Target", r.target);
        out.end();
    }
    return out.finish();
}

void styleSheetCells(XmlStreamWriter& out)
{
    cell(out, "EnableLineProps", "1");
    cell(out, "EnableFillProps", "1");
    cell(out, "EnableTextProps", "1");
    // Shapes inherit these values from style 0, which DocumentSettings names as the default for
    // text, lines and fills.
    cell(out, "LineWeight", LineWeight);
    cell(out, "LineColor", "#000000");
    cell(out, "LinePattern", "1");
    cell(out, "FillForegnd", "#FFFFFF");
    cell(out, "FillBkgnd", "#FFFFFF");
    cell(out, "FillPattern", "1");
    cell(out, "LeftMargin", TextMargin, "PT");
    cell(out, "RightMargin", TextMargin, "PT");
    cell(out, "TopMargin", TextMargin, "PT");
    cell(out, "BottomMargin", TextMargin, "PT");
    cell(out, "VerticalAlign", "1");
    startRowSection(out, "Character");
    cell(out, "Font", FontName);
    cell(out, "Color", "#000000");
    cell(out, "Style", "0");
    cell(out, "Size", DefaultCharacterSize, "PT");
    endRowSection(out);
    startRowSection(out, "Paragraph");
    cell(out, "HorzAlign", "1");
    endRowSection(out);
}

QByteArray documentPart()
{
    XmlStreamWriter out = visioPart("VisioDocument");
    out.start("DocumentSettings");
    // Every default style and the top page point at index 0, which is the one style sheet and the
    // one page this writer produces.
    for (const char* style :
         {"TopPage", "DefaultTextStyle", "DefaultLineStyle", "DefaultFillStyle", "DefaultGuideStyle"})
        out.attr(style, "0");
    out.end();
    out.start("Colors");
    // The colour table holds black and white, the two colours the style sheet uses.
    const char* const rgb[] = {"#000000", "#FFFFFF"};
    for (int i = 0; i < 2; ++i) {
        out.start("ColorEntry");
        out.attr("IX", i);
        out.attr("RGB", rgb[i]);
        out.end();
    }
    out.end();
    out.start("FaceNames");
    out.start("FaceName");
    out.attr("NameU", FontName);
    out.end();
    out.end();
    out.start("StyleSheets");
    out.start("StyleSheet");
    out.attr("ID", "0");
    out.attr("NameU", "No Style");
    out.attr("Name", "No Style");
    styleSheetCells(out);
    return out.finish();
}

// Both scales are 1:1 in inches, so shape coordinates in inches are page coordinates; masters
// reuse this with their own size.
void pageSheet(XmlStreamWriter& out, double width, double height)
{
    out.start("PageSheet");
    out.attr("LineStyle", "0");
    out.attr("FillStyle", "0");
    out.attr("TextStyle", "0");
    cell(out, "PageWidth", width, "IN");
    cell(out, "PageHeight", height, "IN");
    cell(out, "PageScale", 1.0, "IN");
    cell(out, "DrawingScale", 1.0, "IN");
    cell(out, "DrawingSizeType", "0");
    cell(out, "DrawingScaleType", "0");
    out.end();
}

// The page's shapes go into the package as they are written: the part is the one that grows
// with the chart.
void pagePart(QIODevice& device, const VsdxPage& page, double dx, double dy)
{
    XmlStreamWriter out = visioPart("PageContents", &device);
    // With no shapes at all, the Shapes element is left out.
    if (page.shapes.Count() > 0) {
        out.start("Shapes");
        // The packed shapes come first, unpacked one at a time.
        page.shapes.packed.forEach([&](const VsdxShape& s) { writeShape(out, s, dx, dy); });
        for (const auto& s : page.shapes.list)
            writeShape(out, *s, dx, dy);
    }
    out.finish();
}

std::string masterUniqueId(const char* nameU)
{
    // A fixed namespace with a name-based UUID gives each master name the same UniqueID in every
    // package saved.
    static const QUuid ns(QStringLiteral("{7a0cc87d-aad9-463c-a24e-a64d803dd1e6}"));
    return QUuid::createUuidV5(ns, QString::fromUtf8(nameU))
        .toString(QUuid::WithBraces)
        .toUpper()
        .toStdString();
}

QByteArray mastersPart(const VsdxMasters& masters)
{
    XmlStreamWriter out = visioPart("Masters");
    for (size_t i = 0; i < masters.items.size(); ++i) {
        const MasterDefinition& d = masters.items[i]->definition;
        out.start("Master");
        // ID and rId are both i + 1, matching the 1-based ids idOf gives shapes and the
        // relationship ids written for masters.xml.rels.
        out.attr("ID", static_cast<long long>(i) + 1);
        out.attr("NameU", d.nameU);
        out.attr("Name", d.nameU);
        out.attr("UniqueID", masterUniqueId(d.nameU));
        out.attr("MatchByName", "0");
        pageSheet(out, d.width, d.height);
        out.start("Rel");
        out.attr("r:id", "rId" + std::to_string(i + 1));
        out.end();
        out.end();
    }
    return out.finish();
}

QByteArray masterPart(const MasterDefinition& d)
{
    XmlStreamWriter out = visioPart("MasterContents");
    // The master's shape is pinned at half its size, so its bottom-left corner sits at the master
    // page's origin.
    VsdxShape s(1, d.figure);
    s.width = d.width;
    s.height = d.height;
    s.pinX = d.width / 2;
    s.pinY = d.height / 2;
    out.start("Shapes");
    writeShape(out, s, 0, 0);
    return out.finish();
}

QByteArray contentTypesPart(size_t masterCount)
{
    XmlStreamWriter out("Types", "http://schemas.openxmlformats.org/package/2006/content-types");
    auto byDefault = [&](const char* extension, const char* type) {
        out.start("Default");
        out.attr("Extension", extension);
        out.attr("ContentType", type);
        out.end();
    };
    auto byName = [&](const std::string& part, const char* type) {
        out.start("Override");
        out.attr("PartName", part);
        out.attr("ContentType", type);
        out.end();
    };
    byDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
    byDefault("xml", "application/xml");
    byName("/visio/document.xml", "application/vnd.ms-visio.drawing.main+xml");
    byName("/visio/pages/pages.xml", "application/vnd.ms-visio.pages+xml");
    byName("/visio/pages/page1.xml", "application/vnd.ms-visio.page+xml");
    // These overrides must name exactly the parts writeVsdxParts adds: masters.xml and master1.xml
    // through masterN.xml.
    if (masterCount > 0)
        byName("/visio/masters/masters.xml", "application/vnd.ms-visio.masters+xml");
    for (size_t i = 1; i <= masterCount; ++i)
        byName("/visio/masters/master" + std::to_string(i) + ".xml", "application/vnd.ms-visio.master+xml");
    return out.finish();
}

} // namespace

void writeVsdxParts(ZipWriter& package, const VsdxPage& page, const VsdxMasters& masters)
{
    // The page is sized to hold the chart with a margin all round; since a page starts at its
    // bottom-left corner, the shapes move by the same amount.
    double left = 0, bottom = 0, right = 8.5, top = 11;
    if (page.shapes.Count() > 0) {
        // The packed shapes' extent was taken as they were packed; the live ones follow them.
        left = page.shapes.packedLeft;
        bottom = page.shapes.packedBottom;
        right = page.shapes.packedRight;
        top = page.shapes.packedTop;
        for (const auto& s : page.shapes.list) {
            left = std::min(left, s->minX());
            right = std::max(right, s->maxX());
            bottom = std::min(bottom, s->minY());
            top = std::max(top, s->maxY());
        }
        // Example: shapes spanning x from -1 to 4 and y from 0 to 3 give left -1.25, right 4.25,
        // bottom -0.25 and top 3.25. That is a 5.5 by 3.5 inch page, with every shape shifted 1.25
        // right and 0.25 up.
        left -= PageMargin;
        bottom -= PageMargin;
        right += PageMargin;
        top += PageMargin;
    }

    const size_t masterCount = masters.items.size();
    package.addPart(QStringLiteral("[Content_Types].xml"), contentTypesPart(masterCount));
    package.addPart(QStringLiteral("_rels/.rels"),
                    relationshipsPart({{"rId1", "document", "visio/document.xml"}}));
    package.addPart(QStringLiteral("visio/document.xml"), documentPart());
    // The masters relationship is added only when there are masters, matching the content-type
    // override.
    std::vector<Relationship> documentRelationships = {{"rId1", "pages", "pages/pages.xml"}};
    if (masterCount > 0)
        documentRelationships.push_back({"rId2", "masters", "masters/masters.xml"});
    package.addPart(QStringLiteral("visio/_rels/document.xml.rels"),
                    relationshipsPart(documentRelationships));

    XmlStreamWriter pages = visioPart("Pages");
    pages.start("Page");
    pages.attr("ID", "0");
    pages.attr("NameU", "Page-1");
    pages.attr("Name", "Page-1");
    pageSheet(pages, right - left, top - bottom);
    pages.start("Rel");
    pages.attr("r:id", "rId1");
    package.addPart(QStringLiteral("visio/pages/pages.xml"), pages.finish());
    package.addPart(QStringLiteral("visio/pages/_rels/pages.xml.rels"),
                    relationshipsPart({{"rId1", "page", "page1.xml"}}));
    // Shapes are streamed into the page part, and -left and -bottom move the padded extent's
    // corner to the origin.
    pagePart(package.startPart(QStringLiteral("visio/pages/page1.xml")), page, -left, -bottom);

    if (masterCount > 0) {
        std::vector<Relationship> masterRelationships;
        for (size_t i = 1; i <= masterCount; ++i) {
            const std::string n = std::to_string(i);
            // rIdN and masterN.xml must match the rIdN that mastersPart writes for master N. The
            // same ids are then retargeted with ../masters/ for the page, whose relationships part
            // sits under pages/_rels.
            masterRelationships.push_back({"rId" + n, "master", "master" + n + ".xml"});
            package.addPart(QStringLiteral("visio/masters/master%1.xml").arg(i),
                            masterPart(masters.items[i - 1]->definition));
        }
        package.addPart(QStringLiteral("visio/masters/masters.xml"), mastersPart(masters));
        package.addPart(QStringLiteral("visio/masters/_rels/masters.xml.rels"),
                        relationshipsPart(masterRelationships));
        // The page names the masters its shapes are instances of.
        for (Relationship& r : masterRelationships)
            r.target = "../masters/" + r.target;
        package.addPart(QStringLiteral("visio/pages/_rels/page1.xml.rels"),
                        relationshipsPart(masterRelationships));
    }
}

Result writeVsdxPackage(const QString& path, const VsdxPage& page, const VsdxMasters& masters)
{
    // Both entry points run the same part writer inside the zip callback; they differ only in
    // where the zip goes.
    return writeZipPackage(path, [&](ZipWriter& zip) { writeVsdxParts(zip, page, masters); });
}

Result vsdxPackageBytes(QByteArray& bytes, const QString& name, const VsdxPage& page,
                        const VsdxMasters& masters)
{
    return zipPackageBytes(bytes, name, [&](ZipWriter& zip) { writeVsdxParts(zip, page, masters); });
}

} // namespace ostrel::vsdx
