// Project bytes through everything a project file meets: loading, the repair pass, saving (which
// must give strict XML that loads again to the same text), generation in every language, the
// chart refresh with a selected statement, and every export format in memory.
#include "FuzzSupport.h"

#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "codegen/CodeGenerator.h"
#include "codegen/Languages.h"
#include "export/ExportFormat.h"
#include "model/ProjectDocument.h"
#include "model/RepairNode.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace ostrel;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ProjectDocument document;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!document.loadFromText(bytes, QStringLiteral("fuzz")))
        return 0;
    RepairNode(document.root());

    const QByteArray saved = document.toText();
    if (!fuzz::isStrictXml(saved))
        fuzz::fail("a saved project is not well-formed XML 1.0");
    ProjectDocument reopened;
    if (!reopened.loadFromText(saved, QStringLiteral("saved")))
        fuzz::fail("a saved project does not load again");
    if (reopened.toText() != saved)
        fuzz::fail("a saved project reads back differently");

    for (int i = 0; i < LanguageCount; ++i) {
        std::string code;
        (void)GenerateCode(document.root(), languageItems()[i].unit, TCodeGenOptions(), code);
    }

    // The chart as the window shows it after opening, with the last statement selected.
    const pugi::xml_node root = document.root();
    SyncSubtreeExpandedAll(root);
    pugi::xml_node current = root;
    while (current.last_child())
        current = current.last_child();
    ChartDrawing drawing;
    if (!RefreshChart(root, current, TVornConfig(), {}, drawing))
        return 0;
    ExportInput input{root, TVornConfig(), drawing.image};
    input.settings.Zoom = drawing.scale;
    for (const ExportFormat& format : exportFormats()) {
        QByteArray file;
        (void)format.render(input, file);
    }
    return 0;
}
