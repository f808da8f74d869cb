// The project document: the two fresh documents, loading (and refusing what is not usable while
// the open document stays as it was), and saving.
#include "model/ProjectDocument.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/ProjectXmlWriter.h"
#include "model/RepairNode.h"
#include "model/SubtreeXml.h"
#include "model/XmlAttributes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>

namespace ostrel {
namespace {

// Exercises ProjectDocument from both ends: the two fresh documents, loadFromText and load on good
// and bad input, and toText and save on the way out. Loading tests feed bytes under a name and
// check the Result message, which must begin with that name, and the document's text, which must
// not change when a load is refused. Saving tests read the output back with QXmlStreamReader as a
// strict parser, or reload it through ProjectDocument, so what is written must be readable
// elsewhere and come back unchanged. attributesOf and nested are shared helpers, and Refusal rows
// describe the bad inputs.
std::vector<std::pair<std::string, std::string>> attributesOf(pugi::xml_node n)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (pugi::xml_attribute a : n.attributes())
        out.emplace_back(a.name(), a.value());
    return out;
}

// Elements nested `depth` levels below Root, the innermost one a leaf.
QByteArray nested(int depth)
{
    // The loops run depth - 1 times, so depth counts the levels down to C: nested(3) gives Root,
    // S, S, C, with C three levels below Root.
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root Mode=\"0\" Caption=\"deep\" Source=\"R\">";
    for (int i = 1; i < depth; ++i)
        xml += "<S>";
    xml += "<C/>";
    for (int i = 1; i < depth; ++i)
        xml += "</S>";
    return xml + "</Root>";
}

// The startup document has exactly these four attributes, in this order, and no children.
TEST(FreshDocuments, StartupDocumentHoldsRootWithItsFourAttributes)
{
    ProjectDocument doc;
    EXPECT_EQ(QString::fromUtf8(doc.root().name()), QStringLiteral("Root"));
    const decltype(attributesOf({})) expected = {
        {"Mode", "0"}, {"Caption", "New file"}, {"Source", "Newfile.c"}, {"Comment", ""}};
    EXPECT_EQ(attributesOf(doc.root()), expected);
    EXPECT_FALSE(doc.root().first_child());
    EXPECT_TRUE(doc.toText().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

// Starts from a loaded, named and modified document, so the test shows that createNewDocument
// resets all three and adds the chart attributes in front of Caption.
TEST(FreshDocuments, NewDocumentAddsTheChartAttributesAndClearsNameAndFlag)
{
    ProjectDocument doc;
    ASSERT_TRUE(doc.loadFromText("<Root Mode='0'><A Mode='210'/></Root>", QStringLiteral("t")).ok());
    doc.setFileName(QStringLiteral("/tmp/x.xml"));
    doc.setModified(true);
    doc.createNewDocument();
    const decltype(attributesOf({})) expected = {
        {"Mode", "0"},           {"BaseWidth", "50"},     {"BaseHeight", "24"},
        {"SpaceVert", "15"},     {"SpaceHorz", "20"},     {"ChartMode", "0"},
        {"Caption", "New file"}, {"Source", "Newfile.c"}, {"Comment", ""}};
    EXPECT_EQ(attributesOf(doc.root()), expected);
    EXPECT_FALSE(doc.root().first_child());
    EXPECT_FALSE(doc.isModified());
    EXPECT_TRUE(doc.fileName().isEmpty());
    EXPECT_TRUE(doc.toText().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

// Text, CDATA and a comment inside elements, plus a comment and an instruction around them, test
// what loading keeps.
TEST(Loading, KeepsElementsAndAttributesInOrderAndDropsEverythingElse)
{
    ProjectDocument doc;
    const QByteArray text =
        "<?xml version='1.0' encoding='UTF-8'?>\n<!-- made by hand -->\n"
        "<Root Mode='0' Caption='c' Language='Delphi'>\n  <A Mode='210' Source='x'>text<!--c--></A>\n"
        "  <?pi data?><B Mode='216'><![CDATA[cdata]]></B>\n</Root>\n";
    ASSERT_TRUE(doc.loadFromText(text, QStringLiteral("t")).ok());
    pugi::xml_node root = doc.root();
    EXPECT_EQ(attributesOf(root),
              (decltype(attributesOf({})){{"Mode", "0"}, {"Caption", "c"}, {"Language", "Delphi"}}));
    std::vector<std::string> below;
    for (pugi::xml_node n : root.children())
        below.push_back(std::string(n.name()) + "/" + std::to_string(int(n.type())) + "/" +
                        std::to_string(std::distance(n.children().begin(), n.children().end())));
    EXPECT_EQ(below, (std::vector<std::string>{"A/2/0", "B/2/0"})); // elements only, no text inside
    // Saved back, the document is the declaration, the comment beside Root and Root.
    const QByteArray saved = doc.toText();
    EXPECT_FALSE(saved.contains("cdata"));
    // The declaration is rewritten with double quotes and UTF-8, while the hand-written comment
    // stays in place before Root.
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by hand -->\n<Root"));
}

// One bad input: a label for the trace, the bytes to load and a piece of text the error must
// contain.
struct Refusal
{
    const char* what;
    QByteArray text;
    const char* inMessage;
};

// Each row starts from a loaded, renamed and modified document, so a refusal can be seen to leave
// text, name and flag as they were.
TEST(Loading, UnusableFilesAreRefusedWithAReasonAndTheOpenDocumentStaysUnchanged)
{
    // The too-deep row is one level beyond MaxNestingDepth, which the nesting test below shows
    // still loads.
    const Refusal refusals[] = {
        {"not well-formed", "<Root Mode='0'>\n  <A Mode='210'>\n</B></Root>", "line 3, column"},
        {"unclosed", "<Root Mode='0'>\n<A Mode='210'/>", "line 2, column"},
        {"empty file", "", "No document element"},
        {"declaration only", "<?xml version='1.0'?>\n", "No document element"},
        {"Root without Mode", "<Root Caption='x'><A Mode='210'/></Root>", "no Mode"},
        {"Root Mode not an integer", "<Root Mode='zero'/>", "\"zero\""},
        {"inner Mode not an integer", "<Root Mode='0'>\n<A Mode='210'/>\n<B Mode='3.5'/></Root>",
         "<B> at line 3, column 1 has Mode \"3.5\""},
        {"two document elements", "<Root Mode='0'/>\n<Root Mode='0'/>",
         "line 2, column 1: a second document element"},
        {"repeated attribute", "<Root Mode='0'>\n <A Mode='210' Mode='x'/></Root>", "Mode more than once"},
        {"too deep", nested(MaxNestingDepth + 1), "levels deep"},
        // Names the parser takes but strict XML parsers refuse, so that a saved file would be
        // refused too.
        {"tag of bytes that are no UTF-8", "<Root Mode='0'>\n<A\xff\xfe Mode='210'/></Root>",
         "the byte at line 2, column 3 is not UTF-8"},
        {"attribute name of bytes that are no UTF-8",
         "<Root Mode='0'><A Mode='210' C\xff\xff\xef='x'/></Root>", "column 31 is not UTF-8"},
        {"attribute name with a character no name may hold", "<Root Mode='0' a\xcd\xbe='1'/>",
         "is not an XML name"},
        {"two prefixes", "<Root Mode='0'><a:b:c Mode='210'/></Root>", "\"a:b:c\" is not an XML name"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        ProjectDocument doc;
        ASSERT_TRUE(
            doc.loadFromText("<Root Mode='0' Caption='kept'><A Mode='210'/></Root>", QStringLiteral("old"))
                .ok());
        doc.setFileName(QStringLiteral("old.xml"));
        doc.setModified(true);
        const QByteArray before = doc.toText();

        const Result result = doc.loadFromText(r.text, QStringLiteral("broken.xml"));
        EXPECT_FALSE(result.ok());
        // The name passed to loadFromText, not the old file name, opens the message.
        EXPECT_TRUE(result.error().startsWith(QStringLiteral("broken.xml: ")))
            << result.error().toStdString();
        EXPECT_TRUE(result.error().contains(QLatin1String(r.inMessage))) << result.error().toStdString();
        EXPECT_EQ(doc.toText(), before);
        EXPECT_EQ(doc.fileName(), QStringLiteral("old.xml"));
        EXPECT_TRUE(doc.isModified());
    }
}

// The prolog declares windows-1252, so the comment's bytes must be re-encoded as UTF-8 on save
// while the declaration is replaced.
TEST(Loading, CommentsAndProcessingInstructionsBesideTheProjectSurviveASave)
{
    ProjectDocument doc;
    const QByteArray text = "<?xml version='1.0' encoding='windows-1252'?>\n<!-- Gr\xf6\xdf"
                            "e -->\n"
                            "<?xml-stylesheet href='chart.xsl' type='text/xsl'?>\n"
                            "<Root Mode='0'><A Mode='210'/></Root>\n<!-- the end -->\n<?tool done?>\n";
    ASSERT_TRUE(doc.loadFromText(text, QStringLiteral("t")).ok());
    const QByteArray saved = doc.toText();
    // Elements are re-indented and get double-quoted attributes, while both the comment and the
    // instruction after Root are kept in order.
    EXPECT_EQ(saved, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Gr\xc3\xb6\xc3\x9f"
                                "e -->\n"
                                "<?xml-stylesheet href='chart.xsl' type='text/xsl'?>\n"
                                "<Root Mode=\"0\">\n  <A Mode=\"210\" />\n</Root>\n<!-- the end -->\n"
                                "<?tool done?>\n"));
    // And read back once more, they are the same.
    ProjectDocument again;
    ASSERT_TRUE(again.loadFromText(saved, QStringLiteral("saved")).ok());
    // A second load and save reproduces the text byte for byte, so the saved form is a fixed
    // point.
    EXPECT_EQ(again.toText(), saved);
}

TEST(Loading, CommentsAndInstructionsInsideTheProjectStayWhereTheyStood)
{
    struct Case
    {
        const char* what;
        QByteArray inside; // what stands inside Root in the file
        QByteArray saved;  // what the save writes inside Root
    };
    // In each row, inside is wrapped in Root before loading, and saved is compared with the lines
    // between Root's tags.
    const Case cases[] = {
        {"before a statement", "<!-- main loop --><A Mode='210'/>",
         "  <!-- main loop -->\n  <A Mode=\"210\" />\n"},
        {"several, and text between them dropped", "<!--a-->text<?tool x?>\n<!--b--><A Mode='210'/>",
         "  <!--a-->\n  <?tool x?>\n  <!--b-->\n  <A Mode=\"210\" />\n"},
        {"after the last statement", "<A Mode='210'/><!-- end -->", "  <A Mode=\"210\" />\n  <!-- end -->\n"},
        {"inside a statement without children", "<A Mode='210'><!-- x --></A>",
         "  <A Mode=\"210\">\n    <!-- x -->\n  </A>\n"},
        {"a comment that spans lines and holds markup", "<!-- a\n <b> & c --><A Mode='210'/>",
         "  <!-- a\n <b> & c -->\n  <A Mode=\"210\" />\n"},
        {"an instruction that holds what looks like a comment", "<?tool <!-- x -->?><A Mode='210'/>",
         "  <?tool <!-- x -->?>\n  <A Mode=\"210\" />\n"},
        {"a mended comment and a dropped instruction", "<!-- a -- b --><?tool \x01?><?a:b y?><A Mode='210'/>",
         "  <!-- a - b -->\n  <?tool?>\n  <A Mode=\"210\" />\n"},
        {"an instruction whose value would start with a blank once mended", "<?tool \x01 v?><A Mode='210'/>",
         "  <?tool v?>\n  <A Mode=\"210\" />\n"},
        {"the folded attributes a file carries itself are not taken",
         "<A Mode='210' xml-misc-before='&lt;!--forged--&gt;' xml-misc-end='&lt;?p?&gt;'/>",
         "  <A Mode=\"210\" />\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectDocument doc;
        const Result loaded = doc.loadFromText("<Root Mode='0'>" + c.inside + "</Root>", QStringLiteral("t"));
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        // nextInSubtree must meet only elements, so code that walks statements never sees the kept
        // comments and instructions as nodes.
        for (pugi::xml_node n = doc.root(); n; n = nextInSubtree(n, doc.root()))
            EXPECT_EQ(n.type(), pugi::node_element) << "the walks over the statements meet elements only";
        const QByteArray saved = doc.toText();
        EXPECT_EQ(saved.toStdString(),
                  ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root Mode=\"0\">\n" + c.saved + "</Root>\n")
                      .toStdString());
        // The saved text must also pass a strict parser, not only this document's own loader.
        QXmlStreamReader strict(saved);
        while (!strict.atEnd())
            strict.readNext();
        EXPECT_FALSE(strict.hasError()) << strict.errorString().toStdString();
        ProjectDocument again;
        ASSERT_TRUE(again.loadFromText(saved, QStringLiteral("saved")).ok());
        EXPECT_EQ(again.toText(), saved);
    }
}

// Shows that a comment travels with the element it stands before when that element is copied as
// text.
TEST(Loading, AStatementTakesItsCommentsAlongWhenItIsCopied)
{
    ProjectDocument doc;
    ASSERT_TRUE(
        doc.loadFromText("<Root Mode='0'><!-- first --><A Mode='210'/><B Mode='210'><!-- in B --></B></Root>",
                         QStringLiteral("t"))
            .ok());
    pugi::xml_node root = doc.root();
    // Through the clipboard's text, B (with its inner comment) and A (with the one before it)
    // are pasted at the end, in that order.
    ASSERT_TRUE(insertSubtreeXml(root, 9, subtreeXml(root.child("B"))));
    ASSERT_TRUE(insertSubtreeXml(root, 9, subtreeXml(root.child("A"))));
    root.remove_child(root.first_child());
    EXPECT_EQ(doc.toText().toStdString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root Mode=\"0\">\n"
                                          "  <B Mode=\"210\">\n    <!-- in B -->\n  </B>\n"
                                          "  <B Mode=\"210\">\n    <!-- in B -->\n  </B>\n"
                                          "  <!-- first -->\n  <A Mode=\"210\" />\n</Root>\n");
}

TEST(Loading, CommentsAndInstructionsThatXmlCannotHoldAreMendedOrLeftOutOnSave)
{
    struct Case
    {
        const char* what;
        QByteArray before;  // what stands before Root in the file
        QByteArray written; // what the save writes before Root
    };
    // Runs of hyphens become one, since a comment may not hold two in a row, and control
    // characters are removed. An instruction with the reserved target, a target that is no XML
    // name or a target with a colon is dropped whole.
    const Case cases[] = {
        {"double hyphens", "<!-- a -- b --- c- -->", "<!-- a - b - c- -->\n"},
        {"control characters in a comment", "<!-- a\x01\x1f b -->", "<!-- a b -->\n"},
        {"control characters in an instruction",
         "<?tool a\x02"
         "b?>",
         "<?tool ab?>\n"},
        {"the reserved target in other case", "<?XML version='1.0'?>", ""},
        {"a target that is no XML name",
         "<?a\xc3\x97"
         "b c?>",
         ""},
        {"a target with a colon", "<?x:l version='1.0'?>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectDocument doc;
        const QByteArray text = c.before + "\n<Root Mode='0'/>\n";
        const Result loaded = doc.loadFromText(text, QStringLiteral("t"));
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        const QByteArray saved = doc.toText();
        EXPECT_EQ(saved.toStdString(),
                  ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + c.written + "<Root Mode=\"0\" />\n")
                      .toStdString());
        QXmlStreamReader strict(saved);
        while (!strict.atEnd())
            strict.readNext();
        EXPECT_FALSE(strict.hasError()) << strict.errorString().toStdString();
    }
}

TEST(Loading, EveryDeclaredEncodingIsReadAndTextThatIsNotUtf8IsNeverDropped)
{
    // "Größe €" in the encodings a file may come in.
    const QString expected = QStringLiteral("Gr\u00f6\u00dfe \u20ac");
    // Builds UTF-16 by splitting each QChar into its high and low byte in the chosen order, with
    // an optional byte order mark; U+20AC gives 20 AC big-endian and AC 20 little-endian.
    const auto utf16 = [&](bool bigEndian, bool bom) {
        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Root Mode=\"0\" Caption=\"") +
            expected + QStringLiteral("\"/>");
        QByteArray bytes = bom ? QByteArray(bigEndian ? "\xfe\xff" : "\xff\xfe", 2) : QByteArray();
        for (QChar c : text) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xff);
            bytes += bigEndian ? QByteArray(1, hi) + lo : QByteArray(1, lo) + hi;
        }
        return bytes;
    };
    struct Case
    {
        const char* what;
        QByteArray text;
    };
    // Every row must load to the same expected Caption, whichever encoding it is written in.
    const Case read[] = {
        {"windows-1252", "<?xml version='1.0' encoding='windows-1252'?><Root Mode='0' Caption='Gr\xf6\xdf"
                         "e \x80'/>"},
        {"cp1252 in capitals", "<?xml version=\"1.0\" encoding=\"CP1252\"?><Root Mode='0' Caption='Gr\xf6\xdf"
                               "e \x80'/>"},
        {"ISO-8859-15", "<?xml version='1.0' encoding='ISO-8859-15'?><Root Mode='0' Caption='Gr\xf6\xdf"
                        "e \xa4'/>"},
        {"UTF-8 declared", "<?xml version='1.0' encoding='utf-8'?><Root Mode='0' Caption='Gr\xc3\xb6\xc3\x9f"
                           "e \xe2\x82\xac'/>"},
        {"UTF-8 with a byte order mark", "\xef\xbb\xbf<Root Mode='0' Caption='Gr\xc3\xb6\xc3\x9f"
                                         "e \xe2\x82\xac'/>"},
        {"UTF-16 little-endian with a byte order mark", utf16(false, true)},
        {"UTF-16 big-endian without one", utf16(true, false)},
    };
    for (const Case& c : read) {
        SCOPED_TRACE(c.what);
        ProjectDocument doc;
        const Result r = doc.loadFromText(c.text, QStringLiteral("in.xml"));
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        EXPECT_EQ(attrQString(doc.root(), "Caption"), expected);
        // Saved as UTF-8 with every letter.
        EXPECT_TRUE(doc.toText().contains("Caption=\"Gr\xc3\xb6\xc3\x9f"
                                          "e \xe2\x82\xac\""));
    }

    // Each refusal names what went wrong; the first also gives the byte's position and asks for a
    // declaration.
    const Refusal refused[] = {
        {"Latin-1 without a declaration",
         "<Root Mode='0'>\n  <A Mode='210' Caption='Gr\xf6\xdf"
         "e'/></Root>",
         "the byte at line 2, column 28 is not UTF-8. If the file is in another encoding, declare it"},
        {"Latin-1 declared as UTF-8", "<?xml version='1.0' encoding='UTF-8'?><Root Mode='0' Caption='\xe9'/>",
         "is not UTF-8"},
        {"an encoding nobody knows", "<?xml version='1.0' encoding='x-no-such'?><Root Mode='0'/>",
         "declares the encoding \"x-no-such\", which Ostrel cannot read"},
        {"bytes the declared encoding has no character for",
         "<?xml version='1.0' encoding='Shift_JIS'?><Root Mode='0' Caption='\x81\x20\xff'/>",
         "bytes that are not valid in the encoding \"Shift_JIS\""},
        {"UTF-16 declared on single bytes", "<?xml version='1.0' encoding='UTF-16'?><Root Mode='0'/>",
         "declares the encoding \"UTF-16\", but it is not written in it"},
    };
    for (const Refusal& r : refused) {
        SCOPED_TRACE(r.what);
        ProjectDocument doc;
        // The fresh startup document is the baseline, and it must stay as it was after each
        // refusal.
        const QByteArray before = doc.toText();
        const Result result = doc.loadFromText(r.text, QStringLiteral("in.xml"));
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error().startsWith(QStringLiteral("in.xml: "))) << result.error().toStdString();
        EXPECT_TRUE(result.error().contains(QLatin1String(r.inMessage))) << result.error().toStdString();
        EXPECT_EQ(doc.toText(), before);
    }
}

TEST(Loading, NamesBeyondAsciiThatXmlAllowsAreKept)
{
    ProjectDocument doc;
    // A prefixed attribute next to Mode and element and attribute names beyond ASCII must load and
    // be written back unchanged.
    const QByteArray text = "<Root Mode='0' x:Mode='1'><\xe5\xbe\xaa\xe7\x8e\xaf Mode='601' "
                            "caf\xc3\xa9='1'/></Root>";
    const Result r = doc.loadFromText(text, QStringLiteral("names.xml"));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_TRUE(doc.toText().contains("<\xe5\xbe\xaa\xe7\x8e\xaf Mode=\"601\" caf\xc3\xa9=\"1\" />"));
}

TEST(Loading, LineAndColumnPointAtTheFault)
{
    ProjectDocument doc;
    const Result r = doc.loadFromText("<Root Mode='0'>\n<A Mode='210'>\n  <é Mode='1'></B>\n</A></Root>",
                                      QStringLiteral("f"));
    ASSERT_FALSE(r.ok());
    // Columns count characters, not bytes: the parser stops at the end tag's name.
    EXPECT_TRUE(r.error().contains(QStringLiteral("line 3, column 17:"))) << r.error().toStdString();
    // Faults found after parsing point at the start of the element's tag.
    const Result twice =
        doc.loadFromText("<Root Mode='0'>\n  <A Mode='1' Mode='2'/></Root>", QStringLiteral("f"));
    EXPECT_TRUE(twice.error().contains(QStringLiteral("line 2, column 3:"))) << twice.error().toStdString();
}

TEST(Loading, FilesThatCannotBeReadAreRefused)
{
    QTemporaryDir dir;
    ProjectDocument doc;
    const QByteArray before = doc.toText();
    // A missing file and a folder given as a file must both be refused, naming the path and
    // leaving the document alone.
    for (const QString& path : {dir.filePath(QStringLiteral("missing.xml")), dir.path()}) {
        const Result r = doc.load(path);
        EXPECT_FALSE(r.ok()) << path.toStdString();
        EXPECT_TRUE(r.error().contains(path)) << r.error().toStdString();
        EXPECT_EQ(doc.toText(), before);
    }
}

TEST(Loading, DeepestAllowedNestingLoadsRepairsAndSavesOnASmallStack)
{
    ProjectDocument doc;
    const QByteArray text = nested(MaxNestingDepth);
    // Starts as a failure, so the assertion below fails if the worker never ran.
    Result loaded = Result::failure(QStringLiteral("not run"));
    QByteArray saved;
    // The work runs on a thread with a 128 KiB stack, so loading, RepairNode and toText must all
    // cope with the deepest allowed tree within that stack.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        loaded = doc.loadFromText(text, QStringLiteral("deep"));
        RepairNode(doc.root());
        saved = doc.toText();
    }));
    worker->setStackSize(128 * 1024);
    worker->start();
    worker->wait();
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    EXPECT_TRUE(saved.endsWith("</S>\n</Root>\n"));
    int depth = 0;
    pugi::xml_node n = doc.root();
    // Follows first children down: inner elements must end up of the SET kind and the leaf of the
    // CODE kind, although the text gave them no Mode, and the count must reach MaxNestingDepth.
    while (n.first_child()) {
        n = n.first_child();
        ++depth;
        ASSERT_EQ(nodeMode(n), n.first_child() ? ModeSet : ModeCode) << "at depth " << depth;
    }
    EXPECT_EQ(depth, MaxNestingDepth);
}

