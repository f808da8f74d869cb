#include "export/word/DocxRunWriter.h"

#include "export/word/DocxXml.h"
#include "export/word/WordAutomation.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace ostrel::docx {

namespace {

std::string hexColour(std::int32_t windowsColour)
{
    // A value with a high byte is not an RGB value (a system or "automatic" colour).
    if (std::uint32_t(windowsColour) & 0xFF000000u)
        return "auto";
    const std::uint32_t c = std::uint32_t(windowsColour);
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu);
    return text;
}

// Font sizes are whole half-points in the file: the one place the format rounds what the
// automation calls asked for. Word's own limits are 1 to 1638 points.
long long halfPoints(double points)
{
    return std::clamp<long long>(std::llround(std::nearbyint(points * 2.0)), 2, 3276);
}

// Characters XML 1.0 cannot carry are left out; a tab is a tab.
QString xmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t'))
            out.append(c);
    }
    return out;
}

} // namespace

const char* alignmentValue(std::int32_t alignment)
{
    switch (alignment) {
    case WordAlignParagraphCenter:
        return "center";
    case WordAlignParagraphRight:
        return "right";
    case WordAlignParagraphJustify:
        return "both";
    default:
        return "left";
    }
}

void writeRunFormat(pugi::xml_node rPr, const DocxTextFormat& format, double fontScale)
{
    if (format.name) {
        const std::string name = format.name->toStdString();
        pugi::xml_node fonts = rPr.append_child("w:rFonts");
        for (const char* attr : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
            fonts.append_attribute(attr) = name.c_str();
    }
    if (format.bold) {
        const char* on = *format.bold ? "1" : "0";
        rPr.append_child("w:b").append_attribute("w:val") = on;
        rPr.append_child("w:bCs").append_attribute("w:val") = on;
    }
    if (format.color)
        rPr.append_child("w:color").append_attribute("w:val") = hexColour(*format.color).c_str();
    if (format.size) {
        const std::string size = num(halfPoints(double(*format.size) * fontScale));
        rPr.append_child("w:sz").append_attribute("w:val") = size.c_str();
        rPr.append_child("w:szCs").append_attribute("w:val") = size.c_str();
    }
}

void writeTextRun(pugi::xml_node paragraph, const QString& text, const DocxTextFormat& format,
                  double fontScale)
{
    if (text.isEmpty())
        return;
    pugi::xml_node run = paragraph.append_child("w:r");
    writeRunFormat(run.append_child("w:rPr"), format, fontScale);
    const QStringList pieces = xmlSafe(text).split(QLatin1Char('\t'));
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            run.append_child("w:tab");
        if (pieces[i].isEmpty())
            continue;
        pugi::xml_node t = run.append_child("w:t");
        t.append_attribute("xml:space") = "preserve";
        t.text() = pieces[i].toStdString().c_str();
    }
}

} // namespace ostrel::docx
