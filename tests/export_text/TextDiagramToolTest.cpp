// The Mermaid and PlantUML exports checked by the tools themselves: PlantUML renders every example
// and charts with hostile captions to SVG without an error, Mermaid's parser accepts the same,
// and Mermaid's renderer shows a hostile caption exactly as it stands.
#include "../common/CliTestSupport.h"
#include "../common/MissingTool.h"
#include "../common/RandomChart.h"
#include "../common/ToolRun.h"
#include "../common/UnicodeText.h"

#include "codegen/CodeGenerator.h"
#include "codegen/Languages.h"
#include "export/textdiagram/TextDiagram.h"
#include "model/NodeKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <random>

namespace ostrel::test {
namespace {

// Build-time folder holding node_modules with mermaid, jsdom and mermaid-cli; the Mermaid parse
// script is also copied here so it can import mermaid from beside itself.
const QString kNodeTools = QStringLiteral(OSTREL_NODE_TOOLS);

// Captions that a careless escape would let either tool run as syntax or markup.
const char* const kHostile[] = {
    "a \"quoted\" word",
    "<br> literally",
    "&amp; and &lt;",
    "#35; and #quot;",
    "end",
    "x; y; end;",
    "back\\slash \\n",
    "[box] (round) {diamond}",
    "|pipe| -->|edge| x",
    "**bold** //it// ~~w~~",
    "$$ math $$ %% comment",
    "<b>html</b> <&icon> [[link]]",
    "`tick` @{ shape }",
    "line one\r\nline two",
    "emoji \xE2\x98\x83 and \xC3\xA9",
    "); stop; (",
    ":box; start",
    // Mermaid's icons and its mending of style lines; PlantUML's Unicode form and its line ends.
    "fa:fa-car",
    "style s:x#y;z",
    "classDef c:x#y;z",
    "<U+0041> and <U+005C>",
    "next\xC2\x85line\xE2\x80\xA8sep\xE2\x80\xA9para",
    // Beyond the Basic Multilingual Plane: an emoji, a CJK extension B character, a Gothic letter.
    "smile \xF0\x9F\x99\x82 \xF0\xA0\x80\x80 \xF0\x90\x8C\xB0",
};

// Every example exported by the command line, and random charts with hostile captions, as files
// of the format in `dir`. PlantUML takes a second or two per chart, so it gets fewer.
QStringList chartFiles(const QTemporaryDir& dir, const char* format, const QString& extension,
                       unsigned randomCharts)
{
    QStringList files;
    const QStringList examples =
        QDir(QStringLiteral(OSTREL_EXAMPLES)).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    // Checks that there are at least six examples, so that an empty or misplaced examples folder
    // cannot pass unnoticed.
    EXPECT_GE(examples.size(), 6);
    for (const QString& name : examples) {
        // The output name keeps the example's base name plus the format's extension, and the
        // export command picks the format from that extension alone.
        const QString out = dir.filePath(QFileInfo(name).baseName() + extension);
        const CliResult r =
            runOstrel({QStringLiteral("export"), QDir(QStringLiteral(OSTREL_EXAMPLES)).filePath(name),
                       QStringLiteral("-o"), out});
        EXPECT_EQ(r.status, 0) << name.toStdString() << ": " << r.err.toStdString();
        files << out;
    }
    // Seeds run from 1 to randomCharts, so each call makes the same random charts.
    for (unsigned seed = 1; seed <= randomCharts; ++seed) {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("Root");
        RandomChart(seed, kHostile).build(root);
        // Only "mermaid" selects the Mermaid writer; any other format string gets PlantUML.
        const QByteArray text = QByteArray(format) == "mermaid" ? mermaidChart(root, TVornConfig())
                                                                : plantUmlChart(root, TVornConfig());
        files << writeFile(dir, QStringLiteral("random%1").arg(seed) + extension, text);
    }
    return files;
}

// The hostile captions in one chart, one box each.
QByteArray hostileChart(QByteArray (*chart)(pugi::xml_node, const TVornConfig&))
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    // The root is given the same Mode and Expanded attributes as the other hand-built charts in
    // these tests, and every hostile caption becomes one Code box under it.
    root.append_attribute("Mode") = ModeFile;
    root.append_attribute("Expanded") = "True";
    for (const char* caption : kHostile) {
        pugi::xml_node c = root.append_child("C");
        c.append_attribute("Mode") = ModeCode;
        c.append_attribute("Caption") = caption;
    }
    return chart(root, TVornConfig());
}

// The SVG with its numbered character references written as the characters they stand for
// (PlantUML writes every character beyond ASCII that way), XML's named escapes kept.
QByteArray withCharacterReferencesRead(const QByteArray& svg)
{
    // Scans the SVG for numeric references, copying the text between matches and keeping the tail
    // after the last match. For example "&#233;" and "&#xE9;" both become é, and "&#x1F642;"
    // becomes the emoji through fromUcs4. References to '<', '&' or '>' stay as written, so the
    // result still reads as markup.
    QString text = QString::fromUtf8(svg);
    static const QRegularExpression reference(QStringLiteral("&#(x[0-9a-fA-F]+|[0-9]+);"));
    QString out;
    qsizetype from = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).sliced(from, m.capturedStart() - from);
        const QString digits = m.captured(1);
        // A leading 'x' means the digits after it are hexadecimal; otherwise they are decimal.
        const char32_t code =
            digits.startsWith(QLatin1Char('x')) ? digits.mid(1).toUInt(nullptr, 16) : digits.toUInt();
        if (code == '<' || code == '&' || code == '>')
            out += m.captured(0); // stays markup-safe, as the named escapes do
        else
            out += QString::fromUcs4(&code, 1);
        from = m.capturedEnd();
    }
    out += QStringView(text).sliced(from);
    return out.toUtf8();
}

