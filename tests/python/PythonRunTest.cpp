// The generated Python is checked by Python itself: every example, its sources rewritten as
// Python statements, and random projects compile with py_compile; the Python example runs and
// prints the primes below 50.
#include "../common/CliTestSupport.h"
#include "../common/MissingTool.h"
#include "../common/ToolRun.h"

#include "codegen/CodeGenerator.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <random>
#include <string>

namespace ostrel::test {
namespace {

// One name serves both the presence check and every runTool call, so the tests look for the same
// program they later start.
const QString kPython = QStringLiteral("python3");

// The do/while(false) makes the expansion one statement that takes a trailing semicolon and sits
// correctly under an if or else; each test calls it before creating its temporary directory.
#define SKIP_WITHOUT_PYTHON()                                                                                \
    do {                                                                                                     \
        if (!haveTool(kPython))                                                                              \
            OSTREL_SKIP_WITHOUT_TOOL("python3 is not installed");                                            \
    } while (false)

// A failed generation is recorded without stopping the test, and the caller still gets out, which
// starts empty, so the remaining files are still written and compiled.
std::string pythonOf(pugi::xml_node root, const TCodeGenOptions& options = TCodeGenOptions())
{
    std::string out;
    const Result r = GenerateCode(root, GeneratorUnit::XMLPython, options, out);
    EXPECT_TRUE(r.ok()) << r.error().toStdString();
    return out;
}

// Compiles every file with py_compile in one run of Python; the failures, with Python's
// message, in the result (empty when all compiled).
std::string compileErrors(const QStringList& files)
{
    // All files go to a single py_compile run, so Python starts once per test; status zero means
    // every file compiled, anything else that at least one did not.
    const ToolResult r =
        runTool(kPython, QStringList{QStringLiteral("-m"), QStringLiteral("py_compile")} + files);
    if (r.status == 0)
        return {};
    // The text carries the status and both of Python's streams, so the EXPECT_EQ against an empty
    // string prints Python's own complaint.
    return "py_compile failed (" + std::to_string(r.status) + "): " + r.err.toStdString() +
           r.out.toStdString();
}

// Walks the ancestors from the parent upward, leaving the node itself out. The first function met
// ends the walk, so for other modes the answer is whether that mode lies between the node and its
// enclosing function, while within(n, ModeFunction) asks whether any function encloses n. Example:
// for a node under a WHILE under a function, ModeWhile and ModeFunction both give true, and
// ModeFor gives false.
bool within(pugi::xml_node node, int mode)
{
    for (pugi::xml_node n = node.parent(); n; n = n.parent()) {
        if (modeOf(n) == ModeFunction)
            return mode == ModeFunction;
        if (modeOf(n) == mode)
            return true;
    }
    return false;
}

// Gives every node of an example a Python source fit for its kind, so that the example's
// structure is checked in Python.
void rewriteWithPythonSources(pugi::xml_node root)
{
    // counter numbers nodes from 1 in visiting order, and its text k keeps function names, loop
    // variables and constants distinct, e.g. a FOR visited third gets "i3 in items".
    int counter = 0;
    std::vector<pugi::xml_node> pending{root};
    while (!pending.empty()) {
        pugi::xml_node n = pending.back();
        pending.pop_back();
        // Children are queued before the switch because the default branch continues the loop, and
        // descendants of an untouched kind must still be rewritten.
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            pending.push_back(c);
        const std::string k = std::to_string(++counter);
        std::string source;
        switch (modeOf(n)) {
        case ModeFile:
            source = "import sys";
            break;
        case ModeFunction:
            source = "def f" + k + "(n, items)";
            break;
        case ModeCode:
            // The CR LF puts two statements into one Source, which the carriage-return check below
            // relies on, and it gives n and items values for the conditions and FOR headers.
            source = "n = " + k + "\r\nitems = [n, n + 1]";
            break;
        case ModeIf:
        case ModeWhile:
        case ModeRepeat:
            source = "n > " + k;
            break;
        case ModeFor:
            source = "i" + k + " in items";
            break;
        case ModeSwitch:
            source = "n";
            break;
        case ModeCaseItem:
            source = k;
            break;
        case ModeCatch:
            source = "(ValueError, KeyError) as e";
            break;
        case ModeReturn:
            // A top-level return is a syntax error in Python, so outside any function the node
            // exits instead; sys comes from the ModeFile node's "import sys".
            source = within(n, ModeFunction) ? "return n" : "sys.exit(n)";
            break;
        default:
            continue;
        }
        // An existing Source is overwritten and a missing one added, so every listed kind ends up
        // with the new text.
        pugi::xml_attribute attribute = n.attribute("Source");
        if (!attribute)
            attribute = n.append_attribute("Source");
        attribute.set_value(source.c_str());
    }
}

TEST(PythonRun, EveryExampleWithPythonSourcesCompiles)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    QStringList files;
    const QStringList examples =
        QDir(QStringLiteral(OSTREL_EXAMPLES)).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    // Fails instead of passing vacuously when the examples directory is wrong.
    ASSERT_GE(examples.size(), 6);
    for (const QString& name : examples) {
        pugi::xml_document doc;
        ASSERT_TRUE(
            doc.load_file(QDir(QStringLiteral(OSTREL_EXAMPLES)).filePath(name).toLocal8Bit().constData()))
            << name.toStdString();
        // The Python example keeps its own sources; the others get Python ones.
        if (attrQString(doc.document_element(), "Language") != QLatin1String("Python"))
            rewriteWithPythonSources(doc.document_element());
        const std::string code = pythonOf(doc.document_element());
        // No carriage return may reach the output, not even from the CR LF inside the rewritten
        // sources.
        EXPECT_EQ(code.find('\r'), std::string::npos) << name.toStdString();
        files << writeFile(dir, name + QStringLiteral(".py"), QByteArray::fromStdString(code));
    }
    EXPECT_EQ(compileErrors(files), "");
}

TEST(PythonRun, PythonExampleRunsFromTheCommandLineAndPrintsThePrimes)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("primes.py"));
    // The project names its language; the short name on the command line gives the same text.
    const CliResult own = runOstrel(
        {QStringLiteral("generate"), examplePath("python-primes.xml"), QStringLiteral("-o"), script});
    ASSERT_EQ(own.status, 0) << own.err.toStdString();
    const CliResult named = runOstrel({QStringLiteral("generate"), examplePath("python-primes.xml"),
                                       QStringLiteral("--language"), QStringLiteral("py")});
    ASSERT_EQ(named.status, 0) << named.err.toStdString();
    // Without -o the text goes to standard output, and it must match the file written by the first
    // call byte for byte.
    EXPECT_EQ(named.out, readFile(script));

    const ToolResult run = runTool(kPython, {script});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The fifteen primes below 50, separated by spaces, with one final newline.
    EXPECT_EQ(run.out, "2 3 5 7 11 13 17 19 23 29 31 37 41 43 47\n");
}

