#pragma once

#include <QByteArray>

#include <string_view>
#include <vector>

namespace ostrel {

// XML written straight into the part's bytes: a chart of ten thousand statements has a few
// hundred thousand shapes and cells, far too many to build as a document tree first.
// Element and attribute names are taken as they are; values are escaped.
class XmlStreamWriter
{
public:
    // Starts the document with its root element in the given default namespace.
    XmlStreamWriter(const char* root, const char* defaultNamespace);

    void start(const char* name);
    void attr(const char* name, std::string_view value);
    void attr(const char* name, long long value);
    void text(std::string_view value);
    void end();
    // Closes every element still open and hands the part over.
    QByteArray finish();

private:
    void closeStartTag();
    void escape(std::string_view value, bool inAttribute);

    QByteArray m_bytes;
    std::vector<const char*> m_open; // names must outlive the writer: they close the elements
    bool m_startTagOpen = false;
};

} // namespace ostrel
