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

void writeRunFormat(XmlStreamWriter& out, const DocxTextFormat& format, double fontScale)
{
    const auto element = [&out](const char* tag, std::string_view value) {
        out.start(tag);
        out.attr("w:val", value);
        out.end();
    };
    out.start("w:rPr");
    if (format.name) {
        // A name is written up to a NUL character, which no XML file can hold.
        const std::string text = format.name->toStdString();
        const std::string_view name(text.c_str());
        out.start("w:rFonts");
        for (const char* attr : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
            out.attr(attr, name);
        out.end();
    }
    if (format.bold) {
        const char* on = *format.bold ? "1" : "0";
        element("w:b", on);
        element("w:bCs", on);
    }
    if (format.color)
        element("w:color", hexColour(*format.color));
    if (format.size) {
        const std::string size = num(halfPoints(double(*format.size) * fontScale));
        element("w:sz", size);
        element("w:szCs", size);
    }
    out.end();
}

void writeTextRun(XmlStreamWriter& out, const QString& text, const DocxTextFormat& format, double fontScale)
{
    if (text.isEmpty())
        return;
    out.start("w:r");
    writeRunFormat(out, format, fontScale);
    const QStringList pieces = xmlSafe(text).split(QLatin1Char('\t'));
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            out.start("w:tab");
            out.end();
        }
        if (pieces[i].isEmpty())
            continue;
        out.start("w:t");
        out.attr("xml:space", "preserve");
        out.text(pieces[i].toStdString());
        out.end();
    }
    out.end();
}

} // namespace ostrel::docx
