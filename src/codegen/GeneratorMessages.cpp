/*
 * Builds the generators' error messages, which name a node by its tag, its caption and the child
 * indexes that lead to it from the document element.
 */
#include "codegen/GeneratorMessages.h"

#include "model/XmlAttributes.h"

#include <QStringList>

namespace ostrel {

QString describeNode(pugi::xml_node node)
{
    QStringList path;
    // Climbs until the parent is not an element, so the document element gets an empty path; each
    // step prepends how many siblings precede it, so the second child of a third child reads 2/1.
    for (pugi::xml_node n = node; n.parent().type() == pugi::node_element; n = n.parent()) {
        int index = 0;
        for (pugi::xml_node s = n.previous_sibling(); s; s = s.previous_sibling())
            ++index;
        path.prepend(QString::number(index));
    }
    return QStringLiteral("<%1> \"%2\" at %3")
        .arg(QString::fromUtf8(node.name()), attrQString(node, "Caption"),
             path.isEmpty() ? QStringLiteral("the document element")
                            : QStringLiteral("path ") + path.join(QLatin1Char('/')));
}

QString missingChildMessage(pugi::xml_node node, int index)
{
    return QStringLiteral("%1 has no child %2, which its code needs.").arg(describeNode(node)).arg(index);
}

QString modeNotIntegerMessage(pugi::xml_node node)
{
    return QStringLiteral("%1 has no integer Mode.").arg(describeNode(node));
}

} // namespace ostrel