// Each hostile caption as an SVG text shows it: line by line, with XML's escapes.
void expectCaptionsShown(const QByteArray& rawSvg)
{
    // Numeric references are decoded first so that captions beyond ASCII can be found as plain
    // UTF-8.
    const QByteArray svg = withCharacterReferencesRead(rawSvg);
    for (const char* caption : kHostile) {
        // Each line of a caption is looked for separately. Only CR LF splits a caption; NEL, LINE
        // SEPARATOR and PARAGRAPH SEPARATOR stay inside their line and must be shown there.
        for (const QString& line : QString::fromUtf8(caption).split(QStringLiteral("\r\n"))) {
            const QByteArray shown =
                line.toHtmlEscaped().replace(QStringLiteral("&quot;"), QStringLiteral("\"")).toUtf8();
            // A quote may appear in the SVG raw or as &quot;, so either escaped form of the line
            // is accepted.
            EXPECT_TRUE(svg.contains(shown) || svg.contains(line.toHtmlEscaped().toUtf8()))
                << shown.toStdString();
        }
    }
}

// Renders eight random charts, every example and the hostile chart to SVG, then checks the hostile
// captions character by character.
TEST(TextDiagramTools, PlantUmlRendersEveryExampleAndHostileCaptions)
{
    if (!haveTool(QStringLiteral("plantuml")))
        OSTREL_SKIP_WITHOUT_TOOL("plantuml is not installed");
    QTemporaryDir dir;
    QStringList files = chartFiles(dir, "plantuml", QStringLiteral(".puml"), 8);
    files << writeFile(dir, QStringLiteral("hostile.puml"), hostileChart(plantUmlChart));
    // One run for all files: the Java start-up is most of the time.
    const ToolResult r = runTool(
        QStringLiteral("plantuml"),
        QStringList{QStringLiteral("-tsvg"), QStringLiteral("-charset"), QStringLiteral("UTF-8")} + files,
        300000);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // "rror" catches both "Error" and "error" in PlantUML's messages.
    EXPECT_FALSE(r.err.contains("rror")) << r.err.toStdString();
    for (const QString& file : files) {
        // chopped(5) drops ".puml", so u.puml is checked as u.svg beside it, which is where -tsvg
        // writes the picture.
        const QByteArray svg = readFile(file.chopped(5) + QStringLiteral(".svg"));
        ASSERT_FALSE(svg.isEmpty()) << file.toStdString();
        // PlantUML draws its failures into the picture instead of failing.
        EXPECT_FALSE(svg.contains("Syntax Error") || svg.contains("An error has occured"))
            << file.toStdString();
    }
    expectCaptionsShown(readFile(dir.filePath(QStringLiteral("hostile.svg"))));
}

// True only when node is on the path and both the mermaid and jsdom packages are installed under
// kNodeTools.
bool haveMermaidTools()
{
    return haveTool(QStringLiteral("node")) &&
           QFileInfo::exists(kNodeTools + QStringLiteral("/node_modules/mermaid/package.json")) &&
           QFileInfo::exists(kNodeTools + QStringLiteral("/node_modules/jsdom/package.json"));
}

