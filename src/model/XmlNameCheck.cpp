#include "model/XmlNameCheck.h"

#include <QXmlStreamReader>

#include <cstring>

namespace ostrel {

namespace {

bool isAsciiNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isAsciiNameChar(unsigned char c)
{
    return isAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Every part of the name between colons starts with a letter or an underscore and goes on with
// letters, digits, underscores, hyphens and dots; at most two parts.
bool isAsciiName(const char* name, bool& ascii)
{
    ascii = true;
    int parts = 1;
    bool partStart = true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        if (*p >= 0x80) {
            ascii = false;
            return false;
        }
        if (*p == ':') {
            if (partStart || ++parts > 2)
                return false;
            partStart = true;
            continue;
        }
        if (partStart ? !isAsciiNameStart(*p) : !isAsciiNameChar(*p))
            return false;
        partStart = false;
    }
    return !partStart;
}

} // namespace

bool XmlNameCheck::isName(const char* name)
{
    bool ascii = true;
    if (isAsciiName(name, ascii))
        return true;
    if (ascii)
        return false;
    const QByteArray bytes(name);
    if (m_accepted.contains(bytes))
        return true;
    // Beyond ASCII the rules are long tables; a strict parser holds them, so it reads the name
    // in a tag of its own. A prefix need not be declared for that.
    if (bytes.count(':') > 1 || bytes.startsWith(':') || bytes.endsWith(':'))
        return false;
    QXmlStreamReader probe("<" + bytes + "/>");
    probe.setNamespaceProcessing(false);
    while (!probe.atEnd())
        probe.readNext();
    if (probe.hasError())
        return false;
    m_accepted.insert(bytes);
    return true;
}

} // namespace ostrel
