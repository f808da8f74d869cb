// Settings text through reading (every value within what the chart takes), writing (which must
// read back to the same settings) and a refresh of a chart with every kind of statement.
#include "FuzzSupport.h"

#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "model/ProjectDocument.h"
#include "settings/IniFile.h"
#include "settings/TVornConfig.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace ostrel;

namespace {

// One function holding one of each statement kind the chart draws, with a two-line caption (the
// &#13;&#10; entities) and both ShowDetailCode values 1 and 2, so that a refresh with whatever
// settings were read meets each kind of frame and text.
const char kChart[] = R"(<Root Mode="0" Caption="all">
<FUNCTION Mode="1201" Caption="f">
<CODE Mode="210" Caption="first line&#13;&#10;second line" ShowDetailCode="1"/>
<CODE Mode="210" Caption="plain" ShowDetailCode="2"/>
<IF Mode="301" Caption="if"><YES Mode="303"><BREAK Mode="1003" Caption="b"/></YES><NO Mode="304"/></IF>
<FOR Mode="501" Caption="for"><circle Mode="217"><CONTINUE Mode="1004" Caption="c"/></circle></FOR>
<WHILE Mode="601" Caption="while"><circle Mode="217"><CODE Mode="210" Caption="w"/></circle></WHILE>
<REPEAT Mode="701" Caption="repeat"><circle Mode="217"><CODE Mode="210" Caption="r"/></circle></REPEAT>
<SWITCH Mode="801" Caption="switch"><CASE Mode="804" Caption="1"><CODE Mode="210" Caption="one"/></CASE>
<CASE Mode="804" Caption="2"/><DEFAULT Mode="805" Caption="default"><EXIT Mode="1005" Caption="e"/></DEFAULT></SWITCH>
<TRY Mode="901" Caption="try"><circle Mode="217"><CODE Mode="210" Caption="t"/></circle>
<EXCEPT Mode="903" Caption="except"><CODE Mode="210" Caption="x"/></EXCEPT></TRY>
</FUNCTION></Root>)";

// Created in LLVMFuzzerInitialize rather than at static initialisation, so it comes after
// fuzz::startApplication; the one folder serves every input.
std::unique_ptr<QTemporaryDir> workDir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    workDir = std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Any bytes at all are parsed as INI text, so ReadSettings itself has to bring every value
    // into range.
    const TVornConfig settings =
        ReadSettings(IniFile::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    // The four lengths the layout adds up; each must lie in 0 to MaxChartSize, whatever the text
    // held.
    for (const std::int32_t length :
         {settings.BaseWidth, settings.BaseHeight, settings.SpaceHorz, settings.SpaceVert}) {
        if (length < 0 || length > MaxChartSize)
            fuzz::fail("a chart size outside 0 to MaxChartSize was read");
    }
    // Reading may neither move the zoom off 1 nor turn the detail default off, whatever keys the
    // text names.
    if (settings.Zoom != 1.0f || !settings.DefaultShowDetail)
        fuzz::fail("reading settings left the zoom or the detail default changed");

    const QString path = workDir->filePath(QStringLiteral("Options.ini"));
    // Removed first so that a file left by the previous input can never be what is read back.
    QFile::remove(path);
    if (!WriteSettings(path, settings))
        fuzz::fail("the settings could not be written");
    // The round trip through a real file: write, read again, and compare with the settings read
    // from the fuzz bytes.
    if (!(ReadSettings(path) == settings))
        fuzz::fail("written settings read back differently");

    ProjectDocument document;
    if (!document.loadFromText(QByteArray(kChart), QStringLiteral("chart")))
        fuzz::fail("the chart does not load");
    const pugi::xml_node root = document.root();
    // Expanded in full, as the window shows a project right after opening.
    SyncSubtreeExpandedAll(root);
    ChartDrawing drawing;
    // Selected: the WHILE, whose frame takes the selection colour.
    if (!RefreshChart(root, root.first_child().child("WHILE"), settings, {}, drawing))
        fuzz::fail("the chart could not be drawn");
    return 0;
}
