/*
 * Builds the project's XML in one pass. It writes the openings of the compound statements in turn,
 * then a SET holding the detailed CODE, then the closings in reverse order so that each closing
 * matches its opening.
 */
#include "DeepProject.h"

#include "model/ProjectDocument.h"

#include <iterator>

namespace ostrel::test {

QByteArray deepestProject()
{
    // open enters the construct down to its first part. close ends that part and adds the others,
    // each with one statement; WHILE, FOR and REPEAT have only the one part.
    struct Construct
    {
        const char* open;
        const char* close;
    };
    const Construct constructs[] = {
        {R"(<WHILE Mode="601" Caption="w"><circle Mode="217">)", "</circle></WHILE>"},
        {R"(<IF Mode="301" Caption="i"><YES Mode="303">)",
         R"(</YES><NO Mode="304"><CODE Mode="210" Caption="no"/></NO></IF>)"},
        {R"(<FOR Mode="501" Caption="f"><circle Mode="217">)", "</circle></FOR>"},
        {R"(<SWITCH Mode="801" Caption="s"><CASE Mode="804" Caption="1">)",
         R"(</CASE><DEFAULT Mode="805" Caption="d"><CODE Mode="210" Caption="c"/></DEFAULT></SWITCH>)"},
        {R"(<REPEAT Mode="701" Caption="r"><circle Mode="217">)", "</circle></REPEAT>"},
        {R"(<TRY Mode="901" Caption="t"><circle Mode="217">)",
         R"(</circle><EXCEPT Mode="903" Caption="e"><CODE Mode="210" Caption="x"/></EXCEPT></TRY>)"},
    };
    // Each construct takes two levels; a SET and its statement take the last two.
    const int count = (MaxNestingDepth - 2) / 2;
    QByteArray xml = R"(<Root Mode="0" Caption="deep">)";
    // i % 6 cycles through WHILE, IF, FOR, SWITCH, REPEAT and TRY. With a MaxNestingDepth of 20
    // there would be 9 constructs taking 18 levels, and the SET and CODE would make 20.
    for (int i = 0; i < count; ++i)
        xml += constructs[i % std::size(constructs)].open;
    xml += R"(<SET Mode="216" Caption="set"><CODE Mode="210" Caption="deepest" ShowDetailCode="1"/></SET>)";
    for (int i = count - 1; i >= 0; --i)
        xml += constructs[i % std::size(constructs)].close;
    return xml + "</Root>";
}

} // namespace ostrel::test