// Mermaid parses quickly, so it gets 25 random charts against PlantUML's 8.
TEST(TextDiagramTools, MermaidParserAcceptsEveryExampleAndHostileCaptions)
{
    if (!haveMermaidTools())
        OSTREL_SKIP_WITHOUT_TOOL("node and the npm package mermaid (scripts/node-tools.sh) are needed");
    QTemporaryDir dir;
    QStringList files = chartFiles(dir, "mermaid", QStringLiteral(".mmd"), 25);
    files << writeFile(dir, QStringLiteral("hostile.mmd"), hostileChart(mermaidChart));
    // The script imports mermaid from beside itself.
    const QString script = kNodeTools + QStringLiteral("/mermaid-parse.mjs");
    // QFile::copy does not overwrite an existing file, so a script left over from an earlier run
    // is removed first.
    QFile::remove(script);
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSTREL_TOOLS "/mermaid-parse.mjs"), script));
    const ToolResult r = runTool(QStringLiteral("node"), QStringList{script} + files, 300000);
    EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    // The script prints ": ok flowchart" for each file it parses as a flowchart, so the count must
    // equal the number of files.
    EXPECT_EQ(r.out.count(": ok flowchart"), files.size()) << r.out.toStdString();
}

// Renders the hostile chart with mermaid-cli through Chromium. The config names that Chromium
// binary and turns its sandbox off.
TEST(TextDiagramTools, MermaidRendererShowsHostileCaptionsAsTheyStand)
{
    const QString mmdc = kNodeTools + QStringLiteral("/node_modules/.bin/mmdc");
    const QString chromium = QStringLiteral("/usr/bin/chromium");
    if (!haveTool(QStringLiteral("node")) || !QFileInfo::exists(mmdc) || !QFileInfo::exists(chromium))
        OSTREL_SKIP_WITHOUT_TOOL("mermaid-cli (scripts/node-tools.sh) and Debian's chromium are needed");
    QTemporaryDir dir;
    const QString input = writeFile(dir, QStringLiteral("hostile.mmd"), hostileChart(mermaidChart));
    // Chromium refuses to run as root inside its sandbox.
    const QString config =
        writeFile(dir, QStringLiteral("puppeteer.json"),
                  "{\"executablePath\": \"/usr/bin/chromium\", \"args\": [\"--no-sandbox\"]}");
    const QString svg = dir.filePath(QStringLiteral("hostile.svg"));
    const ToolResult r = runTool(
        mmdc, {QStringLiteral("-p"), config, QStringLiteral("-i"), input, QStringLiteral("-o"), svg}, 300000);
    ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    expectCaptionsShown(readFile(svg));
}

// Random Unicode captions in one chart of boxes; the lines each shows.
QByteArray unicodeChart(QByteArray (*chart)(pugi::xml_node, const TVornConfig&), unsigned seed,
                        QStringList& shownLines)
{
    // Seeded so that each seed gives the same 40 captions on every run.
    std::mt19937 random(seed);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    root.append_attribute("Mode") = ModeFile;
    root.append_attribute("Expanded") = "True";
    for (int i = 0; i < 40; ++i) {
        pugi::xml_node c = root.append_child("C");
        c.append_attribute("Mode") = ModeCode;
        c.append_attribute("ShowDetailCode") = 2;
        const QString caption = randomUnicodeText(random);
        c.append_attribute("Caption") = caption.toUtf8().constData();
        // The expected lines come from figureLines, using the same box attributes and settings the
        // chart is drawn with. Comparing against them checks what the figure shows, not the raw
        // caption.
        shownLines << figureLines(c, TVornConfig());
    }
    return chart(root, TVornConfig());
}

// Same match as expectCaptionsShown, but the lines are already split as the figure shows them.
void expectLinesShown(const QByteArray& rawSvg, const QStringList& lines)
{
    const QByteArray svg = withCharacterReferencesRead(rawSvg);
    for (const QString& line : lines) {
        const QByteArray shown =
            line.toHtmlEscaped().replace(QStringLiteral("&quot;"), QStringLiteral("\"")).toUtf8();
        EXPECT_TRUE(svg.contains(shown) || svg.contains(line.toHtmlEscaped().toUtf8()))
            << shown.toStdString();
    }
}

