// The generator is built for speed (one pass, indentation applied once at the end). This test
// holds it against a plain, literal walk written straight from the rules: every node step owns a
// list of entries, a child's text is split into lines and taken over line by line, and a node's
// text is its entries each followed by CR LF. Random projects of every shape, every language.
#include "CodeGenTestSupport.h"

#include <random>

namespace ostrel::test {
namespace {

// Ends a line at CR LF, at a lone CR or at a lone LF. A trailing piece is kept only if characters
// follow the last break, so "a\r\nb" gives {"a","b"}, "a\r\n" gives {"a"}, "\r\n" gives {""} and
// "" gives none.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string current;
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(current);
    return lines;
}

// Compares the whole value case-insensitively, so "FALSE" and "0" read as false, while " False"
// with a leading blank does not.
bool readsFalse(const char* v)
{
    std::string s(v);
    for (char& c : s)
        c = char(std::tolower((unsigned char)c));
    return s == "false" || s == "0";
}

// A plain recursive reference: each call builds its own list of entries from the children's texts,
// with no state shared between nodes.
class LiteralWalk
{
public:
    LiteralWalk(GeneratorUnit unit, TCodeGenOptions o)
        : m_unit(unit), m_pascal(unit == GeneratorUnit::XMLPascal), m_cpp(unit == GeneratorUnit::XMLCpp),
          m_csharp(unit == GeneratorUnit::XMLCSharp), m_o(o)
    {
    }

