// The Mermaid and PlantUML texts of a chart: every construct's figures and edges, captions
// escaped so that the tools show them as they stand, and the export as the command line runs it.
#include "../common/CliTestSupport.h"

#include "export/ExportFormat.h"
#include "export/textdiagram/TextDiagram.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace ostrel::test {
namespace {

// One chart with every construct the text diagrams draw; its first caption is hostile to both
// tools (quotes, markup, entities, a line break, brackets, a backslash).
const char* kChart = R"(<Root Mode="0" Caption="Demo" Expanded="True">
  <C Mode="210" Caption="Say &quot;hi&quot; &lt;br&gt; &amp;amp; #35;&#13;&#10;end; \ [x] {y} |p| `q` **s** $t 100%"/>
  <IF Mode="301" Caption="x &gt; 0?" Expanded="True">
    <Y Mode="303" Caption="YES" Expanded="True"><C Mode="210" Caption="Print"/></Y>
    <N Mode="304" Caption="NO" Expanded="True"/>
  </IF>
  <W Mode="601" Caption="More?" Expanded="True"><B Mode="217" Expanded="True"><C Mode="210" Caption="Step"/></B></W>
  <R Mode="701" Caption="Again?" Expanded="True"><B Mode="217" Expanded="True"><C Mode="210" Caption="Once"/></B></R>
  <S Mode="801" Caption="Which?" Expanded="True">
    <I Mode="804" Caption="One" Expanded="True"><C Mode="210" Caption="A"/></I>
    <D Mode="805" Caption="default" Expanded="True"/>
  </S>
  <T Mode="901" Caption="Guard" Expanded="True">
    <B Mode="217" Expanded="True"><C Mode="210" Caption="Risky"/></B>
    <E Mode="903" Caption="Oops" Expanded="True"><C Mode="210" Caption="Recover"/></E>
    <F Mode="906" Caption="Tidy" Expanded="True"><C Mode="210" Caption="Close"/></F>
  </T>
</Root>)";

QByteArray lines(std::initializer_list<const char*> list)
{
    QByteArray out;
    for (const char* l : list)
        out += QByteArray(l) + '\n';
    return out;
}

// The first caption shows how Mermaid escaping works. Each character Mermaid could read as syntax
// becomes #code; (for example '"' as #34; and ';' as #59;), and CR LF becomes <br>. The caption's
// own "#35;" therefore comes out as #35;35#59;. The IF's empty NO branch goes straight to the next
// node n4, WHILE's body returns to its condition, REPEAT runs its body n6 before its condition n7,
// and the empty default case joins n10 directly.
TEST(TextDiagram, MermaidDrawsEveryConstructWithItsEdges)
{
    pugi::xml_document doc;
    // ASSERT rather than EXPECT, so that a chart that fails to parse stops the test before
    // document_element is read from an empty document.
    ASSERT_TRUE(doc.load_string(kChart));
    EXPECT_EQ(mermaidChart(doc.document_element(), TVornConfig()),
              lines({"flowchart TD",
                     "    startNode([\"START\"])",
                     "    n1[\"Say #34;hi#34; #60;br#62; #38;amp#59; #35;35#59;<br>end#59; #92; #91;x#93; "
                     "#123;y#125; "
                     "#124;p#124; #96;q#96; #42;#42;s#42;#42; #36;t 100#37;\"]",
                     "    n2{\"x #62; 0?\"}",
                     "    n3[\"Print\"]",
                     "    n4{\"More?\"}",
                     "    n5[\"Step\"]",
                     "    n6[\"Once\"]",
                     "    n7{\"Again?\"}",
                     "    n8{\"Which?\"}",
                     "    n9[\"A\"]",
                     "    n10[\"Guard\"]",
                     "    n11[\"Risky\"]",
                     "    n12[\"Recover\"]",
                     "    n13[\"Tidy\"]",
                     "    n14[\"Close\"]",
                     "    endNode([\"END\"])",
                     "    startNode --> n1",
                     "    n1 --> n2",
                     "    n2 -->|\"YES\"| n3",
                     "    n3 --> n4",
                     "    n2 -->|\"NO\"| n4",
                     "    n4 -->|\"YES\"| n5",
                     "    n5 --> n4",
                     "    n4 -->|\"NO\"| n6",
                     "    n6 --> n7",
                     "    n7 -->|\"YES\"| n6",
                     "    n7 -->|\"NO\"| n8",
                     "    n8 -->|\"One\"| n9",
                     "    n9 --> n10",
                     "    n8 -->|\"default\"| n10",
                     "    n10 --> n11",
                     "    n10 -->|\"Oops\"| n12",
                     "    n11 --> n13",
                     "    n12 --> n13",
                     "    n13 --> n14",
                     "    n14 --> endNode"}));
}

