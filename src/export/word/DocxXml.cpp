#include "export/word/DocxXml.h"

#include <cmath>

namespace ostrel::docx {

namespace {

constexpr double EmuPerPoint = 12700.0;

} // namespace

long long emu(double points)
{
    return std::llround(points * EmuPerPoint);
}

std::string num(long long value)
{
    return std::to_string(value);
}

void appendDeclaration(pugi::xml_document& xml)
{
    pugi::xml_node decl = xml.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
}

QByteArray saveXml(const pugi::xml_document& xml)
{
    struct Writer : pugi::xml_writer
    {
        QByteArray bytes;
        void write(const void* data, std::size_t size) override
        {
            bytes.append(static_cast<const char*>(data), qsizetype(size));
        }
    } writer;
    xml.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.bytes;
}

} // namespace ostrel::docx