    // Returns the node's entries, each followed by CR LF. A disabled node returns nothing, so its
    // caption, comment and whole subtree disappear from the parent's list.
    std::string node(pugi::xml_node n) const
    {
        if (!n.attribute("Enabled").empty() && readsFalse(n.attribute("Enabled").value()))
            return {};
        // An indent of 0 or above 12 means 5: for example, 13 gives 5 and 12 stays 12.
        const int width = (m_o.Indent == 0 || m_o.Indent > 12) ? 5 : m_o.Indent;
        const std::string ind(size_t(width), ' ');
        std::string caption;
        // CR and LF are deleted rather than replaced, and then bytes up to the blank are trimmed
        // from both ends. For example, "  A\r\nB  " becomes "AB"; bytes above 0x7F are not trimmed
        // because of the unsigned cast.
        for (const char* p = n.attribute("Caption").value(); *p; ++p)
            if (*p != '\r' && *p != '\n')
                caption += *p;
        while (!caption.empty() && (unsigned char)caption.front() <= ' ')
            caption.erase(caption.begin());
        while (!caption.empty() && (unsigned char)caption.back() <= ' ')
            caption.pop_back();

        std::vector<std::string> list;
        // Recurses into one child, splits its text into lines and copies them over, prefixing one
        // indent when asked. An empty line therefore becomes a bare indent string, and deeper
        // nesting accumulates because the child's own lines already carry their inner indents.
        auto take = [&](pugi::xml_node c, bool indented) {
            for (const std::string& l : splitLines(node(c)))
                list.push_back(indented ? ind + l : l);
        };
        auto each = [&](bool indented) {
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
                take(c, indented);
        };
        // Steps k siblings from the first child; the callers use it for the fixed child positions
        // of IF, loops, SWITCH and TRY.
        auto kid = [&](int k) {
            pugi::xml_node c = n.first_child();
            for (int i = 0; i < k; ++i)
                c = c.next_sibling();
            return c;
        };
        // The caption line comes before the comment line, and is left out when the caption is
        // empty after cleaning.
        if (m_o.AddCaption && !caption.empty())
            list.push_back("//" + caption);
        const std::string comment = n.attribute("Comment").value();
        // Example: " first \r\nsecond\rthird\n\n" becomes "// first \r\n//second\r//third\n//",
        // one entry that the parent's split later turns into four comment lines.
        if (m_o.AddComment && !comment.empty()) {
            // Every line of the comment gets its own mark; its line breaks stay as they are.
            std::string marked = "//";
            for (size_t i = 0; i < comment.size(); ++i) {
                const size_t br = comment.compare(i, 2, "\r\n") == 0         ? 2
                                  : comment[i] == '\r' || comment[i] == '\n' ? 1
                                                                             : 0;
                if (br == 0) {
                    marked += comment[i];
                    continue;
                }
                // A break at the very end of the comment adds no further mark.
                if (i + br == comment.size())
                    break;
                marked += comment.substr(i, br) + "//";
                // Skips the LF of a CR LF pair, since the loop's own increment moves past the
                // first character.
                i += br - 1;
            }
            list.push_back(marked);
        }
        const std::string src = n.attribute("Source").value();
        // Only constructs that leave this true can get the empty separator line after a long list.
        bool separator = true;
        const int mode = std::atoi(n.attribute("Mode").value());
        switch (mode) {
        // The Root's source is one entry joined as stored, so its breaks stay as they are. It is
        // followed by an empty line, and the children are taken over unindented.
        case 0:
            list.push_back(src);
            list.push_back("");
            each(false);
            separator = false;
            break;
        // A single entry; when its source spans several lines, the parent's split makes lines of
        // it.
        case 210:
        case 1003:
        case 1004:
        case 1005:
            list.push_back(src);
            break;
        // A SET with a header becomes the header plus a block with its children indented; without
        // a header, its children are inlined at the same level.
        case 216:
            if (!src.empty()) {
                list.push_back(src);
                list.push_back(m_pascal ? "begin" : "{");
                each(true);
                list.push_back(m_pascal ? "end;" : "}");
            } else {
                each(false);
            }
            break;
        // These parts only pass their children on; the enclosing construct decides the indent.
        case 217:
        case 903:
        case 906:
            each(false);
            break;
        // YES and NO branches pass their children on too, but never get a separator of their own.
        case 303:
        case 304:
            each(false);
            separator = false;
            break;
        // Child 0 is the YES branch and child 1 the NO branch; Pascal joins "end else begin" into
        // one line.
        case 301:
            list.push_back(m_pascal ? "if " + src + " then begin" : "if (" + src + ")");
            if (!m_pascal)
                list.push_back("{");
            take(kid(0), true);
            if (m_pascal) {
                list.push_back("end else begin");
            } else {
                list.push_back("}");
                list.push_back("else");
                list.push_back("{");
            }
            take(kid(1), true);
            list.push_back((m_pascal ? std::string("end;  //end of IF [") : close() + "  //end of IF [") +
                           caption + "]");
            break;
        case 501:
        case 601: {
            const std::string word = mode == 501 ? "for" : "while";
            const std::string upper = mode == 501 ? "FOR" : "WHILE";
            // C# uses foreach for a FOR whose Source has no ';'.
            if (m_csharp && mode == 501 && src.find(';') == std::string::npos)
                list.push_back("foreach (" + src + ")");
            else
                list.push_back(m_pascal ? word + " " + src + " do begin" : word + " (" + src + ")");
            if (!m_pascal)
                list.push_back("{");
            take(kid(0), true);
            list.push_back((m_pascal ? std::string("end;  //end of ") : close() + "  //end of ") + upper +
                           " [" + caption + "]");
            break;
        }
        // A REPEAT has no end marker: its condition closes it.
        case 701:
            list.push_back(m_pascal ? "repeat" : "do");
            if (!m_pascal)
                list.push_back("{");
            take(kid(0), true);
            list.push_back(m_pascal ? "until " + src + ";" : "} while (" + src + ");");
            break;
        // Every child except the last is a case item, and the last one is the default part.
        case 801: {
            int count = 0;
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
                ++count;
            list.push_back(m_pascal ? "case " + src + " of" : "switch (" + src + ")");
            if (!m_pascal)
                list.push_back("{");
            for (int i = 0; i < count - 1; ++i)
                take(kid(i), true);
            // The C-style default label is written already indented, at the level of the case
            // items.
            list.push_back(m_pascal ? std::string("else") : ind + "default :");
            const size_t defaultAt = list.size();
            take(kid(count - 1), true);
            // C/Cpp and C# add a break when no default line has a non-blank character outside a
            // "//" comment. With indent 2, "    //later" and "    " give "    break;".
            if (m_cpp || m_csharp) {
                bool statement = false;
                for (size_t i = defaultAt; i < list.size(); ++i) {
                    const size_t b = list[i].find_first_not_of(" \t");
                    statement = statement || (b != std::string::npos && list[i].compare(b, 2, "//") != 0);
                }
                if (!statement)
                    list.push_back(ind + ind + "break;");
            }
            list.push_back(
                (m_pascal ? std::string("end;  //end of CASE [") : close() + "  //end of switch [") +
                caption + "]");
            break;
        }
        case 804:
            list.push_back(m_pascal ? src + " : begin" : "case " + src + " : ");
            if (!m_pascal)
                list.push_back("{");
            each(true);
            list.push_back(
                (m_pascal ? std::string("end;  //end of CASE ITEM [") : close() + "  //end of CASE ITEM [") +
                caption + "]");
            break;
        // The default part indents its children in the C-style languages but not in Pascal.
        case 805:
            each(!m_pascal);
            break;
        case 901: {
            const bool upper = m_cpp || m_pascal;
            // Java writes a non-empty TRY Source as resources after "try". "TRY " and "CATCH" are
            // upper case only for C/Cpp, because Pascal takes its own branches.
            if (m_unit == GeneratorUnit::XMLJava && !src.empty())
                list.push_back("try " + src);
            else
                list.push_back(m_pascal ? "try " : upper ? "TRY " : "try ");
            if (!m_pascal)
                list.push_back("{");
            take(kid(0), true);
            // The second child's Source is the handler clause; Pascal writes it as a line of its
            // own between the two parts.
            const std::string except = kid(1).attribute("Source").value();
            if (m_pascal) {
                list.push_back(except);
            } else {
                list.push_back("}");
                if (upper)
                    list.push_back("CATCH (" + except + ")");
                else if (except.empty() && m_unit != GeneratorUnit::XMLJava)
                    list.push_back("catch");
                else
                    list.push_back("catch (" + except + ")");
                list.push_back("{");
            }
            take(kid(1), true);
            list.push_back((m_pascal ? std::string("end;  //end of TRY [") : close() + "  //end of TRY [") +
                           caption + "]");
            break;
        }
        // In Pascal, a main block ends with "end." and other functions with "end;". C# ends with
        // "}" and the other C-style languages with "};". The empty line after it is the function's
        // blank line.
        case 1201:
            list.push_back(src);
            list.push_back(m_pascal ? "begin" : "{");
            each(true);
            list.push_back(m_pascal ? (mainBlock(n) ? "end." : "end;") : m_csharp ? "}" : "};");
            if (!list.back().empty())
                list.push_back("");
            separator = false;
            break;
        // Modes outside these cases yield only their caption and comment lines.
        default:
            separator = false;
            break;
        }
        // More than ten entries earn an empty line unless the last one is already empty. A C IF
        // with a comment has 7 entries of its own, so 3 statements give 10 and no separator, while
        // 4 give 11 and one. An indent string does not count as empty.
        if (separator && list.size() > 10 && !list.back().empty())
            list.push_back("");
        std::string out;
        for (const std::string& e : list)
            out += e + "\r\n";
        return out;
    }

private:
    std::string close() const { return m_unit == GeneratorUnit::XMLJava ? "}" : "};"; }

