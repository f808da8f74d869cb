#pragma once

#include <QByteArray>
#include <pugixml.hpp>

#include <cstddef>
#include <string_view>

namespace ostrel {

// The length of the UTF-8 sequence at `p` (lead byte 0x80 or above, `available` bytes at hand)
// when it encodes a character that XML 1.0 allows; 0 when the bytes there are no such character:
// not UTF-8 at all, an overlong form, a surrogate, beyond U+10FFFF, or one of U+FFFE and U+FFFF;
// -1 when the sequence could be such a character but runs past the bytes at hand.
int xmlCharacterLength(const unsigned char* p, std::size_t available);

// Appends the UTF-8 bytes, leaving out every character an XML 1.0 file cannot hold, not even as a
// reference: control characters other than tab and line breaks, U+FFFE, U+FFFF and bytes that
// are no UTF-8. Gives how many bytes at the end were held back because they may be the start of a
// character that the next bytes complete.
std::size_t appendXmlCharacters(QByteArray& out, const char* data, std::size_t size);

// Appends the UTF-8 text escaped as element content (&, < and >) or, with `inAttribute`, as an
// attribute value in double quotes (also "), the way pugixml saves them, and leaves out what
// appendXmlCharacters leaves out; in an attribute also tabs and line breaks, as pugixml does when it
// skips control characters.
void appendXmlEscaped(QByteArray& out, std::string_view text, bool inAttribute);

// The bytes of a pugixml document as they are saved, every character that XML 1.0 forbids left
// out, whichever way the document was built: the exports' texts come from a user's captions.
class XmlCharacterWriter : public pugi::xml_writer
{
public:
    void write(const void* data, std::size_t size) override;
    // The bytes written; a character cut short at the very end is left out too.
    QByteArray take();

private:
    QByteArray m_bytes;
    QByteArray m_pending; // the start of a character whose last bytes are still to come
};

// Saves the document through XmlCharacterWriter, with the declaration as the document holds it.
QByteArray saveXmlDocument(const pugi::xml_document& document, unsigned int flags);

} // namespace ostrel
