#include "run/JavaScriptPlan.h"

#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/TextLines.h"
#include "model/XmlAttributes.h"
#include "run/RunTypes.h"

#include <QRegularExpression>
#include <QSet>

#include <map>

namespace ostrel {

namespace {

bool isBlankLine(std::string_view line)
{
    for (char c : line) {
        if ((unsigned char)c > ' ')
            return false;
    }
    return true;
}

// The names a line declares: variables, loop variables, parameters of a function head, and names
// it assigns without declaring them.
QStringList declaredOn(const QString& line)
{
    static const QRegularExpression declarations(QStringLiteral(
        R"((?:\bvar|\blet|\bconst)\s+([A-Za-z_$][\w$]*)|^\s*([A-Za-z_$][\w$]*)\s*=[^=]|,\s*([A-Za-z_$][\w$]*)\s*=[^=])"));
    static const QRegularExpression parameters(QStringLiteral(R"(\bfunction\s*[\w$]*\s*\(([^)]*)\))"));
    static const QRegularExpression identifier(QStringLiteral(R"(^[A-Za-z_$][\w$]*$)"));
    QStringList names;
    for (auto it = declarations.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (int g = 1; g <= 3; ++g) {
            if (!m.captured(g).isEmpty())
                names << m.captured(g);
        }
    }
    // Destructuring: `let [a, b] = ...`, `const {x, y: z, ...rest} = ...` declare a, b, x, z and
    // rest (one level of brackets).
    static const QRegularExpression destructuring(
        QStringLiteral(R"((?:\bvar|\blet|\bconst)\s*[\[{]([^\]}]*)[\]}])"));
    for (auto it = destructuring.globalMatch(line); it.hasNext();) {
        for (QString part : it.next().captured(1).split(QLatin1Char(','))) {
            part = part.section(QLatin1Char('='), 0, 0);
            part = part.section(QLatin1Char(':'), -1).trimmed();
            if (part.startsWith(QLatin1String("...")))
                part = part.mid(3).trimmed();
            if (identifier.match(part).hasMatch())
                names << part;
        }
    }
    for (auto it = parameters.globalMatch(line); it.hasNext();) {
        for (const QString& p : it.next().captured(1).split(QLatin1Char(','))) {
            const QString name = p.section(QLatin1Char('='), 0, 0).trimmed();
            if (identifier.match(name).hasMatch())
                names << name;
        }
    }
    static const QSet<QString> keywords = {QStringLiteral("return"), QStringLiteral("var"),
                                           QStringLiteral("let"), QStringLiteral("const"),
                                           QStringLiteral("this")};
    names.removeIf(
        [](const QString& n) { return keywords.contains(n) || n.startsWith(QLatin1String("__ostrel")); });
    return names;
}

// The FUNCTION nodes around `path` (the node itself included), innermost first, as path lengths.
std::vector<size_t> functionsAround(pugi::xml_node root, const NodePath& path)
{
    std::vector<size_t> result;
    pugi::xml_node n = root;
    std::vector<size_t> outerFirst;
    for (size_t i = 0; i < path.size() && n; ++i) {
        n = childAt(n, path[i]);
        if (n && modeOf(n) == ModeFunction)
            outerFirst.push_back(i + 1);
    }
    result.assign(outerFirst.rbegin(), outerFirst.rend());
    return result;
}

} // namespace

JavaScriptPlan planJavaScript(const std::string& code, const LineMap& map, pugi::xml_node root)
{
    const size_t nodeCount = map.nodes().size();
    JavaScriptPlan plan;
    plan.stepLines.assign(nodeCount, 0);
    plan.checksPause.assign(nodeCount, false);
    plan.names.assign(nodeCount, {});

    // The step line of each node: its first line that is not blank, or, for a CASE item, the one
    // after (the first is its `case` label, where no statement may stand).
    const std::vector<std::string_view> lines = textLines(code);
    std::vector<bool> labelSeen(nodeCount, false);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int k = map.nodeIndexAt(int(i) + 1);
        if (k < 0 || plan.stepLines[size_t(k)] != 0 || isBlankLine(lines[i]))
            continue;
        if (!labelSeen[size_t(k)] && modeOf(nodeAtPath(root, map.nodes()[size_t(k)])) == ModeCaseItem)
            labelSeen[size_t(k)] = true;
        else
            plan.stepLines[size_t(k)] = int(i) + 1;
    }

    // The first node with a step line in each loop body and each function body.
    std::map<NodePath, size_t> indexOf;
    for (size_t k = 0; k < nodeCount; ++k)
        indexOf[map.nodes()[k]] = k;
    for (pugi::xml_node n = root; n; n = nextInSubtree(n, root)) {
        const int mode = modeOf(n);
        if (mode != ModeCircleSet && mode != ModeFunction)
            continue;
        for (pugi::xml_node c = nextInSubtree(n, root); c && isInSubtree(c, n); c = nextInSubtree(c, root)) {
            auto it = indexOf.find(pathFromRoot(c));
            if (it != indexOf.end() && plan.stepLines[it->second] != 0) {
                plan.checksPause[it->second] = true;
                break;
            }
        }
    }

    // Declarations by scope: the path of their function ("" for the program) -> (line, name).
    std::map<NodePath, std::vector<std::pair<int, QString>>> declared;
    for (size_t i = 0; i < lines.size(); ++i) {
        const NodePath* owner = map.nodeAt(int(i) + 1);
        if (!owner)
            continue;
        const QString text = QString::fromUtf8(lines[i].data(), qsizetype(lines[i].size()));
        const std::vector<size_t> functions = functionsAround(root, *owner);
        const NodePath scope = functions.empty()
                                   ? NodePath()
                                   : NodePath(owner->begin(), owner->begin() + qsizetype(functions.front()));
        for (const QString& name : declaredOn(text))
            declared[scope].push_back({int(i) + 1, name});
    }
    for (size_t k = 0; k < nodeCount; ++k) {
        const int line = plan.stepLines[k];
        if (line == 0)
            continue;
        const NodePath& path = map.nodes()[k];
        std::vector<NodePath> scopes;
        for (size_t length : functionsAround(root, path))
            scopes.emplace_back(path.begin(), path.begin() + qsizetype(length));
        scopes.emplace_back();
        QSet<QString> seen;
        for (const NodePath& scope : scopes) {
            for (const auto& [at, name] : declared[scope]) {
                if (at < line && !seen.contains(name)) {
                    seen.insert(name);
                    plan.names[k] << name;
                }
            }
        }
    }
    return plan;
}

} // namespace ostrel
