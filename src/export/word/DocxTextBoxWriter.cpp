#include "export/word/DocxTextBoxWriter.h"

#include "export/word/DocxRunWriter.h"
#include "export/word/DocxText.h"
#include "export/word/DocxXml.h"

namespace ostrel::docx {

namespace {

void writeShapeText(pugi::xml_node wsp, const DocxShapeData& d, double scale)
{
    if (!d.text)
        return;
    pugi::xml_node content = wsp.append_child("wps:txbx").append_child("w:txbxContent");
    for (const QString& line : splitDocxParagraphs(*d.text)) {
        pugi::xml_node p = content.append_child("w:p");
        pugi::xml_node pPr = p.append_child("w:pPr");
        if (d.alignment)
            pPr.append_child("w:jc").append_attribute("w:val") = alignmentValue(*d.alignment);
        // An empty line has no run: its paragraph mark carries the format, so that the line is
        // as high as the others.
        if (line.isEmpty())
            writeRunFormat(pPr.append_child("w:rPr"), d.font, scale);
        writeTextRun(p, line, d.font, scale);
    }
}

void writeBodyPr(pugi::xml_node wsp, const DocxShapeData& d, double scale)
{
    pugi::xml_node bodyPr = wsp.append_child("wps:bodyPr");
    bodyPr.append_attribute("rot") = "0";
    bodyPr.append_attribute("vert") = "horz";
    bodyPr.append_attribute("wrap") = "square";
    const char* names[4] = {"lIns", "tIns", "rIns", "bIns"};
    for (int i = 0; i < 4; ++i)
        bodyPr.append_attribute(names[i]) = num(emu(double(d.margins[i]) * scale)).c_str();
    bodyPr.append_attribute("anchor") = "ctr";
    bodyPr.append_attribute("anchorCtr") = "0";
    bodyPr.append_child("a:noAutofit");
}

} // namespace

void writeTextBox(pugi::xml_node wsp, const DocxShapeData& d, double scale)
{
    writeShapeText(wsp, d, scale);
    writeBodyPr(wsp, d, scale);
}

} // namespace ostrel::docx
