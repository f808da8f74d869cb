// Shapes the insertion commands never create: a template that needs a missing child stops the
// whole generation with a message naming the node, and nothing is produced.
#include "CodeGenTestSupport.h"

#include <QThread>

namespace ostrel::test {
namespace {

struct BrokenCase
{
    const char* what;
    const char* body;
    const char* named; // what the message must contain
};

const BrokenCase kBroken[] = {
    {"IF without its NO branch", "<IF Mode='301' Caption='lonely'><Y Mode='303'/></IF>",
     "<IF> \"lonely\" at path 0/1"},
    {"IF without children", "<IF Mode='301' Caption='bare'/>", "<IF> \"bare\""},
    {"FOR without body", "<FOR Mode='501' Caption='loop'/>", "<FOR> \"loop\""},
    {"WHILE without body", "<W Mode='601' Caption='w'/>", "<W> \"w\""},
    {"REPEAT without body", "<R Mode='701' Caption='r'/>", "<R> \"r\""},
    {"TRY without except part", "<T Mode='901' Caption='t'><B Mode='217'/></T>", "<T> \"t\""},
    {"SWITCH without children", "<S Mode='801' Caption='s'/>", "<S> \"s\""},
    {"Mode that is no number", "<X Mode='abc' Caption='odd'/>", "<X> \"odd\""},
};

TEST(GeneratorFailure, MissingChildrenFailNamingTheNodeInEveryLanguage)
{
    for (const BrokenCase& c : kBroken) {
        SCOPED_TRACE(c.what);
        const std::string xml =
            std::string("<Root Mode='0' Source='R'><F Mode='1201' Source='f()'><C Mode='210'/>") + c.body +
            "</F></Root>";
        for (GeneratorUnit unit : kAllUnits) {
            auto doc = parseDoc(xml);
            std::string out = "previous";
            const Result r = GenerateCode(doc->document_element(), unit, options(), out);
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(out.empty()) << out;
            EXPECT_NE(r.error().toStdString().find(c.named), std::string::npos) << r.error().toStdString();
        }
    }
}

TEST(GeneratorFailure, ABrokenNodeThatIsDisabledIsNeverReached)
{
    const std::string xml =
        "<Root Mode='0' Source='R'><IF Mode='301' Enabled='False'/><X Mode='x' Enabled='0'/></Root>";
    EXPECT_EQ(generate(xml), crlf({"R", ""}));
}

// A chain of nested statements as deep as a project may be.
std::string deepChain(int depth)
{
    std::string xml = "<Root Mode='0' Caption='deep' Source='R'>";
    for (int i = 1; i < depth; i += 2)
        xml += "<I Mode='301' Caption='c' Source='x'><Y Mode='303'>";
    xml += "<C Mode='210' Source='leaf;'/>";
    for (int i = 1; i < depth; i += 2)
        xml += "</Y><N Mode='304'/></I>";
    return xml + "</Root>";
}

TEST(DeepDocuments, GenerateOnASmallStack)
{
    // 4000 levels is the deepest a file may nest; generation must not need the call stack for it.
    const std::string xml = deepChain(3999);
    for (GeneratorUnit unit : {GeneratorUnit::XMLCpp, GeneratorUnit::XMLPascal}) {
        Result result = Result::failure(QStringLiteral("not run"));
        std::string out;
        auto doc = parseDoc(xml);
        std::unique_ptr<QThread> worker(QThread::create(
            [&] { result = GenerateCode(doc->document_element(), unit, options(1, false, false), out); }));
        worker->setStackSize(256 * 1024);
        worker->start();
        worker->wait();
        ASSERT_TRUE(result.ok()) << result.error().toStdString();
        // The leaf stands one indent deeper per IF.
        EXPECT_NE(out.find("\r\n" + spaces(1999) + "leaf;\r\n"), std::string::npos);
        EXPECT_EQ(out.substr(out.size() - 7), "[c]\r\n\r\n");
    }
}

} // namespace
} // namespace ostrel::test
