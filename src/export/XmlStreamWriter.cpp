/*
 * Builds XML text in a byte buffer. start opens a tag and leaves it open for attr calls, and the
 * next start, text or raw closes it. end writes a self-closing tag when nothing followed the
 * start. Names of open elements are kept on a stack, so end and finish close them in order. With a
 * device, the buffer is written out when it has reached 64 KB at the start of an element, and
 * again at finish; after a short write m_written stays false and later chunks are dropped without
 * being written.
 */
#include "export/XmlStreamWriter.h"

#include "model/XmlAttributes.h"
#include "model/XmlCharacterWriter.h"

namespace ostrel {

namespace {

// The bytes handed to the device at a time.
constexpr qsizetype ChunkBytes = qsizetype(1) << 16;

} // namespace

XmlStreamWriter::XmlStreamWriter(const char* root, const char* defaultNamespace, QIODevice* device)
    : m_device(device)
{
    // The root's xmlns is written as an attribute while its start tag is still open, which is why
    // it follows start here.
    m_bytes.append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
    start(root);
    attr("xmlns", defaultNamespace);
}

XmlStreamWriter::XmlStreamWriter(QIODevice* device, AttributeBreaks breaks)
    : m_device(device), m_breaks(breaks)
{
}

void XmlStreamWriter::raw(std::string_view bytes)
{
    closeStartTag();
    m_bytes.append(bytes.data(), qsizetype(bytes.size()));
}

void XmlStreamWriter::start(const char* name)
{
    closeStartTag();
    // The size is checked only when an element starts, so a chunk can exceed 64 KB by whatever
    // text and attributes came since.
    flushFull();
    m_bytes.append('<').append(name);
    m_open.push_back(name);
    m_startTagOpen = true;
}

void XmlStreamWriter::attr(const char* name, std::string_view value)
{
    // Nothing here closes the start tag, so attr belongs right after start, before any text, raw
    // bytes or child.
    m_bytes.append(' ').append(name).append("=\"");
    escape(value, true);
    m_bytes.append('"');
}

void XmlStreamWriter::attr(const char* name, long long value)
{
    attr(name, formatInt(value));
}

void XmlStreamWriter::text(std::string_view value)
{
    closeStartTag();
    escape(value, false);
}

void XmlStreamWriter::end()
{
    // An element with no content since its start becomes a self-closing tag.
    if (m_startTagOpen) {
        m_bytes.append("/>");
        m_startTagOpen = false;
    } else {
        m_bytes.append("</").append(m_open.back()).append('>');
    }
    m_open.pop_back();
}

QByteArray XmlStreamWriter::finish()
{
    while (!m_open.empty())
        end();
    if (m_device)
        flush();
    // With a device the last chunk has just been flushed, so the array returned is empty.
    return std::move(m_bytes);
}

void XmlStreamWriter::flushFull()
{
    if (m_device && m_bytes.size() >= ChunkBytes)
        flush();
}

void XmlStreamWriter::flush()
{
    if (m_written)
        m_written = m_device->write(m_bytes) == m_bytes.size();
    m_bytes.resize(0); // the capacity stays for the next chunk
}

void XmlStreamWriter::closeStartTag()
{
    if (m_startTagOpen)
        m_bytes.append('>');
    m_startTagOpen = false;
}

void XmlStreamWriter::escape(std::string_view value, bool inAttribute)
{
    // LeftOut hands all escaping to appendXmlEscaped, which drops tabs and line breaks in
    // attributes.
    if (m_breaks == AttributeBreaks::LeftOut) {
        appendXmlEscaped(m_bytes, value, inAttribute);
        return;
    }
    // Characters an XML 1.0 file cannot hold at all are left out on the way; so is a character
    // cut short at the end of the value, which is no character either.
    const auto keep = [this](const char* data, size_t size) { appendXmlCharacters(m_bytes, data, size); };
    // Unescaped characters are copied in runs. Example: text "a<b" keeps "a", appends "&lt;",
    // moves plain to 2, and keeps "b" after the loop.
    size_t plain = 0; // start of the run of characters that need no escaping
    for (size_t i = 0; i < value.size(); ++i) {
        const char* replacement = nullptr;
        switch (value[i]) {
        case '&':
            replacement = "&amp;";
            break;
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '"':
            // Quotes, line breaks and tabs are escaped only in attribute values, where XML would
            // read a bare line break or tab back as a space.
            replacement = inAttribute ? "&quot;" : nullptr;
            break;
        case '\n':
            replacement = inAttribute ? "&#10;" : nullptr;
            break;
        case '\t':
            replacement = inAttribute ? "&#9;" : nullptr;
            break;
        default:
            break;
        }
        if (replacement) {
            keep(value.data() + plain, i - plain);
            m_bytes.append(replacement);
            plain = i + 1;
        }
    }
    keep(value.data() + plain, value.size() - plain);
}

} // namespace ostrel
