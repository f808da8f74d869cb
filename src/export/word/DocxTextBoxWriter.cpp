/*
 * Writes the text part of a wps:wsp shape: writeTextBox takes the shape's text style and writes
 * the text box content, one w:p per paragraph, then the body properties with the scaled inner
 * margins.
 */
#include "export/word/DocxTextBoxWriter.h"

#include "export/word/DocxRunWriter.h"
#include "export/word/DocxText.h"
#include "export/word/DocxXml.h"

namespace ostrel::docx {

namespace {

void writeShapeText(XmlStreamWriter& out, const QString* text, const DocxTextStyle& d, double scale)
{
    // A shape without text gets no wps:txbx, but writeTextBox still writes its wps:bodyPr.
    if (!text)
        return;
    out.start("wps:txbx");
    out.start("w:txbxContent");
    for (const QString& line : splitDocxParagraphs(*text)) {
        out.start("w:p");
        out.start("w:pPr");
        // w:jc is written only when an alignment was set.
        if (d.alignment) {
            out.start("w:jc");
            out.attr("w:val", alignmentValue(*d.alignment));
            out.end();
        }
        // An empty line has no run: its paragraph mark carries the format, so that the line is
        // as high as the others.
        if (line.isEmpty())
            writeRunFormat(out, d.font, scale);
        out.end(); // w:pPr
        writeTextRun(out, line, d.font, scale);
        out.end(); // w:p
    }
    out.end(); // w:txbxContent
    out.end(); // wps:txbx
}

void writeBodyPr(XmlStreamWriter& out, const DocxTextStyle& d, double scale)
{
    out.start("wps:bodyPr");
    out.attr("rot", "0");
    out.attr("vert", "horz");
    out.attr("wrap", "square");
    // margins holds left, top, right and bottom in that order, as the DocxShapeText setters fill
    // them; 7.2 pt at scale 0.5 is 3.6 pt, 45720 EMU.
    const char* names[4] = {"lIns", "tIns", "rIns", "bIns"};
    for (int i = 0; i < 4; ++i)
        out.attr(names[i], num(emu(double(d.margins[i]) * scale)));
    // The text sits centred vertically, and the shape is not resized to fit it.
    out.attr("anchor", "ctr");
    out.attr("anchorCtr", "0");
    out.start("a:noAutofit");
    out.end();
    out.end();
}

} // namespace

void writeTextBox(XmlStreamWriter& out, const DocxShape& shape, double scale)
{
    const DocxTextStyle& style = shape.textStyle();
    writeShapeText(out, shape.text(), style, scale);
    writeBodyPr(out, style, scale);
}

} // namespace ostrel::docx