    // A program's main block: a function without a head below the Root, followed only by text.
    static bool mainBlock(pugi::xml_node n)
    {
        // A main block has an empty Source and is a direct child of the document element.
        if (*n.attribute("Source").value() || n.parent().parent().type() != pugi::node_document)
            return false;
        // Every later sibling that is not disabled must be a text statement (210).
        for (pugi::xml_node x = n.next_sibling(); x; x = x.next_sibling()) {
            if (!(!x.attribute("Enabled").empty() && readsFalse(x.attribute("Enabled").value())) &&
                std::atoi(x.attribute("Mode").value()) != 210)
                return false;
        }
        return true;
    }

    GeneratorUnit m_unit;
    bool m_pascal;
    bool m_cpp;
    bool m_csharp;
    TCodeGenOptions m_o;
};

// Builds random projects in the shapes the insertion commands create, with awkward texts.
class RandomProject
{
public:
    // A fixed seed makes every round reproducible.
    explicit RandomProject(unsigned seed) : m_rng(seed) {}

    std::string make()
    {
        std::string xml = "<Root Mode='0'" + texts() + ">";
        statements(xml, 0);
        return xml + "</Root>";
    }

private:
    // Uniform over 0 to n-1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    std::string text()
    {
        // The pieces are XML-escaped CR LF, LF, CR and tab, blanks and a non-ASCII letter; from
        // zero to three of them are joined, so a text may be empty.
        static const char* pieces[] = {"a", "x = 1;", " ", "&#13;&#10;", "&#10;", "&#13;", "&#9;", "if", "é"};
        std::string t;
        const int n = pick(4);
        for (int i = 0; i < n; ++i)
            t += pieces[pick(9)];
        return t;
    }

