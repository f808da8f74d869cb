// Source text through the readers: the first byte picks the language, the rest is the code. An
// import either fails with a place inside the text or gives a tree of the shapes every other part
// relies on, which saves as strict XML and generates code in its language.
#include "FuzzSupport.h"

#include "codegen/CodeGenerator.h"
#include "codegen/Languages.h"
#include "import/ImportSource.h"
#include "model/NodeKinds.h"
#include "model/ProjectDocument.h"
#include "model/XmlAttributes.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace ostrel;

namespace {

// The fixed parts of the compound statements, as the chart and the generator expect them.
void checkShapes(pugi::xml_node root)
{
    std::vector<pugi::xml_node> todo{root};
    while (!todo.empty()) {
        const pugi::xml_node n = todo.back();
        todo.pop_back();
        const int mode = modeOf(n);
        const int count = childCount(n);
        if (mode == ModeIf &&
            (count != 2 || modeOf(childAt(n, 0)) != ModeYes || modeOf(childAt(n, 1)) != ModeElse))
            fuzz::fail("an IF without exactly its YES and NO branches");
        if ((mode == ModeFor || mode == ModeWhile || mode == ModeRepeat) &&
            (count != 1 || modeOf(childAt(n, 0)) != ModeCircleSet))
            fuzz::fail("a loop without exactly its body");
        if (mode == ModeTry && (count != 2 || modeOf(childAt(n, 0)) != ModeCircleSet ||
                                (modeOf(childAt(n, 1)) != ModeCatch && modeOf(childAt(n, 1)) != ModeFinally)))
            fuzz::fail("a TRY without exactly its body and EXCEPT or FINALLY part");
        if (mode == ModeSwitch) {
            if (count == 0 || modeOf(n.last_child()) != ModeCaseDefault)
                fuzz::fail("a SWITCH whose last part is not the default part");
            for (pugi::xml_node c = n.first_child(); c != n.last_child(); c = c.next_sibling()) {
                if (modeOf(c) != ModeCaseItem)
                    fuzz::fail("a SWITCH part before the default part that is no CASE item");
            }
        }
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            todo.push_back(c);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const LanguageItem& language = languageItems()[data[0] % LanguageCount];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    ProjectDocument document;
    const Result r = importSourceBytes(bytes, language, QStringLiteral("fuzz"), document.xml());
    if (!r) {
        static const QRegularExpression place(QStringLiteral("^[0-9]+:[0-9]+: \\S"));
        if (!place.match(r.error()).hasMatch())
            fuzz::fail("an import error without its line and column");
        if (document.root())
            fuzz::fail("a failed import left a tree behind");
        return 0;
    }
    checkShapes(document.root());
    if (!fuzz::isStrictXml(document.toText()))
        fuzz::fail("an imported project is not well-formed XML 1.0");
    std::string code;
    if (!GenerateCode(document.root(), language.unit, TCodeGenOptions(), code))
        fuzz::fail("an imported project cannot be generated");
    return 0;
}
