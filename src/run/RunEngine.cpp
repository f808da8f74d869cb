/*
 * Generates the project's code with a line map and picks the runner by generator unit. Python and
 * JavaScript have runners of their own, and every other unit goes to the compiled runner, which is
 * given the language's text.
 */
#include "run/RunEngine.h"

#include "codegen/CodeGenerator.h"
#include "codegen/LineMap.h"
#include "run/CompiledRunner.h"
#include "run/JavaScriptRunner.h"
#include "run/PythonRunner.h"

namespace ostrel {

std::unique_ptr<Runner> createRunner(pugi::xml_node root, const LanguageItem& language,
                                     const TCodeGenOptions& codeOptions, const RunOptions& options,
                                     QString& error)
{
    // A copy, so the caller's generator options stay unchanged.
    TCodeGenOptions generate = codeOptions;
    if (language.unit == GeneratorUnit::XMLJavaScript) {
        // A caption comment would stand before a CASE label, where no step call may go.
        generate.AddCaption = false;
        generate.AddComment = false;
    }
    std::string code;
    LineMap lineMap;
    // On failure nothing runs, and the generator's message goes back through error.
    if (Result r = GenerateCode(root, language.unit, generate, code, &lineMap); !r) {
        error = r.error();
        return nullptr;
    }
    switch (language.unit) {
    case GeneratorUnit::XMLPython:
        return std::make_unique<PythonRunner>(std::move(code), std::move(lineMap), options);
    case GeneratorUnit::XMLJavaScript: {
        // JavaScript also needs a plan built from the code, its line map and the project tree.
        JavaScriptPlan plan = planJavaScript(code, lineMap, root);
        return std::make_unique<JavaScriptRunner>(std::move(code), std::move(lineMap), std::move(plan),
                                                  options);
    }
    default:
        return std::make_unique<CompiledRunner>(QString::fromLatin1(language.text), std::move(code),
                                                std::move(lineMap), options);
    }
}

} // namespace ostrel
