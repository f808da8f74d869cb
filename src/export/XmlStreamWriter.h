#pragma once

#include <QByteArray>
#include <QIODevice>

#include <string_view>
#include <vector>

namespace ostrel {

// XML written straight into the part's bytes: a chart of ten thousand statements has a few
// hundred thousand shapes and cells, far too many to build as a document tree first.
// Element and attribute names are taken as they are; values are escaped. Given a device, the
// writer hands the bytes on to it whenever a chunk is full, so a part of any size costs no more
// than a chunk.
class XmlStreamWriter
{
public:
    // How tabs and line breaks in attribute values are written.
    enum class AttributeBreaks
    {
        References, // as character references, so that they read back as they were
        LeftOut     // not at all, as pugixml saves them when it skips control characters
    };

    // Starts the document with its root element in the given default namespace, the XML
    // declaration on a line of its own.
    XmlStreamWriter(const char* root, const char* defaultNamespace, QIODevice* device = nullptr);
    // A writer that writes nothing of its own: the declaration is the caller's (see raw()).
    explicit XmlStreamWriter(QIODevice* device, AttributeBreaks breaks = AttributeBreaks::References);
    XmlStreamWriter(XmlStreamWriter&&) = default;

    // Bytes written as they are (the declaration).
    void raw(std::string_view bytes);

    void start(const char* name);
    void attr(const char* name, std::string_view value);
    void attr(const char* name, long long value);
    void text(std::string_view value);
    void end();
    // Closes every element still open and hands the part over: what is left of it after the
    // chunks the device took, nothing with a device. `written` says whether the device took
    // every byte.
    QByteArray finish();
    bool written() const { return m_written; }

private:
    void closeStartTag();
    void escape(std::string_view value, bool inAttribute);
    void flushFull();
    void flush();

    QByteArray m_bytes;
    QIODevice* m_device = nullptr;
    AttributeBreaks m_breaks = AttributeBreaks::References;
    bool m_written = true;
    std::vector<const char*> m_open; // names must outlive the writer: they close the elements
    bool m_startTagOpen = false;
};

} // namespace ostrel