// Random projects whose Sources are Python statements: every kind, nested at random, some nodes
// disabled, captions and comments of several lines, jumps only where Python takes them.
class RandomPythonProject
{
public:
    // The seed fixes every draw, so a failing seed rebuilds the same project; each object starts
    // its own counter at zero.
    explicit RandomPythonProject(unsigned seed) : m_random(seed) {}

    void build(pugi::xml_node root)
    {
        root.append_attribute("Mode") = "0";
        root.append_attribute("Source") = "import sys";
        fill(root, 0);
    }

private:
    // Draws uniformly from 0 to n - 1 (n must be at least 1) from the shared engine, so each draw
    // shifts all later ones.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    pugi::xml_node add(pugi::xml_node parent, int mode, const std::string& source)
    {
        pugi::xml_node n = parent.append_child("N");
        n.append_attribute("Mode") = mode;
        n.append_attribute("Source") = source.c_str();
        // Captions cover empty text, CR LF, a lone newline, and a hash and a backslash with edge
        // spaces; about one comment in four has two lines, one of them looking like Python code.
        // Generated caption and comment lines must stay inert for all of these.
        const char* captions[] = {"", "plain", "two\r\nlines", "  # hash and \\ backslash  ", "\n"};
        n.append_attribute("Caption") = captions[pick(5)];
        n.append_attribute("Comment") = pick(4) == 0 ? "note\nmore: if x:" : "";
        if (pick(8) == 0)
            n.append_attribute("Enabled") = "False";
        return n;
    }

    void fill(pugi::xml_node parent, int depth)
    {
        // Beyond depth 4 a container gets 0 or 1 statements, so empty bodies occur; otherwise it
        // gets 1 to 4. Example: at depth 5, pick(2) returning 0 leaves the body empty.
        const int count = depth > 4 ? pick(2) : 1 + pick(4);
        for (int i = 0; i < count; ++i)
            statement(parent, depth);
    }

