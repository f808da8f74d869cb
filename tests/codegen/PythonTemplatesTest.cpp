// The Python text of every construct, each on a small statement, and the rules that Python's
// indentation adds to the shared walk: `pass` in blocks that would hold no statement, a NO branch
// left out when it holds none, comment lines that never spill into the code.
#include "CodeGenTestSupport.h"

namespace ostrel::test {
namespace {

// Wraps the statements in a Root whose Caption and Source are empty, which the expectations show
// adds no line before the first statement; the default options are indent 5 with captions off and
// comments off, the second and third arguments being the caption and comment switches, as the
// caption test below shows.
std::string python(const std::string& body, const TCodeGenOptions& opts = options(5, false, false))
{
    return generate("<Root Mode='0' Caption='' Source=''>" + body + "</Root>", GeneratorUnit::XMLPython,
                    opts);
}

// Every line, the last one included, ends with a single LF, so lf({"a", "", "b"}) is "a\n\nb\n";
// an empty string in the list stands for an empty line, such as the one after each function.
std::string lf(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// One row of the table: name labels a failure, body goes between the Root tags, and expected is
// the whole generated text.
struct PythonCase
{
    const char* name;
    const char* body; // children of Root
    std::string expected;
};

// Captions and comments off, so that only the constructs show.
const PythonCase kCases[] = {
    {"if with both branches",
     "<IF Mode='301' Source='x &gt; 0'><Y Mode='303'><C Mode='210' Source='a()'/></Y>"
     "<N Mode='304'><C Mode='210' Source='b()'/></N></IF>",
     lf({"if x > 0:", "    a()", "else:", "    b()"})},
    {"an empty YES branch holds pass, an empty NO branch goes with its else",
     "<IF Mode='301' Source='ready'><Y Mode='303'/><N Mode='304'/></IF>", lf({"if ready:", "    pass"})},
    {"a SET with a header is a block under it",
     "<S Mode='216' Source='with open(f) as fh'><C Mode='210' Source='read(fh)'/></S><S Mode='216'>"
     "<C Mode='210' Source='a()'/></S>",
     lf({"with open(f) as fh:", "    read(fh)", "a()"})},
    {"for and while add the colon to the source",
     "<FOR Mode='501' Source='i in range(3)'><B Mode='217'><C Mode='210' Source='a(i)'/></B></FOR>"
     "<W Mode='601' Source='busy()'><B Mode='217'/></W>",
     lf({"for i in range(3):", "    a(i)", "while busy():", "    pass"})},
    {"repeat tests its condition at the end of the body",
     "<R Mode='701' Source='n &lt; 3'><B Mode='217'><C Mode='210' Source='n += 1'/></B></R>",
     lf({"while True:", "    n += 1", "    if not (n < 3):", "        break"})},
    {"switch is a match whose default part is case _",
     "<S Mode='801' Source='k'><I Mode='804' Source='1 | 2'><C Mode='210' Source='a()'/></I>"
     "<I Mode='804' Source='3'/>"
     "<D Mode='805' Source='default'><C Mode='210' Source='d()'/></D></S>",
     lf({"match k:", "    case 1 | 2:", "        a()", "    case 3:", "        pass",
         "    case _:", "        d()"})},
    {"a break that ends a case item is a comment, a break in a loop inside it is not",
     "<W Mode='601' Source='True'><B Mode='217'><S Mode='801' Source='k'>"
     "<I Mode='804' Source='1'><BR Mode='1003' Source='break;'/></I>"
     "<I Mode='804' Source='2'><F Mode='501' Source='x in y'><B Mode='217'><BR Mode='1003' Source='break;'/>"
     "</B></F><BR Mode='1003' Source='break;'/></I>"
     "<D Mode='805'><CO Mode='1004' Source='continue;'/></D></S>"
     "<BR Mode='1003' Source='break;'/></B></W>",
     lf({"while True:", "    match k:", "        case 1:", "            # break", "            pass",
         "        case 2:", "            for x in y:", "                break", "            # break",
         "        case _:", "            continue", "    break"})},
    {"try with its except part and a finally part",
     "<T Mode='901' Source='unused'><B Mode='217'><C Mode='210' Source='a()'/></B>"
     "<E Mode='903' Source='ValueError as e'><C Mode='210' Source='h(e)'/></E>"
     "<E Mode='903' Source=''/><FI Mode='906'><C Mode='210' Source='f()'/></FI></T>",
     lf({"try:", "    a()", "except ValueError as e:", "    h(e)", "except:", "    pass",
         "finally:", "    f()"})},
    {"a function's colon is added only when missing, and an empty line follows it",
     "<F Mode='1201' Source='def f(n)'><X Mode='1005' Source='return n'/></F>"
     "<F Mode='1201' Source='@cache&#10;def g():  '/>",
     lf({"def f(n):", "    return n", "", "@cache", "def g():", "    pass", ""})},
    {"sources of several lines keep their own indentation under the parent's",
     "<W Mode='601' Source='x'><B Mode='217'><C Mode='210' Source='if a:&#13;&#10;    "
     "b()&#13;&#10;&#13;&#10;c()'/>"
     "</B></W>",
     lf({"while x:", "    if a:", "        b()", "", "    c()"})},
    {"code that is only a comment, and disabled statements, leave a block to pass",
     "<F Mode='1201' Source='def f()'><C Mode='210' Source='# later'/><C Mode='210' Source='  '/>"
     "<C Mode='210' Source='a()' Enabled='False'/></F>",
     lf({"def f():", "    # later", "    pass", ""})},
    {"a disabled default part leaves case _ with pass, a disabled case item goes whole",
     "<S Mode='801' Source='k'><I Mode='804' Source='1' Enabled='False'><C Mode='210' Source='a()'/></I>"
     "<D Mode='805' Enabled='False'><C Mode='210' Source='d()'/></D></S>",
     lf({"match k:", "    case _:", "        pass"})},
    {"jumps are written as Python's keywords, exit as its source",
     "<W Mode='601' Source='x'><B Mode='217'><B1 Mode='1004' Source='Continue;'/><B2 Mode='1003' "
     "Source='Break;'/>"
     "</B></W><X Mode='1005' Source='raise SystemExit(2)'/>",
     lf({"while x:", "    continue", "    break", "raise SystemExit(2)"})},
};

TEST(PythonTemplates, EachConstructInPython)
{
    for (const PythonCase& c : kCases) {
        // The trace puts the row's name on any failure, since every row runs inside this one test.
        SCOPED_TRACE(c.name);
        // The indent option here is 5, yet every row expects four spaces a level, so Python's
        // indentation does not follow it.
        EXPECT_EQ(python(c.body), c.expected);
    }
}

TEST(PythonTemplates, CaptionsAndCommentsAreCommentLinesEveryLineOfThem)
{
    // Captions are trimmed and split at CR LF, and the comment's empty middle line becomes a bare
    // "#". The function's caption comes first, then its comment, then the header.
    const char* body = "<F Mode='1201' Caption='  Two&#13;&#10;lines  ' Comment='first&#10;&#10;third  ' "
                       "Source='def f()'>"
                       "<IF Mode='301' Caption='Ready?' Source='ok'><Y Mode='303' Caption='YES'/>"
                       "<N Mode='304' Caption='NO'/></IF></F>";
    // The NO branch holds no statement, so it is left out together with its caption. The YES
    // branch keeps its caption and still gets pass, because a comment line is not a statement.
    EXPECT_EQ(python(body, options(5, true, true)),
              lf({"# Two", "# lines", "# first", "#", "# third", "def f():", "    # Ready?",
                  "    if ok:", "        # YES", "        pass", ""}));
    // Only the comment option: the captions go, the comment stays.
    EXPECT_EQ(python(body, options(5, false, true)),
              lf({"# first", "#", "# third", "def f():", "    if ok:", "        pass", ""}));
}

TEST(PythonTemplates, FourSpacesAndLineFeedsWhateverTheOptionsSay)
{
    // The CR LF in the source splits it into two statements, and each is indented one level under
    // the loop.
    const char* body =
        "<W Mode='601' Source='x'><B Mode='217'><C Mode='210' Source='a()&#13;&#10;b()'/></B></W>";
    // Indents 0, 2, 5 and 12 must all give the same text.
    for (const int indent : {0, 2, 5, 12}) {
        SCOPED_TRACE(indent);
        const std::string text = python(body, options(std::uint8_t(indent), false, false));
        EXPECT_EQ(text, lf({"while x:", "    a()", "    b()"}));
    }
}

TEST(PythonTemplates, RootSourceHeadsTheFileAndTheRootIsAlwaysWritten)
{
    // The root is written although it is disabled: its caption, its source, an empty line, then
    // the statements. With options() the caption comes out here.
    EXPECT_EQ(generate("<Root Mode='0' Caption='Tool' Source='import sys' Enabled='False'>"
                       "<C Mode='210' Source='sys.exit(0)'/></Root>",
                       GeneratorUnit::XMLPython, options()),
              lf({"# Tool", "import sys", "", "sys.exit(0)"}));
}

TEST(PythonTemplates, MissingPartsFailAsInTheOtherLanguages)
{
    // Each element lacks something it needs: an IF without NO, a TRY with neither except nor
    // finally, a WHILE without its body, a SWITCH without items, and a Mode that is not a number.
    const char* broken[] = {
        "<IF Mode='301' Source='x'><Y Mode='303'/></IF>",
        "<T Mode='901'><B Mode='217'/></T>",
        "<W Mode='601' Source='x'/>",
        "<S Mode='801' Source='k'/>",
        "<C Mode='two'/>",
    };
    for (const char* body : broken) {
        SCOPED_TRACE(body);
        auto doc = parseDoc(std::string("<Root Mode='0'>") + body + "</Root>");
        // The output is seeded so that the test can see a failure empty it instead of leaving old
        // text.
        std::string out = "stale";
        const Result r = GenerateCode(doc->document_element(), GeneratorUnit::XMLPython, options(), out);
        EXPECT_FALSE(r.ok());
        // Each broken element is the Root's only child, and the message must name "path 0".
        EXPECT_TRUE(r.error().contains(QStringLiteral("path 0"))) << r.error().toStdString();
        EXPECT_TRUE(out.empty());
    }
}

TEST(PythonTemplates, AnEmptyDefaultAfterACaseThatTakesEveryValueIsLeftOut)
{
    // Python refuses any case after "case other:".
    const char* body = "<S Mode='801' Source='k'><I Mode='804' Source='1'><C Mode='210' Source='a()'/></I>"
                       "<I Mode='804' Source='other'><C Mode='210' Source='b(other)'/></I><D Mode='805'/></S>"
                       "<S Mode='801' Source='k'><I Mode='804' Source='Color.RED'/><D Mode='805'/></S>";
    // "other" is a bare name, a capture pattern that matches every value, so the empty default
    // after it is dropped. Color.RED is a dotted name, a value pattern, so the empty default stays
    // as case _ with pass, and the empty case item also gets pass.
    EXPECT_EQ(python(body),
              lf({"match k:", "    case 1:", "        a()", "    case other:", "        b(other)",
                  "match k:", "    case Color.RED:", "        pass", "    case _:", "        pass"}));
}

TEST(PythonTemplates, LinesInsideAStringThatSpansLinesAreNotIndented)
{
    // The string's own lines are its text: indenting them would change it. Code after a
    // backslash outside a string is indented as usual.
    const char* body = "<W Mode='601' Source='x'><B Mode='217'>"
                       "<C Mode='210' Source='q = \"\"\"SELECT a&#10;FROM t\"\"\"&#10;r = f\"a\\&#10;b\"&#10;"
                       "y = 1 + \\&#10;    2  # \"\"\" not a string'/></B></W>";
    // The second line of the triple-quoted string, and the line after the f-string's backslash,
    // stay at column zero. The continuation after "1 + \" is outside any string, so its own four
    // spaces get the block's four added. The triple quotes after # sit in a comment and open no
    // string.
    EXPECT_EQ(python(body), lf({"while x:", "    q = \"\"\"SELECT a", "FROM t\"\"\"", "    r = f\"a\\", "b\"",
                                "    y = 1 + \\", "        2  # \"\"\" not a string"}));
}

TEST(PythonTemplates, NoBranchWhoseStatementsWriteNoCodeKeepsTheirLines)
{
    // As in the other languages: the branch's caption and its statements' captions stay, with pass.
    const char* body = "<IF Mode='301' Caption='c' Source='ready'><Y Mode='303' Caption='YES'/>"
                       "<N Mode='304' Caption='NO'><C Mode='210' Caption='later' Comment='why' Source=''/>"
                       "</N></IF>";
    // options(5) writes captions and comments, unlike the table's options. NO is kept with its
    // else because it holds a statement, even one whose empty Source writes only its caption and
    // comment lines; pass follows them.
    EXPECT_EQ(python(body, options(5)), lf({"# c", "if ready:", "    # YES", "    pass", "else:", "    # NO",
                                            "    # later", "    # why", "    pass"}));
}

} // namespace
} // namespace ostrel::test
