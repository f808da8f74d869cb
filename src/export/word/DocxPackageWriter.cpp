#include "export/word/DocxPackageWriter.h"

#include "export/ZipPackage.h"
#include "export/word/DocxDocument.h"
#include "export/word/DocxDrawingWriter.h"
#include "export/word/DocxPageLayout.h"
#include "export/word/DocxRunWriter.h"
#include "export/word/DocxXml.h"

#include <algorithm>

namespace ostrel {

namespace {

using namespace docx;

QByteArray documentXml(const DocxDocument& document)
{
    const PageLayout page = layoutPage(document.shapes);
    DrawingWriter drawings(page.scale);
    pugi::xml_document xml;
    appendDeclaration(xml);
    pugi::xml_node root = xml.append_child("w:document");
    root.append_attribute("xmlns:w") = NsW;
    root.append_attribute("xmlns:wp") = NsWp;
    root.append_attribute("xmlns:a") = NsA;
    root.append_attribute("xmlns:wps") = NsWps;
    root.append_attribute("xmlns:wpg") = NsWpg;
    root.append_attribute("xmlns:r") = NsR;
    pugi::xml_node body = root.append_child("w:body");

    for (std::size_t i = 0; i < document.body.size(); ++i) {
        const DocxBodyParagraph& bp = document.body[i];
        pugi::xml_node p = body.append_child("w:p");
        if (bp.alignment)
            p.append_child("w:pPr").append_child("w:jc").append_attribute("w:val") =
                alignmentValue(*bp.alignment);
        for (const auto& shape : document.shapes) {
            const int at = std::clamp(shape->data.anchorParagraph, 0, int(document.body.size()) - 1);
            if (std::size_t(at) == i)
                drawings.writeAnchor(p, *shape);
        }
        writeTextRun(p, bp.text, bp.font, 1.0);
    }

    pugi::xml_node sectPr = body.append_child("w:sectPr");
    pugi::xml_node pgSz = sectPr.append_child("w:pgSz");
    pgSz.append_attribute("w:w") = page.width;
    pgSz.append_attribute("w:h") = page.height;
    if (page.width > page.height)
        pgSz.append_attribute("w:orient") = "landscape";
    pugi::xml_node pgMar = sectPr.append_child("w:pgMar");
    for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"})
        pgMar.append_attribute(side) = PageMargin;
    pgMar.append_attribute("w:header") = 720;
    pgMar.append_attribute("w:footer") = 720;
    pgMar.append_attribute("w:gutter") = 0;

    return drawings.spliceShapes(saveXml(xml));
}

// The document's own font (the whole range's Font) is the default of every paragraph.
QByteArray stylesXml(const DocxDocument& document)
{
    pugi::xml_document xml;
    appendDeclaration(xml);
    pugi::xml_node root = xml.append_child("w:styles");
    root.append_attribute("xmlns:w") = NsW;
    pugi::xml_node defaults = root.append_child("w:docDefaults");
    writeRunFormat(defaults.append_child("w:rPrDefault").append_child("w:rPr"), document.defaults, 1.0);
    pugi::xml_node spacing =
        defaults.append_child("w:pPrDefault").append_child("w:pPr").append_child("w:spacing");
    spacing.append_attribute("w:after") = "0";
    spacing.append_attribute("w:line") = "240";
    spacing.append_attribute("w:lineRule") = "auto";
    pugi::xml_node normal = root.append_child("w:style");
    normal.append_attribute("w:type") = "paragraph";
    normal.append_attribute("w:default") = "1";
    normal.append_attribute("w:styleId") = "Normal";
    normal.append_child("w:name").append_attribute("w:val") = "Normal";
    return saveXml(xml);
}

const char* const ContentTypesXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

const char* const PackageRelsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

const char* const DocumentRelsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "</Relationships>";

} // namespace

ZipPackage docxPackage(const DocxDocument& document)
{
    ZipPackage package;
    package.addPart(QStringLiteral("[Content_Types].xml"), QByteArray(ContentTypesXml));
    package.addPart(QStringLiteral("_rels/.rels"), QByteArray(PackageRelsXml));
    package.addPart(QStringLiteral("word/document.xml"), documentXml(document));
    package.addPart(QStringLiteral("word/_rels/document.xml.rels"), QByteArray(DocumentRelsXml));
    package.addPart(QStringLiteral("word/styles.xml"), stylesXml(document));
    return package;
}

Result writeDocxPackage(const DocxDocument& document, const QString& fileName)
{
    return docxPackage(document).write(fileName);
}

} // namespace ostrel
