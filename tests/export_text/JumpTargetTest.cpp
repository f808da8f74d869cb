// BREAK, CONTINUE and EXIT in the Mermaid and PlantUML exports lead where control goes: after
// their loop or SWITCH, to their loop's test, to the end; never into the statement after them.
// The Mermaid graphs are read back with Mermaid's own parser and PlantUML renders its texts.
#include "../common/CliTestSupport.h"
#include "../common/MissingTool.h"
#include "../common/RandomChart.h"
#include "../common/ToolRun.h"

#include "export/textdiagram/ChartOutline.h"
#include "export/textdiagram/TextDiagram.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/XmlAttributes.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <sstream>

namespace ostrel::test {
namespace {

const QString kNodeTools = QStringLiteral(OSTREL_NODE_TOOLS);

bool isLoop(int mode)
{
    return mode == ModeWhile || mode == ModeFor || mode == ModeRepeat;
}

bool isJump(int mode)
{
    return mode == ModeBreak || mode == ModeContinue || mode == ModeReturn;
}

// What the figure of `node` says, as one text.
QString figureText(pugi::xml_node node)
{
    return outlineElement(node, TVornConfig()).lines.join(QLatin1Char('\n'));
}

// The text of the first figure that `node` draws, or nothing when it draws none.
QString firstFigure(pugi::xml_node node)
{
    const OutlineElement e = outlineElement(node, TVornConfig());
    if (e.shape == OutlineShape::Sequence) {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (const QString f = firstFigure(c); !f.isEmpty())
                return f;
        }
        return {};
    }
    if (e.shape == OutlineShape::Repeat) {
        const QString f = firstFigure(node.first_child());
        return f.isEmpty() ? e.lines.join(QLatin1Char('\n')) : f;
    }
    return e.lines.join(QLatin1Char('\n'));
}

// The figure that control reaches when `node` is done, read off the tree.
QString after(pugi::xml_node node, pugi::xml_node root)
{
    for (pugi::xml_node n = node; n != root;) {
        for (pugi::xml_node s = n.next_sibling(); s; s = s.next_sibling()) {
            if (const QString f = firstFigure(s); !f.isEmpty())
                return f;
        }
        const pugi::xml_node part = n.parent();
        if (part == root)
            break;
        const pugi::xml_node construct = part.parent();
        const int mode = modeOf(construct);
        if (isLoop(mode))
            return figureText(construct); // back to the test
        if (mode == ModeTry && modeOf(part) != ModeFinally) {
            for (pugi::xml_node f = construct.first_child(); f; f = f.next_sibling()) {
                if (modeOf(f) == ModeFinally) // its caption's box comes before its statements
                    return figureLines(f, TVornConfig()).join(QLatin1Char('\n'));
            }
        }
        const bool isPart = mode == ModeIf || mode == ModeSwitch || mode == ModeTry;
        n = isPart ? construct : part;
    }
    return QStringLiteral("END");
}

// The loop or SWITCH that a BREAK or CONTINUE leaves, or none when it leads to the end.
pugi::xml_node frameOf(pugi::xml_node jump, pugi::xml_node root)
{
    const int mode = modeOf(jump);
    if (mode == ModeReturn)
        return {};
    for (pugi::xml_node a = jump.parent(); a; a = a.parent()) {
        const int m = modeOf(a);
        if (isLoop(m) || (mode == ModeBreak && m == ModeSwitch))
            return a;
        if (a == root)
            break;
    }
    return {};
}

QString targetOf(pugi::xml_node jump, pugi::xml_node root)
{
    const pugi::xml_node frame = frameOf(jump, root);
    if (!frame)
        return QStringLiteral("END");
    return modeOf(jump) == ModeBreak ? after(frame, root) : figureText(frame);
}

std::string xmlOf(pugi::xml_node node)
{
    std::ostringstream out;
    node.print(out);
    return out.str();
}

std::vector<pugi::xml_node> jumpsBelow(pugi::xml_node root)
{
    std::vector<pugi::xml_node> jumps;
    for (pugi::xml_node n = root.first_child(); n; n = nextInSubtree(n, root)) {
        if (isJump(modeOf(n)))
            jumps.push_back(n);
    }
    return jumps;
}

// Random charts with a caption of their own on every figure, and the chart root of each: the
// whole chart, or for every third one the body of its first loop (whose jumps then leave the
// chart).
struct Charts
{
    std::vector<std::unique_ptr<pugi::xml_document>> docs;
    std::vector<pugi::xml_node> roots;