    std::string texts()
    {
        // Caption and Source are always present; a Comment is added one time in three, and Enabled
        // one time in eight, split evenly between 'False' and 'true'.
        std::string a = " Caption='" + text() + "' Source='" + text() + "'";
        if (pick(3) == 0)
            a += " Comment='" + text() + "'";
        if (pick(8) == 0)
            a += pick(2) ? " Enabled='False'" : " Enabled='true'";
        return a;
    }

    std::string element(const char* tag, int mode)
    {
        return std::string("<") + tag + " Mode='" + std::to_string(mode) + "'" + texts() + ">";
    }

    void statements(std::string& xml, int depth)
    {
        // Depth bounds the size: up to 7 statements at the top two levels, up to 3 at depths 2 and
        // 3, and at most 1 below that.
        const int n = depth > 3 ? pick(2) : pick(depth > 1 ? 4 : 8);
        for (int i = 0; i < n; ++i)
            statement(xml, depth + 1);
    }

    void body(std::string& xml, const char* tag, int mode, int depth)
    {
        xml += element(tag, mode);
        statements(xml, depth);
        xml += std::string("</") + tag + ">";
    }

    void statement(std::string& xml, int depth)
    {
        // The walk's switch has no case for -1, 302 or 1002, so leaves with these modes give only
        // caption and comment lines there.
        static const int leafModes[] = {210, 1003, 1004, 1005, -1, 302, 906, 1002};
        // Below depth 4 only leaves are drawn, which ends the recursion.
        switch (pick(depth > 4 ? 1 : 10)) {
        case 0:
            xml += element("L", leafModes[pick(8)]) + "</L>";
            break;
        case 1:
            xml += element("IF", 301);
            body(xml, "YES", 303, depth);
            body(xml, "NO", 304, depth);
            xml += "</IF>";
            break;
        case 2:
        case 3: {
            const int loop[] = {501, 601, 701};
            xml += element("LOOP", loop[pick(3)]);
            body(xml, "circle", 217, depth);
            xml += "</LOOP>";
            break;
        }
        // A CASE always ends with its default part, after zero to three case items.
        case 4: {
            xml += element("CASE", 801);
            const int items = pick(4);
            for (int i = 0; i < items; ++i)
                body(xml, "CODE", 804, depth);
            body(xml, "CASE", 805, depth);
            xml += "</CASE>";
            break;
        }
        case 5:
            xml += element("TRY", 901);
            // The try part (217) and the except part (903) share the EXCEPT tag; only their modes
            // differ.
            body(xml, "EXCEPT", 217, depth);
            body(xml, "EXCEPT", 903, depth);
            xml += "</TRY>";
            break;
        case 6:
            body(xml, "SET", 216, depth);
            break;
        case 7:
            body(xml, "FUNCTION", 1201, depth);
            break;
        default:
            xml += element("CODE", 210) + "</CODE>";
            break;
        }
    }

    std::mt19937 m_rng;
};

TEST(LiteralWalkComparison, RandomProjectsGiveTheSameTextInEveryLanguage)
{
    RandomProject projects(20240611u);
    std::mt19937 rng(7u);
    for (int round = 0; round < 300; ++round) {
        const std::string xml = projects.make();
        // The indent runs from 0 to 14, which covers the 0 and above-12 rules; captions and
        // comments are each on two times in three.
        const TCodeGenOptions o = options(std::uint8_t(rng() % 15), rng() % 3 != 0, rng() % 3 != 0);
        for (GeneratorUnit unit : kAllUnits) {
            // Each language parses its own document, so the changes one generation makes to the
            // document do not carry over into the next.
            auto doc = parseDoc(xml);
            std::string out;
            ASSERT_TRUE(GenerateCode(doc->document_element(), unit, o, out).ok());
            // After the generation, which has switched the document element on.
            const std::string expected = LiteralWalk(unit, o).node(doc->document_element());
            const std::string wrapped = unit == GeneratorUnit::XMLJavaScript
                                            ? "<script type=\"text/javascript\">\r" + expected + "\r</script>"
                                            : expected;
            // The message carries the round, unit, indent and XML, so a failing project can be
            // rebuilt by hand.
            ASSERT_EQ(out, wrapped) << "round " << round << " unit " << int(unit) << " indent "
                                    << int(o.Indent) << "\n"
                                    << xml;
        }
    }
}

} // namespace
} // namespace ostrel::test