    void statement(pugi::xml_node parent, int depth)
    {
        const std::string k = std::to_string(++m_counter);
        // Beyond depth 4 only draws 0 to 4 happen, and none of them adds a container, so recursion
        // stops there; above that, draw 12 falls to the default.
        switch (depth > 4 ? pick(5) : pick(13)) {
        case 0:
            add(parent, ModeCode, "x = " + k + "\nprint(x)");
            return;
        case 1:
            add(parent, ModeCode, pick(2) ? "# only a comment" : "   ");
            return;
        case 2:
            add(parent, ModeReturn,
                within(parent, ModeFunction) || modeOf(parent) == ModeFunction ? "return " + k
                                                                               : "sys.exit(" + k + ")");
            return;
        case 3:
            // A jump not allowed here adds nothing; the draw is spent and the counter has still
            // moved.
            if (inLoop(parent))
                add(parent, ModeContinue, "continue;");
            return;
        case 4:
            if (inLoop(parent) || inSwitch(parent))
                add(parent, ModeBreak, "break;");
            return;
        case 5: {
            pugi::xml_node n = add(parent, ModeIf, "x > " + k);
            // The yes branch is always filled; the else branch always exists but is filled only
            // half the time, so empty else nodes occur.
            fill(add(n, ModeYes, ""), depth + 1);
            pugi::xml_node no = add(n, ModeElse, "");
            if (pick(2))
                fill(no, depth + 1);
            return;
        }
        case 6:
            fill(add(add(parent, ModeFor, "i" + k + " in range(" + k + ")"), ModeCircleSet, ""), depth + 1);
            return;
        case 7:
            fill(add(add(parent, ModeWhile, "x < " + k), ModeCircleSet, ""), depth + 1);
            return;
        case 8:
            fill(add(add(parent, ModeRepeat, "x >= " + k), ModeCircleSet, ""), depth + 1);
            return;
        case 9: {
            pugi::xml_node n = add(parent, ModeSwitch, "x");
            // Zero to two case items, counted down: with k = 9 and two items their sources are "2
            // | 9" then "1 | 9"; a default always follows.
            for (int i = pick(3); i > 0; --i)
                fill(add(n, ModeCaseItem, std::to_string(i) + " | " + k), depth + 1);
            fill(add(n, ModeCaseDefault, "default"), depth + 1);
            return;
        }
        case 10: {
            pugi::xml_node n = add(parent, ModeTry, "");
            fill(add(n, ModeCircleSet, ""), depth + 1);
            fill(add(n, ModeCatch, pick(2) ? "ValueError as e" : ""), depth + 1);
            if (pick(2))
                fill(add(n, ModeFinally, ""), depth + 1);
            return;
        }
        case 11:
            fill(add(parent, ModeFunction, pick(2) ? "def f" + k + "(x)" : "def f" + k + "(x):"), depth + 1);
            return;
        default:
            fill(add(parent, ModeSet, ""), depth + 1);
            return;
        }
    }

    // The nearest loop, SWITCH or function above decides what a jump may be.
    static int nearest(pugi::xml_node n)
    {
        // Unlike within, the walk starts at n itself, because n is the parent the jump would go
        // under; with none of these modes above, the result is ModeFile, which callers only
        // compare with ModeSwitch.
        for (; n; n = n.parent()) {
            const int m = modeOf(n);
            if (m == ModeFor || m == ModeWhile || m == ModeRepeat || m == ModeSwitch || m == ModeFunction)
                return m;
        }
        return ModeFile;
    }
    static bool inSwitch(pugi::xml_node n) { return nearest(n) == ModeSwitch; }
    // A continue needs a loop above it in the same function, SWITCHes between them or not.
    static bool inLoop(pugi::xml_node n)
    {
        for (; n; n = n.parent()) {
            const int m = modeOf(n);
            // A function ends the search, since Python does not let continue reach a loop outside
            // the def.
            if (m == ModeFunction)
                return false;
            if (m == ModeFor || m == ModeWhile || m == ModeRepeat)
                return true;
        }
        return false;
    }

    // The standard fixes mt19937's sequence, but it leaves uniform_int_distribution's mapping to
    // each library, so one seed's project can differ between standard libraries.
    std::mt19937 m_random;
    int m_counter = 0;
};

TEST(PythonRun, RandomProjectsWithPythonSourcesCompile)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    QStringList files;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("Root");
        RandomPythonProject(seed).build(root);
        TCodeGenOptions options;
        // Captions are off for multiples of 3 and comments on for even seeds, so all four pairs
        // occur: seed 1 caption only, 2 both, 3 neither, 6 comment only.
        options.AddCaption = seed % 3 != 0;
        options.AddComment = seed % 2 == 0;
        files << writeFile(dir, QStringLiteral("random%1.py").arg(seed),
                           QByteArray::fromStdString(pythonOf(root, options)));
    }
    EXPECT_EQ(compileErrors(files), "");
}

} // namespace
} // namespace ostrel::test