    explicit Charts(unsigned count)
    {
        for (unsigned seed = 1; seed <= count; ++seed) {
            docs.push_back(std::make_unique<pugi::xml_document>());
            pugi::xml_node root = docs.back()->append_child("Root");
            RandomChart(seed).build(root);
            pugi::xml_node chartRoot = root;
            if (seed % 3 == 0) {
                for (pugi::xml_node n = root.first_child(); n; n = nextInSubtree(n, root)) {
                    if (isLoop(modeOf(n)) && isExpanded(n)) {
                        chartRoot = n.first_child();
                        break;
                    }
                }
            }
            roots.push_back(chartRoot);
        }
    }
};

TEST(JumpTargets, MenuLoopAsksAgainAtItsLoopsTest)
{
    const std::unique_ptr<pugi::xml_document> doc = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(doc->load_file(qPrintable(examplePath("menu-loop.xml"))));
    const QByteArray mermaid = mermaidChart(doc->document_element(), TVornConfig());
    const auto idOf = [&](const char* caption) {
        const QRegularExpression figure(
            QStringLiteral("    (n\\d+)[\\[{]\"%1\"").arg(QLatin1String(caption)));
        return figure.match(QString::fromUtf8(mermaid)).captured(1);
    };
    const QString ask = idOf("Ask again");
    const QString loop = idOf("Until the user quits");
    ASSERT_FALSE(ask.isEmpty());
    ASSERT_FALSE(loop.isEmpty());
    const QRegularExpression fromAsk(QStringLiteral("    %1 --> (\\w+)\n").arg(ask));
    QStringList targets;
    for (auto it = fromAsk.globalMatch(QString::fromUtf8(mermaid)); it.hasNext();)
        targets << it.next().captured(1);
    EXPECT_EQ(targets, QStringList{loop}) << mermaid.toStdString();

    // In PlantUML the same CONTINUE ends at a connector that closes the loop's body.
    const QString puml = QString::fromUtf8(plantUmlChart(doc->document_element(), TVornConfig()));
    const QRegularExpression askThen(QStringLiteral(":Ask again;\n *(\\(\\w\\))\n *detach\n"));
    const QRegularExpressionMatch m = askThen.match(puml);
    ASSERT_TRUE(m.hasMatch()) << puml.toStdString();
    const QRegularExpression closesBody(
        QStringLiteral("\n *%1\n *endwhile \\(NO\\)\n").arg(QRegularExpression::escape(m.captured(1))));
    EXPECT_TRUE(closesBody.match(puml).hasMatch()) << puml.toStdString();
}

bool haveMermaidParser()
{
    return haveTool(QStringLiteral("node")) &&
           QFileInfo::exists(kNodeTools + QStringLiteral("/node_modules/mermaid/package.json")) &&
           QFileInfo::exists(kNodeTools + QStringLiteral("/node_modules/jsdom/package.json"));
}

TEST(JumpTargets, MermaidJumpsLeadOnlyToTheirTargetsInRandomCharts)
{
    if (!haveMermaidParser())
        OSTREL_SKIP_WITHOUT_TOOL("node and the npm package mermaid (scripts/node-tools.sh) are needed");
    const Charts charts(60);
    QTemporaryDir dir;
    QStringList files;
    for (size_t i = 0; i < charts.roots.size(); ++i)
        files << writeFile(dir, QStringLiteral("c%1.mmd").arg(i),
                           mermaidChart(charts.roots[i], TVornConfig()));
    const QString script = kNodeTools + QStringLiteral("/mermaid-edges.mjs");
    QFile::remove(script);
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSTREL_TOOLS "/mermaid-edges.mjs"), script));
    const ToolResult r = runTool(QStringLiteral("node"), QStringList{script} + files, 300000);
    ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    const QList<QByteArray> graphs = r.out.trimmed().split('\n');
    ASSERT_EQ(graphs.size(), files.size());

    int checked = 0;
    for (size_t i = 0; i < charts.roots.size(); ++i) {
        SCOPED_TRACE(files[qsizetype(i)].toStdString());
        const QJsonObject graph = QJsonDocument::fromJson(graphs[qsizetype(i)]).object();
        const QJsonObject vertices = graph.value(QStringLiteral("vertices")).toObject();
        std::map<QString, QString> idByText;
        for (auto it = vertices.begin(); it != vertices.end(); ++it)
            idByText[it.value().toString()] = it.key();
        std::multimap<QString, QString> edges;
        for (const QJsonValue e : graph.value(QStringLiteral("edges")).toArray())
            edges.emplace(e.toArray().at(0).toString(), e.toArray().at(1).toString());

        for (pugi::xml_node jump : jumpsBelow(charts.roots[i])) {
            const auto drawn = idByText.find(figureText(jump));
            if (drawn == idByText.end())
                continue; // inside a collapsed statement
            const QString expected = targetOf(jump, charts.roots[i]);
            QStringList leadsTo;
            for (auto [it, end] = edges.equal_range(drawn->second); it != end; ++it)
                leadsTo << vertices.value(it->second).toString();
            EXPECT_EQ(leadsTo, QStringList{expected}) << figureText(jump).toStdString() << " in\n"
                                                      << xmlOf(charts.roots[i]);
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
}

// The lines of a PlantUML text without their indentation, and the indentation of each.
struct PumlLines
{
    QStringList text;
    std::vector<qsizetype> indent;

    explicit PumlLines(const QByteArray& puml)
    {
        for (const QString& line : QString::fromUtf8(puml).split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            text << t;
            indent.push_back(line.indexOf(t));
        }
    }

    qsizetype find(const QString& line, qsizetype from = 0) const { return text.indexOf(line, from); }

    // The line that closes the construct opened at `open`: the first one after it at the same
    // indentation that starts with `closing`.
    qsizetype closing(qsizetype open, const QString& closing) const
    {
        for (qsizetype k = open + 1; k < text.size(); ++k) {
            if (indent[size_t(k)] == indent[size_t(open)] && text[k].startsWith(closing))
                return k;
        }
        return -1;
    }

    QString at(qsizetype k) const { return k >= 0 && k < text.size() ? text[k] : QString(); }
};

// Where a loop or SWITCH closes: its `endwhile`, `repeat while` or `endswitch` line; for a SWITCH
// of one part, written as a box and that part's statements indented below it, the first line
// after them.
qsizetype closeOf(const PumlLines& lines, pugi::xml_node frame)
{
    const QString caption = figureText(frame);
    switch (modeOf(frame)) {
    case ModeRepeat:
        return lines.find(QStringLiteral("repeat while (%1) is (YES) not (NO)").arg(caption));
    case ModeSwitch:
        if (!frame.first_child().next_sibling()) {
            const qsizetype box = lines.find(QLatin1Char(':') + caption + QLatin1Char(';'));
            qsizetype k = box + 1;
            while (k < lines.text.size() && lines.indent[size_t(k)] > lines.indent[size_t(box)])
                ++k;
            return k - 1;
        }
        return lines.closing(lines.find(QStringLiteral("switch (%1)").arg(caption)),
                             QStringLiteral("endswitch"));
    default:
        return lines.closing(lines.find(QStringLiteral("while (%1) is (YES)").arg(caption)),
                             QStringLiteral("endwhile"));
    }
}

TEST(JumpTargets, PlantUmlJumpsLeadOnlyToTheirTargetsInRandomCharts)
{
    if (!haveTool(QStringLiteral("plantuml")))
        OSTREL_SKIP_WITHOUT_TOOL("plantuml is not installed");
    const Charts charts(12);
    QTemporaryDir dir;
    QStringList files;
    int checked = 0;
    for (size_t i = 0; i < charts.roots.size(); ++i) {
        const QByteArray puml = plantUmlChart(charts.roots[i], TVornConfig());
        files << writeFile(dir, QStringLiteral("c%1.puml").arg(i), puml);
        SCOPED_TRACE(files.last().toStdString());
        const PumlLines lines(puml);
        for (pugi::xml_node jump : jumpsBelow(charts.roots[i])) {
            const qsizetype at = lines.find(QLatin1Char(':') + figureText(jump) + QLatin1Char(';'));
            if (at < 0)
                continue; // inside a collapsed statement
            SCOPED_TRACE(figureText(jump).toStdString());
            ++checked;
            const pugi::xml_node frame = frameOf(jump, charts.roots[i]);
            if (!frame) {
                EXPECT_EQ(lines.at(at + 1), QStringLiteral("stop"));
                continue;
            }
            const int parentMode = modeOf(jump.parent());
            const bool inCase = parentMode == ModeCaseItem || parentMode == ModeCaseDefault;
            if (inCase && modeOf(jump) == ModeBreak && !jump.next_sibling()) {
                // Closing its case, it runs on to the point after the switch.
                EXPECT_TRUE(lines.at(at + 1).startsWith(QStringLiteral("case (")) ||
                            lines.at(at + 1) == QStringLiteral("endswitch") || at == closeOf(lines, frame))
                    << lines.at(at + 1).toStdString();
                continue;
            }
            const QString connector = lines.at(at + 1);
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\(\\w\\)$")).match(connector).hasMatch())
                << connector.toStdString();
            EXPECT_EQ(lines.at(at + 2), inCase ? QStringLiteral("end") : QStringLiteral("detach"));
            const qsizetype close = closeOf(lines, frame);
            ASSERT_GE(close, 0);
            // A BREAK's connector follows its construct; a CONTINUE's closes its loop's body.
            EXPECT_EQ(lines.at(modeOf(jump) == ModeBreak ? close + 1 : close - 1), connector);
        }
    }
    EXPECT_GT(checked, 10);
    // PlantUML takes every one of them.
    const ToolResult r = runTool(
        QStringLiteral("plantuml"),
        QStringList{QStringLiteral("-tsvg"), QStringLiteral("-charset"), QStringLiteral("UTF-8")} + files,
        300000);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("rror")) << r.err.toStdString();
    for (const QString& file : files)
        EXPECT_FALSE(readFile(file.chopped(5) + QStringLiteral(".svg")).contains("Syntax Error"))
            << file.toStdString();
}

} // namespace
} // namespace ostrel::test
