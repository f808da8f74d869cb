/*
 * Assembles the .docx package. writeDocxParts adds the content types and the two relationship
 * parts as fixed text, streams the document part straight into the package, then adds the styles
 * part built in memory. The document part is laid out first with layoutPage: its scale goes to the
 * drawing writer, and its page size goes into the section properties written after the body. Body
 * paragraphs are written in order, each one with the drawings of the shapes anchored to it ahead
 * of its text run. writeDocxPackage and docxPackageBytes differ only in whether the zip goes to a
 * file or to a byte array.
 */
#include "export/word/DocxPackageWriter.h"

#include "export/XmlStreamWriter.h"
#include "export/ZipWriter.h"
#include "export/word/DocxDocument.h"
#include "export/word/DocxPageLayout.h"
#include "export/word/DocxRunWriter.h"
#include "export/word/DocxXml.h"
#include "export/word/DrawingWriter.h"

#include <algorithm>
#include <string_view>

namespace ostrel {

namespace {

using namespace docx;

constexpr std::string_view Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// The document part goes into the package as it is written: it holds the drawing, the part that
// grows with the chart.
void writeDocumentXml(QIODevice& device, const DocxDocument& document)
{
    // Layout must come before any output, because both the scale handed to the drawing writer and
    // the page size in w:sectPr come from it.
    const PageLayout page = layoutPage(document.shapes);
    XmlStreamWriter out(&device, XmlStreamWriter::AttributeBreaks::LeftOut);
    DrawingWriter drawings(out, page.scale);
    out.raw(Declaration);
    out.start("w:document");
    out.attr("xmlns:w", NsW);
    out.attr("xmlns:wp", NsWp);
    out.attr("xmlns:a", NsA);
    out.attr("xmlns:wps", NsWps);
    out.attr("xmlns:wpg", NsWpg);
    out.attr("xmlns:r", NsR);
    out.start("w:body");

    // With an empty body no paragraph is written, so no shape is written either.
    for (std::size_t i = 0; i < document.body.size(); ++i) {
        const DocxBodyParagraph& bp = document.body[i];
        out.start("w:p");
        if (bp.alignment) {
            out.start("w:pPr");
            out.start("w:jc");
            out.attr("w:val", alignmentValue(*bp.alignment));
            out.end();
            out.end();
        }
        for (const DocxShape* shape : document.shapes) {
            // Every paragraph scans every shape, and the anchor is clamped into the body's range,
            // so an anchor out of range lands on the first or last paragraph: with 3 paragraphs,
            // an anchor of 7 becomes 2 and an anchor of -1 becomes 0.
            const int at = std::clamp(shape->anchorParagraph(), 0, int(document.body.size()) - 1);
            if (std::size_t(at) == i)
                drawings.writeAnchor(*shape);
        }
        // The drawing runs come before the paragraph's text run, and the text keeps font scale 1.0
        // because body text does not shrink with the drawing.
        writeTextRun(out, bp.text, bp.font, 1.0);
        out.end(); // w:p
    }

    out.start("w:sectPr");
    out.start("w:pgSz");
    out.attr("w:w", num(page.width));
    out.attr("w:h", num(page.height));
    // Orientation follows the computed sides: a wide drawing can grow the width past the A4
    // height, for example to 31680 by 16838 twips.
    if (page.width > page.height)
        out.attr("w:orient", "landscape");
    out.end();
    out.start("w:pgMar");
    // All four margins are the one-inch PageMargin that layoutPage reserved on each side of the
    // drawing.
    for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"})
        out.attr(side, num(PageMargin));
    out.attr("w:header", "720");
    out.attr("w:footer", "720");
    out.attr("w:gutter", "0");
    out.end();
    out.finish();
}

// The document's own font (the whole range's Font) is the default of every paragraph.
QByteArray stylesXml(const DocxDocument& document)
{
    // With no device, finish() returns the written text, and that text becomes the styles part.
    XmlStreamWriter out(nullptr, XmlStreamWriter::AttributeBreaks::LeftOut);
    out.raw(Declaration);
    out.start("w:styles");
    out.attr("xmlns:w", NsW);
    out.start("w:docDefaults");
    out.start("w:rPrDefault");
    // The run defaults carry the document's own format at scale 1.0, so every paragraph starts
    // from the document's font.
    writeRunFormat(out, document.defaults, 1.0);
    out.end();
    out.start("w:pPrDefault");
    out.start("w:pPr");
    // No space after a paragraph, and 240 with the auto rule is single line spacing.
    out.start("w:spacing");
    out.attr("w:after", "0");
    out.attr("w:line", "240");
    out.attr("w:lineRule", "auto");
    out.end();
    out.end();
    out.end();
    out.end(); // w:docDefaults
    out.start("w:style");
    out.attr("w:type", "paragraph");
    out.attr("w:default", "1");
    out.attr("w:styleId", "Normal");
    out.start("w:name");
    out.attr("w:val", "Normal");
    return out.finish();
}

// Content types: rels and xml parts are typed by extension, with overrides for the main document
// part and the styles part.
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

// The package relationship that leads a reader to word/document.xml.
const char* const PackageRelsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

// The document part's one relationship, to the styles part beside it.
const char* const DocumentRelsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "</Relationships>";

} // namespace

// The document part is streamed through startPart rather than built as a byte array like the other
// parts, since it holds the drawing.
void writeDocxParts(ZipWriter& package, const DocxDocument& document)
{
    package.addPart(QStringLiteral("[Content_Types].xml"), QByteArray(ContentTypesXml));
    package.addPart(QStringLiteral("_rels/.rels"), QByteArray(PackageRelsXml));
    writeDocumentXml(package.startPart(QStringLiteral("word/document.xml")), document);
    package.addPart(QStringLiteral("word/_rels/document.xml.rels"), QByteArray(DocumentRelsXml));
    package.addPart(QStringLiteral("word/styles.xml"), stylesXml(document));
}

Result writeDocxPackage(const DocxDocument& document, const QString& fileName)
{
    // Both entry points share writeDocxParts and differ only in where the zip ends up.
    return writeZipPackage(fileName, [&](ZipWriter& zip) { writeDocxParts(zip, document); });
}

Result docxPackageBytes(const DocxDocument& document, QByteArray& bytes, const QString& name)
{
    return zipPackageBytes(bytes, name, [&](ZipWriter& zip) { writeDocxParts(zip, document); });
}

} // namespace ostrel
