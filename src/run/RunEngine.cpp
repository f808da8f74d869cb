#include "run/RunEngine.h"

#include "codegen/CodeGenerator.h"
#include "codegen/LineMap.h"
#include "model/NodeKinds.h"
#include "model/NodeTree.h"
#include "model/TextLines.h"
#include "model/XmlAttributes.h"
#include "run/CompiledRunner.h"
#include "run/JavaScriptRunner.h"
#include "run/PythonRunner.h"

namespace ostrel {

namespace {

bool isBlankLine(std::string_view line)
{
    for (char c : line) {
        if ((unsigned char)c > ' ')
            return false;
    }
    return true;
}

// For each node of the map, the line where its step call goes: its first line that is not blank,
// or, for a CASE item, the one after (the first is its `case` label, where no statement may
// stand). 0 for a node that wrote nothing but blank lines.
std::vector<int> stepLinesOf(const std::string& code, const LineMap& map, pugi::xml_node root)
{
    std::vector<int> result(map.nodes().size(), 0);
    std::vector<bool> labelSeen(map.nodes().size(), false);
    const std::string_view text = code;
    size_t start = 0;
    int line = 1;
    for (size_t i = 0; i <= text.size(); ++i) {
        const size_t lineBreak = i < text.size() ? lineBreakAt(text, i) : 1;
        if (!lineBreak)
            continue;
        const int k = map.nodeIndexAt(line);
        if (k >= 0 && result[size_t(k)] == 0 && !isBlankLine(text.substr(start, i - start))) {
            if (!labelSeen[size_t(k)] && modeOf(nodeAtPath(root, map.nodes()[size_t(k)])) == ModeCaseItem)
                labelSeen[size_t(k)] = true;
            else
                result[size_t(k)] = line;
        }
        i += lineBreak - 1;
        start = i + 1;
        ++line;
    }
    return result;
}

} // namespace

std::unique_ptr<Runner> createRunner(pugi::xml_node root, const LanguageItem& language,
                                     const TCodeGenOptions& codeOptions, const RunOptions& options,
                                     QString& error)
{
    TCodeGenOptions generate = codeOptions;
    if (language.unit == GeneratorUnit::XMLJavaScript) {
        // A caption comment would stand before a CASE label, where no step call may go.
        generate.AddCaption = false;
        generate.AddComment = false;
    }
    std::string code;
    LineMap lineMap;
    if (Result r = GenerateCode(root, language.unit, generate, code, &lineMap); !r) {
        error = r.error();
        return nullptr;
    }
    switch (language.unit) {
    case GeneratorUnit::XMLPython:
        return std::make_unique<PythonRunner>(std::move(code), std::move(lineMap), options);
    case GeneratorUnit::XMLJavaScript: {
        std::vector<int> stepLines = stepLinesOf(code, lineMap, root);
        return std::make_unique<JavaScriptRunner>(std::move(code), std::move(lineMap), std::move(stepLines),
                                                  options);
    }
    default:
        return std::make_unique<CompiledRunner>(QString::fromLatin1(language.text), std::move(code),
                                                std::move(lineMap), options);
    }
}

} // namespace ostrel
