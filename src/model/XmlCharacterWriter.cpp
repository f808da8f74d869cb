/*
 * Filters UTF-8 bytes down to the characters XML 1.0 allows, either on their own, while escaping
 * text, or as a pugixml writer. xmlCharacterLength checks one multibyte sequence, and
 * appendXmlCharacters walks a buffer with it, copying each kept run in one append.
 * appendXmlEscaped splits text at its escapes and passes the pieces through the same filter.
 * XmlCharacterWriter keeps in m_pending a sequence that pugixml's chunks cut in two, so that the
 * next write can complete it; take drops whatever is still pending.
 */
#include "model/XmlCharacterWriter.h"

namespace ostrel {

int xmlCharacterLength(const unsigned char* p, std::size_t available)
{
    const unsigned char c = p[0];
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // Only the second byte gets a narrower range: after 0xE0 it must be 0xA0 or more (no
        // overlong form), after 0xED at most 0x9F (no surrogate); 0xF0 and 0xF4 bound the
        // four-byte forms the same way.
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // A sequence that is valid so far but cut off by the end gives -1 before any byte past
        // `available` is read.
        if (i >= available)
            return -1;
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (p[i] < lo || p[i] > hi)
            return 0;
    }
    // EF BF BE and EF BF BF are U+FFFE and U+FFFF, which are well-formed UTF-8.
    if (c == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
        return 0;
    return int(length);
}

std::size_t appendXmlCharacters(QByteArray& out, const char* data, std::size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    std::size_t run = 0; // start of the characters that are kept as they are
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = p[i];
        if (c >= 0x20 && c < 0x80) {
            ++i;
            continue;
        }
        if (c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        // A byte that starts no valid sequence, or a control byte below 0x20, keeps length 0 and
        // is dropped alone; scanning resumes at the very next byte, so one bad byte never swallows
        // the valid ones after it.
        int length = 0;
        if (c >= 0x80) {
            length = xmlCharacterLength(p + i, size - i);
            // The cut-off tail is neither appended nor dropped: its size goes back to the caller,
            // who holds it until more bytes arrive.
            if (length < 0) {
                out.append(data + run, qsizetype(i - run));
                return size - i;
            }
        }
        if (length > 0) {
            i += std::size_t(length);
            continue;
        }
        // Left out.
        out.append(data + run, qsizetype(i - run));
        ++i;
        run = i;
    }
    out.append(data + run, qsizetype(size - run));
    return 0;
}

void appendXmlEscaped(QByteArray& out, std::string_view text, bool inAttribute)
{
    const char* data = text.data();
    size_t run = 0; // start of the characters that need no escape
    for (size_t i = 0; i < text.size(); ++i) {
        const char* replacement = nullptr;
        switch (data[i]) {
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
            replacement = inAttribute ? "&quot;" : nullptr;
            break;
        case '\t':
        case '\n':
        case '\r':
            // An empty replacement drops the byte, so inside an attribute tabs and line breaks are
            // left out rather than escaped.
            replacement = inAttribute ? "" : nullptr;
            break;
        default:
            break;
        }
        if (replacement) {
            appendXmlCharacters(out, data + run, i - run);
            out.append(replacement);
            run = i + 1;
        }
    }
    // Every escape is ASCII, so no multibyte character straddles one; only a character cut short
    // at the very end of `text` is lost, because the held-back count is not used.
    appendXmlCharacters(out, data + run, text.size() - run);
}

void XmlCharacterWriter::write(const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    if (!m_pending.isEmpty()) {
        // Complete the held-back character with at most the few bytes it still needs.
        const std::size_t take = std::min<std::size_t>(size, 4);
        m_pending.append(bytes, qsizetype(take));
        const std::size_t held =
            appendXmlCharacters(m_bytes, m_pending.constData(), std::size_t(m_pending.size()));
        // Example: m_pending holds E2 and the chunk is 82 AC F0 90. All four bytes are taken, the
        // euro sign is appended and F0 90 is held back (held = 2), so used = 2 and the pass below
        // starts again at F0 90.
        const std::size_t used = take - std::min(held, take);
        if (held > take) {
            // Still not complete: the new bytes are all part of it.
            m_pending = m_pending.right(qsizetype(held));
            return;
        }
        m_pending.clear();
        bytes += used;
        size -= used;
    }
    const std::size_t held = appendXmlCharacters(m_bytes, bytes, size);
    // Whatever this pass held back is copied into m_pending, to be completed by the next write.
    m_pending = QByteArray(bytes + size - held, qsizetype(held));
}

QByteArray XmlCharacterWriter::take()
{
    m_pending.clear();
    return std::move(m_bytes);
}

QByteArray saveXmlDocument(const pugi::xml_document& document, unsigned int flags)
{
    XmlCharacterWriter writer;
    // With an empty indent string, every byte pugixml saves goes through the writer, so the
    // declaration, names and texts are all filtered alike.
    document.save(writer, "", flags, pugi::encoding_utf8);
    return writer.take();
}

} // namespace ostrel