TEST(Saving, WritesTheDocumentWithFileTypeAndLanguageAndClearsTheFlag)
{
    QTemporaryDir dir;
    ProjectDocument doc;
    doc.setModified(true);
    const QString path = dir.filePath(QStringLiteral("p.xml"));
    // Saving adds FileType and Language to Root and clears the modified flag.
    ASSERT_TRUE(doc.save(path, QStringLiteral("Delphi")).ok());
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(attrQString(doc.root(), "FileType"), QStringLiteral("Ostrel"));
    EXPECT_EQ(attrQString(doc.root(), "Language"), QStringLiteral("Delphi"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file on disk holds exactly what toText returns.
    EXPECT_EQ(f.readAll(), doc.toText());
    // Only the target is left in the folder: the temporary file was renamed onto it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.xml")});
}

TEST(Saving, LineBreaksAndReservedCharactersSurviveSaveAndReopen)
{
    QTemporaryDir dir;
    ProjectDocument doc;
    pugi::xml_node code = doc.root().append_child("CODE");
    const QString caption = QStringLiteral("two\r\nlines & <more> \"quoted\" 'too'");
    // Lone CR, lone LF, CR LF, a tab, an escaped ampersand, the CDATA terminator and comment
    // markup must all come back exactly after reopening.
    const QString source = QStringLiteral("a;\nb;\rc;\r\n\td;\r\n &amp; ]]> <!-- x -->");
    setAttrInt(code, "Mode", 210);
    setAttr(code, "Caption", caption);
    setAttr(code, "Source", source);
    const QString path = dir.filePath(QStringLiteral("breaks.xml"));
    ASSERT_TRUE(doc.save(path, QStringLiteral("C/Cpp")).ok());

    ProjectDocument reopened;
    ASSERT_TRUE(reopened.load(path).ok());
    pugi::xml_node back = reopened.root().first_child();
    EXPECT_EQ(attrQString(back, "Caption"), caption);
    EXPECT_EQ(attrQString(back, "Source"), source);
}

TEST(Saving, WhatXmlCannotHoldIsLeftOutSoThatStrictParsersReadTheFile)
{
    // Values as a file or an edit may leave them, and what is saved of them: controls other than
    // tab and line breaks, U+FFFE, U+FFFF and bytes that are no UTF-8 go; every other character
    // stays, including DEL, C1 controls and characters outside the basic plane.
    QByteArray everyControl;
    for (char c = 1; c < 0x20; ++c)
        everyControl += c;
    // Pairs of the value that is stored and what a strict reader must see; for example,
    // a\x01b\x1f\x0b\x0cc keeps only abc.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {everyControl, "\t\n\r"},
        {"a\x01"
         "b\x1f\x0b\x0c"
         "c",
         "abc"},
        {"keep \x7f \xc2\x85 \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbd \xf4\x8f\xbf\xbd",
         "keep \x7f \xc2\x85 \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbd \xf4\x8f\xbf\xbd"},
        {"x\xef\xbf\xbey\xef\xbf\xbfz", "xyz"},
        {"surrogate \xed\xa0\x80!", "surrogate !"},
        {"bytes \xff\xfe\x80\xc0\xaf \xc3( \xe2\x82 \xf5\x80\x80\x80 end\xc3", "bytes  (   end"},
    };
    ProjectDocument doc;
    pugi::xml_node code = doc.root().append_child("CODE");
    setAttrInt(code, "Mode", 210);
    for (const auto& [value, kept] : cases) {
        SCOPED_TRACE(value.toHex(' ').toStdString());
        // The Caption attribute is created on the first pass and overwritten afterwards, so each
        // case tests one value.
        code.attribute("Caption") ? code.attribute("Caption").set_value(value.constData())
                                  : code.append_attribute("Caption").set_value(value.constData());
        const QByteArray text = doc.toText();
        QXmlStreamReader strict(text);
        QString read;
        bool found = false;
        // readNextStartElement descends into Root and skips every other element after it is read,
        // so only the CODE caption is taken.
        while (strict.readNextStartElement()) {
            if (strict.name() == QLatin1String("CODE")) {
                read = strict.attributes().value(QLatin1String("Caption")).toString();
                found = true;
            }
            if (strict.name() != QLatin1String("Root"))
                strict.skipCurrentElement();
        }
        EXPECT_FALSE(strict.hasError()) << strict.errorString().toStdString();
        EXPECT_TRUE(found);
        // The reader's value must equal the kept bytes decoded as UTF-8, which also shows the
        // writer produced valid UTF-8.
        EXPECT_EQ(read, QString::fromUtf8(kept));
    }
}

TEST(Saving, TextHasOneElementPerLineIndentedUpToACap)
{
    ProjectDocument doc;
    ASSERT_TRUE(doc.loadFromText("<Root Mode='0'><F Mode='1201'><C Mode='210' Source='x'/></F><E/></Root>",
                                 QStringLiteral("t"))
                    .ok());
    // One element per line with two blanks per level, and an empty element closed as " />".
    EXPECT_EQ(doc.toText(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root Mode=\"0\">\n"
                                       "  <F Mode=\"1201\">\n    <C Mode=\"210\" Source=\"x\" />\n  </F>\n"
                                       "  <E />\n</Root>\n"));
    // Deeply nested projects do not pay for their depth on every line of the file.
    ASSERT_TRUE(doc.loadFromText(nested(2000), QStringLiteral("deep")).ok());
    const QByteArray text = doc.toText();
    // A line at the cap has exactly 2 * MaxIndentLevels blanks before <S>; the next check makes
    // sure that no line has one blank more.
    const QByteArray capped = "\n" + QByteArray(2 * MaxIndentLevels, ' ') + "<S>\n";
    EXPECT_TRUE(text.contains(capped));
    EXPECT_FALSE(text.contains(" " + capped.mid(1)));
    // About 2000 elements each write an opening and a closing line of at most the capped indent
    // plus a short tag, which bounds the file size.
    EXPECT_LT(text.size(), 2 * 2000 * (2 * MaxIndentLevels + 16)); // an opening and a closing line each
}

TEST(Saving, AFailedWriteReportsTheReasonKeepsTheFlagAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    ProjectDocument doc;
    doc.setModified(true);
    // A folder where the file should go cannot be replaced by it; a missing folder cannot hold it.
    const QString folder = dir.filePath(QStringLiteral("taken"));
    // The folder has a subfolder inside, so the save cannot replace it with a file.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    for (const QString& path : {folder, dir.filePath(QStringLiteral("no/such/dir/p.xml"))}) {
        const Result r = doc.save(path, QStringLiteral("C/Cpp"));
        EXPECT_FALSE(r.ok()) << path.toStdString();
        EXPECT_TRUE(r.error().contains(path)) << r.error().toStdString();
        // The message must be longer than the path plus 16 characters, so it carries a reason and
        // not just the name.
        EXPECT_GT(r.error().size(), path.size() + 16)
            << "a reason follows the name: " << r.error().toStdString();
        EXPECT_TRUE(doc.isModified());
    }
    // After both failures only the folder is left, so no temporary file remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("taken")});
}

} // namespace
} // namespace ostrel
