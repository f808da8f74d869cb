#pragma once

#include <QByteArray>
#include <QSet>

#include <string_view>

namespace ostrel {

// Whether element and attribute names read from a file can be written back into a file that
// strict XML parsers accept. The parser of the project files takes any run of bytes from 0x80 up
// as part of a name, and strict parsers refuse most of those (bytes that are no UTF-8, or
// characters their tables of name characters do not hold), so such names are checked against a
// strict parser's own rules. Names are few and repeat on every element: each one is decided once.
class XmlNameCheck
{
public:
    // True for a name (optionally with one prefix, as in "x:name") that strict parsers read.
    bool isName(std::string_view name)
    {
        // The parser already holds ASCII names to the rules of XML (letters, digits, '_', '-',
        // '.', not starting with a digit, '-' or '.'), all but where a colon may stand; only names
        // with a colon or with bytes beyond ASCII need a closer look, and they are rare.
        unsigned high = 0;
        bool colon = false;
        for (const char c : name) {
            high |= (unsigned char)c & 0x80u;
            colon |= c == ':';
        }
        return (!high && !colon) || closerLook(name);
    }

private:
    bool closerLook(std::string_view name);

    QSet<QByteArray> m_accepted;
};

} // namespace ostrel
