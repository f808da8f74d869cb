#include "export/word/DocxXml.h"

#include "model/XmlCharacters.h"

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
    // Characters that an XML 1.0 file cannot hold, not even as references, are left out: Word
    // refuses a document that has one.
    return saveXmlDocument(xml, pugi::format_raw | pugi::format_skip_control_chars);
}

} // namespace ostrel::docx
