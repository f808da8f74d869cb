#include "model/XmlNameCheck.h"

#include <QXmlStreamReader>

namespace ostrel {

bool XmlNameCheck::closerLook(std::string_view name)
{
    const QByteArray bytes(name.data(), qsizetype(name.size()));
    if (m_accepted.contains(bytes))
        return true;
    // At most one colon, between a prefix and the name, each of them a name of its own.
    const qsizetype colon = bytes.indexOf(':');
    if (colon == 0 || colon == bytes.size() - 1 || bytes.indexOf(':', colon + 1) >= 0)
        return false;
    // Beyond ASCII the rules are long tables; a strict parser holds them, so it reads the name
    // in a tag of its own. A prefix need not be declared for that.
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