// PlantUML gets a different escape: most characters become &#code;, while '<', '>', '\' and '$'
// become <U+XXXX> and the caption's line break becomes \n. The empty NO branch leaves a bare "else
// (NO)" before endif. TRY becomes a split whose second lane shows the catch caption "Oops" as its
// own activity, and the finally part follows after "end split".
TEST(TextDiagram, PlantUmlWritesEveryConstructAsAnActivity)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(kChart));
    EXPECT_EQ(plantUmlChart(doc.document_element(), TVornConfig()),
              lines({"@startuml",
                     "start",
                     ":Say &#34;hi&#34; <U+003C>br<U+003E> &#38;amp&#59; &#35;35&#59;\\nend&#59; <U+005C> "
                     "&#91;x&#93; "
                     "&#123;y&#125; &#124;p&#124; &#96;q&#96; &#42;&#42;s&#42;&#42; <U+0024>t 100&#37;;",
                     "if (x <U+003E> 0&#63;) then (YES)",
                     "  :Print;",
                     "else (NO)",
                     "endif",
                     "while (More&#63;) is (YES)",
                     "  :Step;",
                     "endwhile (NO)",
                     "repeat",
                     "  :Once;",
                     "repeat while (Again&#63;) is (YES) not (NO)",
                     "switch (Which&#63;)",
                     "case (One)",
                     "  :A;",
                     "case (default)",
                     "endswitch",
                     ":Guard;",
                     "split",
                     "  :Risky;",
                     "split again",
                     "  :Oops;",
                     "  :Recover;",
                     "end split",
                     ":Tidy;",
                     ":Close;",
                     "stop",
                     "@enduml"}));
}

// The WHILE has no Expanded attribute and is drawn as its kind name alone. ShowDetailCode="2"
// shows "Code" instead of the caption. The expected text has the Leave box followed by a stop of
// its own and then the chart's closing stop.
TEST(TextDiagram, CollapsedStatementsAndCodeWithoutDetailShowTheirKind)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<Root Mode="0" Expanded="True">
      <W Mode="601" Caption="Hidden loop"><B Mode="217" Expanded="True"><C Mode="210" Caption="x"/></B></W>
      <C Mode="210" Caption="Brief" ShowDetailCode="2"/>
      <X Mode="1003" Caption="Leave"/></Root>)"));
    EXPECT_EQ(plantUmlChart(doc.document_element(), TVornConfig()),
              lines({"@startuml", "start", ":WHILE;", ":Code;", ":Leave;", "stop", "stop", "@enduml"}));
}

// Each format is written twice from the same example: once to a path with the format's extension,
// and once to chart.txt with --format. Equal bytes mean extension lookup and --format pick the
// same writer.
TEST(TextDiagram, CommandLineWritesTheSameBytesByFormatOrExtensionAndTakesTheRoot)
{
    QTemporaryDir dir;
    for (const char* format : {"mermaid", "plantuml"}) {
        // Labels every failure inside this loop with the format being exported.
        SCOPED_TRACE(format);
        const ExportFormat* f = findExportFormat(QLatin1String(format));
        ASSERT_NE(f, nullptr);
        const QString byExtension = dir.filePath(QStringLiteral("chart") + f->extension);
        const QString byFormat = dir.filePath(QStringLiteral("chart.txt"));
        ASSERT_EQ(runOstrel({QStringLiteral("export"), examplePath("menu-loop.xml"), QStringLiteral("-o"),
                             byExtension})
                      .status,
                  0);
        ASSERT_EQ(runOstrel({QStringLiteral("export"), examplePath("menu-loop.xml"), QStringLiteral("-o"),
                             byFormat, QStringLiteral("--format"), QLatin1String(format)})
                      .status,
                  0);
        const QByteArray whole = readFile(byExtension);
        EXPECT_EQ(readFile(byFormat), whole);
        // A caption of the whole example, used below to show that --root 1 leaves it out.
        EXPECT_TRUE(whole.contains("Until the user quits")) << whole.toStdString();

        // --root 1 is the main program's Code alone: START, its box, END.
        const QString root = dir.filePath(QStringLiteral("root") + f->extension);
        ASSERT_EQ(runOstrel({QStringLiteral("export"), examplePath("menu-loop.xml"), QStringLiteral("-o"),
                             root, QStringLiteral("--root"), QStringLiteral("1")})
                      .status,
                  0);
        const QByteArray part = readFile(root);
        EXPECT_TRUE(part.contains("Main program")) << part.toStdString();
        EXPECT_FALSE(part.contains("Until the user quits")) << part.toStdString();
    }
}

} // namespace
} // namespace ostrel::test
