// Every construct in the C-family text and in Delphi, each shown on a small statement.
#include "CodeGenTestSupport.h"

namespace ostrel::test {
namespace {

// One construct: name is used as the trace label, body is the XML put under Root, and the two
// vectors hold the expected C++ and Delphi lines without their line ends.
struct ConstructCase
{
    const char* name;
    const char* body; // children of Root
    std::vector<std::string> cLines;
    std::vector<std::string> delphiLines;
};

// Root's Source "R" is what starts every expected output.
std::string underRoot(const char* body)
{
    return std::string("<Root Mode='0' Caption='' Source='R'>") + body + "</Root>";
}

// Builds the expected text: "R" and an empty line for the Root, then each line ending in CR LF,
// the last one included.
std::string joined(const std::vector<std::string>& lines)
{
    std::string out = "R\r\n\r\n";
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// Captions off, so that only the constructs and their end markers show; indent 2.
const ConstructCase kCases[] = {
    {"if",
     "<IF Mode='301' Caption='c' Source='x&gt;0'><Y Mode='303'><C Mode='210' Source='a;'/></Y>"
     "<N Mode='304'><C Mode='210' Source='b;'/></N></IF>",
     {"if (x>0)", "{", "  a;", "}", "else", "{", "  b;", "};  //end of IF [c]"},
     {"if x>0 then begin", "  a;", "end else begin", "  b;", "end;  //end of IF [c]"}},
    {"for",
     "<FOR Mode='501' Caption='c' Source='i=0;i&lt;n;i++'><B Mode='217'><C Mode='210' Source='a;'/>"
     "<C Mode='210' Source='b;'/></B></FOR>",
     {"for (i=0;i<n;i++)", "{", "  a;", "  b;", "};  //end of FOR [c]"},
     {"for i=0;i<n;i++ do begin", "  a;", "  b;", "end;  //end of FOR [c]"}},
    {"while",
     "<W Mode='601' Caption='c' Source='go'><B Mode='217'><C Mode='210' Source='a;'/></B></W>",
     {"while (go)", "{", "  a;", "};  //end of WHILE [c]"},
     {"while go do begin", "  a;", "end;  //end of WHILE [c]"}},
    {"repeat ends with a semicolon in both",
     "<R Mode='701' Caption='c' Source='done'><B Mode='217'><C Mode='210' Source='a;'/></B></R>",
     {"do", "{", "  a;", "} while (done);"},
     {"repeat", "  a;", "until done;"}},
    {"switch with a case item and the default part last",
     "<S Mode='801' Caption='c' Source='k'>"
     "<I Mode='804' Caption='i' Source='1'><C Mode='210' Source='a;'/><C Mode='210' Source='b;'/></I>"
     "<D Mode='805' Caption='default' Source='default'><C Mode='210' Source='d;'/></D></S>",
     {"switch (k)", "{", "  case 1 : ", "  {", "    a;", "    b;", "  };  //end of CASE ITEM [i]",
      "  default :", "    d;", "};  //end of switch [c]"},
     {"case k of", "  1 : begin", "    a;", "    b;", "  end;  //end of CASE ITEM [i]", "else", "  d;",
      "end;  //end of CASE [c]"}},
    {"try takes the catch line from its except part, not from its own source",
     "<T Mode='901' Caption='c' Source='unused'><B Mode='217'><C Mode='210' Source='a;'/></B>"
     "<E Mode='903' Caption='Except' Source='on E: Exception do'><C Mode='210' Source='h;'/></E></T>",
     {"TRY ", "{", "  a;", "}", "CATCH (on E: Exception do)", "{", "  h;", "};  //end of TRY [c]"},
     {"try ", "  a;", "on E: Exception do", "  h;", "end;  //end of TRY [c]"}},
    {"function is followed by an empty line",
     "<F Mode='1201' Caption='f' Source='int f()'><C Mode='210' Source='a;'/><C Mode='210' Source='b;'/></F>",
     {"int f()", "{", "  a;", "  b;", "};", ""},
     {"int f()", "begin", "  a;", "  b;", "end;", ""}},
    {"set, code and jumps stand at their parent's level",
     "<S Mode='216'><C Mode='210' Source='a;'/><B Mode='1003' Source='break;'/><N Mode='1004' "
     "Source='continue;'/>"
     "<X Mode='1005' Source='return;'/></S>",
     {"a;", "break;", "continue;", "return;"},
     {"a;", "break;", "continue;", "return;"}},
    {"empty loop body gives the opening brace straight before the end marker",
     "<FOR Mode='501' Caption='c' Source=';;'><B Mode='217'/></FOR>",
     {"for (;;)", "{", "};  //end of FOR [c]"},
     {"for ;; do begin", "end;  //end of FOR [c]"}},
    {"Delphi except part with an empty source leaves an empty line",
     "<T Mode='901' Caption='c'><B Mode='217'/><E Mode='903' Source=''/></T>",
     {"TRY ", "{", "}", "CATCH ()", "{", "};  //end of TRY [c]"},
     {"try ", "", "end;  //end of TRY [c]"}},
    {"header lines keep the source as stored, blanks included",
     "<W Mode='601' Caption='c' Source=' a &amp;&amp; b '><B Mode='217'/></W>",
     {"while ( a && b )", "{", "};  //end of WHILE [c]"},
     {"while  a && b  do begin", "end;  //end of WHILE [c]"}},
};

// With indent 2 and no caption or comment lines, only the construct text and its end markers show;
// the Pascal unit is expected to give the Delphi lines.
TEST(ConstructTemplates, EachConstructInCppAndDelphi)
{
    for (const ConstructCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string xml = underRoot(c.body);
        EXPECT_EQ(generate(xml, GeneratorUnit::XMLCpp, options(2, false, false)), joined(c.cLines));
        EXPECT_EQ(generate(xml, GeneratorUnit::XMLPascal, options(2, false, false)), joined(c.delphiLines));
    }
}

TEST(ConstructTemplates, SwitchNestingMatchesTheNewSwitchShapeInBothLanguages)
{
    // As New SWITCH and New CASE create it: an item before the default part, each holding a code.
    const std::string xml =
        underRoot("<CASE Mode='801' Caption='var' Source='var' Comment=''>"
                  "<CODE Mode='804' Caption='value' Source='value' Comment=''>"
                  "<code Mode='210' Caption='code' Source='x := 1;' Comment=''/></CODE>"
                  "<CASE Mode='805' Caption='default' Source='default' Comment=''>"
                  "<code Mode='210' Caption='code' Source='x := 0;' Comment=''/></CASE></CASE>");
    // options(4) keeps captions and comments on, so each element's Caption appears as a "//" line
    // before its code; an empty Comment adds no line. Inside the default part the code is indented
    // one level deeper than the "default :" line.
    EXPECT_EQ(
        generate(xml, GeneratorUnit::XMLCpp, options(4)),
        joined({"//var", "switch (var)", "{", "    //value", "    case value : ", "    {", "        //code",
                "        x := 1;", "    };  //end of CASE ITEM [value]", "    default :", "    //default",
                "        //code", "        x := 0;", "};  //end of switch [var]", ""}));
    // Delphi prints the default part's code at the level of the case items and "else" at the
    // level of "case".
    EXPECT_EQ(generate(xml, GeneratorUnit::XMLPascal, options(4)),
              joined({"//var", "case var of", "    //value", "    value : begin", "        //code",
                      "        x := 1;", "    end;  //end of CASE ITEM [value]", "else", "    //default",
                      "    //code", "    x := 0;", "end;  //end of CASE [var]", ""}));
}

// Each listed mode is expected to have no template, including -1 and 4242; the element then gives
// only its caption and comment lines, and its child's "inner;" does not appear.
TEST(ConstructTemplates, KindsWithoutTemplateGiveOnlyTheirCaptionAndCommentLines)
{
    for (int mode : {-1, 302, 305, 503, 602, 603, 702, 902, 1002, 214, 905, 4242}) {
        SCOPED_TRACE(mode);
        const std::string xml =
            underRoot(("<X Mode='" + std::to_string(mode) +
                       "' Caption='cap' Comment='note' Source='src;'><C Mode='210' Source='inner;'/></X>")
                          .c_str());
        // The JavaScript unit is left out of this check; every other unit must give the same two
        // lines.
        for (GeneratorUnit unit : kAllUnits) {
            if (unit == GeneratorUnit::XMLJavaScript)
                continue;
            EXPECT_EQ(generate(xml, unit), joined({"//cap", "//note"}));
        }
    }
}

} // namespace
} // namespace ostrel::test
