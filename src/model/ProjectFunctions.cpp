/*
 * Finds the function elements of a project tree and turns their captions into names and file
 * names. projectFunctions collects every element below the root whose mode is ModeFunction;
 * functionNamed and functionCaptions build on that list, while functionHolding climbs parents
 * instead. functionName extracts the identifier from a caption, and functionNamed uses it only
 * when no whole caption matches.
 */
#include "model/ProjectFunctions.h"

#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"

namespace ostrel {

std::vector<pugi::xml_node> projectFunctions(pugi::xml_node root)
{
    std::vector<pugi::xml_node> functions;
    for (pugi::xml_node n = root; n; n = nextInSubtree(n, root)) {
        if (n.type() == pugi::node_element && modeOf(n) == ModeFunction)
            functions.push_back(n);
    }
    return functions;
}

pugi::xml_node functionHolding(pugi::xml_node node)
{
    // The walk stops at the first non-element ancestor, such as the document node, so a node
    // outside every function gives an empty node.
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
        if (modeOf(n) == ModeFunction)
            return n;
    }
    return {};
}

QString functionName(const QString& caption)
{
    QString head = caption.trimmed();
    // Example: "void merge_sort(int a[], int n)" cuts to "void merge_sort"; "procedure RunMenu;"
    // chops to "procedure RunMenu"; "begin" has neither and gives an empty name.
    if (const qsizetype open = head.indexOf(QLatin1Char('(')); open >= 0)
        head = head.left(open).trimmed();
    else if (head.endsWith(QLatin1Char(';')))
        head = head.chopped(1).trimmed();
    else
        return {};
    // The name is the run of letters, digits and underscores at the end of the head, so "int *f("
    // gives "f", and "operator+(" gives an empty name.
    qsizetype start = head.size();
    while (start > 0 && (head[start - 1].isLetterOrNumber() || head[start - 1] == QLatin1Char('_')))
        --start;
    return head.mid(start);
}

pugi::xml_node functionNamed(pugi::xml_node root, const QString& caption)
{
    const QString wanted = caption.trimmed();
    if (wanted.isEmpty())
        return {};
    // Every caption is compared whole before any name is, so a later function captioned "f" wins
    // over an earlier "void f()".
    const std::vector<pugi::xml_node> functions = projectFunctions(root);
    for (pugi::xml_node f : functions) {
        if (attrQString(f, "Caption").trimmed() == wanted)
            return f;
    }
    for (pugi::xml_node f : functions) {
        if (functionName(attrQString(f, "Caption")) == wanted)
            return f;
    }
    return {};
}

QStringList functionCaptions(pugi::xml_node root)
{
    QStringList captions;
    for (pugi::xml_node f : projectFunctions(root))
        captions << attrQString(f, "Caption").trimmed();
    return captions;
}

QString fileNameFromCaption(const QString& caption)
{
    QString name;
    // simplified() first turns line breaks and tabs into single blanks, so a multi-line caption
    // becomes one line and not a run of "_".
    for (const QChar c : caption.simplified()) {
        // Separators, the characters Windows refuses, and control characters.
        const bool refused =
            c.unicode() < 0x20 || c == QChar(0x7f) || QStringLiteral("/\\:*?\"<>|").contains(c);
        name += refused ? QLatin1Char('_') : c;
    }
    while (!name.isEmpty() && (name.front() == QLatin1Char('.') || name.front() == QLatin1Char(' ')))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back() == QLatin1Char(' ')))
        name.chop(1);
    // Long captions (a whole signature) would pass the usual limit of 255 bytes with an extension.
    if (name.toUtf8().size() > 200)
        name = QString::fromUtf8(name.toUtf8().left(200)).remove(QChar(QChar::ReplacementCharacter));
    // Example: "..." loses every character to the end trimming and becomes "function".
    return name.isEmpty() ? QStringLiteral("function") : name;
}

} // namespace ostrel