// Seeds 0 to 3 each make one file, and lines[seed] holds that file's expected lines. All four are
// rendered in one PlantUML run.
TEST(TextDiagramTools, PlantUmlShowsRandomUnicodeCaptionsWithNothingReplaced)
{
    if (!haveTool(QStringLiteral("plantuml")))
        OSTREL_SKIP_WITHOUT_TOOL("plantuml is not installed");
    QTemporaryDir dir;
    std::vector<QStringList> lines(4);
    QStringList files;
    for (unsigned seed = 0; seed < lines.size(); ++seed)
        files << writeFile(dir, QStringLiteral("u%1.puml").arg(seed),
                           unicodeChart(plantUmlChart, seed, lines[seed]));
    const ToolResult r = runTool(
        QStringLiteral("plantuml"),
        QStringList{QStringLiteral("-tsvg"), QStringLiteral("-charset"), QStringLiteral("UTF-8")} + files,
        300000);
    // ASSERT because without a successful run there are no SVG files to check.
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    for (unsigned seed = 0; seed < lines.size(); ++seed) {
        SCOPED_TRACE(seed);
        const QByteArray svg = readFile(dir.filePath(QStringLiteral("u%1.svg").arg(seed)));
        EXPECT_FALSE(svg.contains("Syntax Error"));
        expectLinesShown(svg, lines[seed]);
    }
}

// Mermaid renders one chart, from seed 7, through Chromium.
TEST(TextDiagramTools, MermaidShowsRandomUnicodeCaptionsWithNothingReplaced)
{
    const QString mmdc = kNodeTools + QStringLiteral("/node_modules/.bin/mmdc");
    if (!haveTool(QStringLiteral("node")) || !QFileInfo::exists(mmdc) ||
        !QFileInfo::exists(QStringLiteral("/usr/bin/chromium")))
        OSTREL_SKIP_WITHOUT_TOOL("mermaid-cli (scripts/node-tools.sh) and Debian's chromium are needed");
    QTemporaryDir dir;
    QStringList lines;
    const QString input = writeFile(dir, QStringLiteral("u.mmd"), unicodeChart(mermaidChart, 7, lines));
    const QString config =
        writeFile(dir, QStringLiteral("puppeteer.json"),
                  "{\"executablePath\": \"/usr/bin/chromium\", \"args\": [\"--no-sandbox\"]}");
    const QString svg = dir.filePath(QStringLiteral("u.svg"));
    const ToolResult r = runTool(
        mmdc, {QStringLiteral("-p"), config, QStringLiteral("-i"), input, QStringLiteral("-o"), svg}, 300000);
    ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    expectLinesShown(readFile(svg), lines);
}

TEST(TextDiagramTools, GeneratedCodeHoldsRandomUnicodeSourcesAsWritten)
{
    // A fixed seed of 11 gives the same 40 sources each run. Each is one line, x = "text";, in a
    // FUNCTION, used as both Source and Caption.
    std::mt19937 random(11);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    root.append_attribute("Mode") = ModeFile;
    pugi::xml_node function = root.append_child("FUNCTION");
    function.append_attribute("Mode") = ModeFunction;
    function.append_attribute("Caption") = "f";
    function.append_attribute("Source") = "void f()";
    QStringList sources;
    for (int i = 0; i < 40; ++i) {
        pugi::xml_node c = function.append_child("CODE");
        c.append_attribute("Mode") = ModeCode;
        // Line breaks are the generator's to write; the rest of the text must come out as it is.
        QString text = randomUnicodeText(random);
        // Unicode line separators are replaced with '.', so each source stays one line and can be
        // found whole in every language's output.
        for (const QChar separator : {QChar(0x85), QChar(0x2028), QChar(0x2029)})
            text.replace(separator, QLatin1Char('.'));
        sources << QStringLiteral("x = \"%1\";").arg(text);
        c.append_attribute("Source") = sources.last().toUtf8().constData();
        c.append_attribute("Caption") = text.toUtf8().constData();
    }
    // Every language unit must carry each source line through code generation unchanged.
    for (int i = 0; i < LanguageCount; ++i) {
        SCOPED_TRACE(languageItems()[i].text);
        std::string code;
        ASSERT_TRUE(GenerateCode(root, languageItems()[i].unit, TCodeGenOptions(), code).ok());
        const QString generated = QString::fromStdString(code);
        for (const QString& source : sources)
            EXPECT_TRUE(generated.contains(source)) << source.toStdString();
    }
}

} // namespace
} // namespace ostrel::test
