// The deepest project that loads, through every chart command on a small stack: the walks over
// the chart (metrics, placement, drawing, the expanded states, clearing the metrics, storing the
// layout) and every export keep their own stacks instead of the thread's.
#include "../common/DeepProject.h"
#include "../common/TestDocuments.h"

#include "chart/ChartMetrics.h"
#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "codegen/CodeGenerator.h"
#include "codegen/Languages.h"
#include "export/ExportFormat.h"
#include "export/bitmap/FullSizeExport.h"
#include "model/ProjectDocument.h"
#include "model/RepairNode.h"
#include "model/XmlAttributes.h"

#include <QImage>
#include <QThread>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ostrel {
namespace {

// A quarter of a megabyte: smaller than any main thread's stack (a Windows program gets 1 MB).
constexpr uint kSmallStack = 256 * 1024;

void onSmallStack(std::function<void()> work)
{
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    thread->setStackSize(kSmallStack);
    thread->start();
    ASSERT_TRUE(thread->wait());
}

int depthOf(pugi::xml_node node)
{
    int depth = 0;
    for (pugi::xml_node p = node.parent(); p && p.type() == pugi::node_element; p = p.parent())
        ++depth;
    return depth; // the children of `Root` are on level 1
}

TEST(DeepChart, EveryChartCommandRunsOnASmallStackAtTheDeepestNesting)
{
    ProjectDocument document;
    ASSERT_TRUE(document.loadFromText(test::deepestProject(), QStringLiteral("deep.xml")).ok());
    RepairNode(document.root());
    pugi::xml_node deepest = document.root();
    while (deepest.first_child())
        deepest = deepest.first_child();
    ASSERT_EQ(depthOf(deepest), MaxNestingDepth);

    onSmallStack([&] {
        SyncSubtreeExpandedAll(document.root());
        QStringList reported;
        ChartDrawing drawing;
        const Result refreshed = RefreshChart(
            document.root(), deepest, TVornConfig(), [&](const QString& m) { reported << m; }, drawing);
        ASSERT_TRUE(refreshed.ok()) << refreshed.error().toStdString();
        EXPECT_TRUE(reported.isEmpty()) << reported.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(drawing.image.isNull());
        EXPECT_LT(drawing.scale, 1.0f) << "a chart this deep is shrunk to fit";
        EXPECT_TRUE(hasAttr(deepest, "W") && hasAttr(deepest, "X"))
            << "the layout reached the deepest statement";
        EXPECT_EQ(attrTextOrEmpty(deepest, "Text"), "deepest\r\n");

        ExportInput input{document.root(), TVornConfig(), drawing.image};
        input.settings.Zoom = drawing.scale;
        for (const ExportFormat& format : exportFormats()) {
            QByteArray bytes;
            const Result r = format.render(input, bytes);
            EXPECT_TRUE(r.ok()) << format.id.toStdString() << ": " << r.error().toStdString();
            EXPECT_FALSE(bytes.isEmpty()) << format.id.toStdString();
            if (format.id == QLatin1String("png")) {
                EXPECT_EQ(QImage::fromData(bytes, "PNG").size(), drawing.image.size());
            } else if (format.id == QLatin1String("svg")) {
                QXmlStreamReader svg(bytes);
                while (!svg.atEnd())
                    svg.readNext();
                EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
            }
        }

        // What layout writes, and the project as saved, read back with every position in it.
        ProjectDocument reread;
        ASSERT_TRUE(reread.loadFromText(document.toText(), QStringLiteral("layout")).ok());
        pugi::xml_node again = reread.root();
        while (again.first_child())
            again = again.first_child();
        EXPECT_EQ(attrDouble(again, "X"), attrDouble(deepest, "X"));

        ClearNodeWHE(document.root());
        EXPECT_FALSE(hasAttr(deepest, "W"));

        for (int i = 0; i < LanguageCount; ++i) {
            std::string code;
            EXPECT_TRUE(GenerateCode(document.root(), languageItems()[i].unit, TCodeGenOptions(), code).ok());
        }

        // At full size, at the scale the refresh drew at: laid out again and drawn band by band.
        SyncSubtreeExpandedAll(document.root());
        FullSizeChart chart{document.root(), TVornConfig(), {}};
        chart.settings.Zoom = drawing.scale;
        ASSERT_TRUE(LayOutChartFullSize(document.root(), chart.settings, {}, chart.layout).ok());
        int rows = 0;
        EXPECT_TRUE(drawChartBands(chart, FullSizeBandHeight, false, [&](const QImage&, int n, int) {
                        rows += n;
                        return true;
                    }).ok());
        EXPECT_EQ(rows, chart.layout.size.height());
    });
}

TEST(DeepChart, AThreadThatDrewAndEndedLeavesTheFontsOfTheMainThreadWhole)
{
    // A font no other test draws with, so that the thread is the first to load it: the fonts a
    // thread loads die with it, and the main thread must not find them in a cache afterwards
    // when it draws text at sizes of its own.
    TVornConfig settings;
    settings.FontName = QStringLiteral("Liberation Serif");
    const auto doc = test::parseChart(R"(<F Mode="1201" Caption="Sort"><C Mode="210" Caption="x := 1;"/>
        <I Mode="301" Caption="x &gt; 0?"><Y Mode="303"><C Mode="210" Caption="y := x;"/></Y><N Mode="304"/></I></F>)");
    const pugi::xml_node root = doc->document_element();
    SyncSubtreeExpandedAll(root);
    ChartDrawing first, onMain, onThread;
    onSmallStack([&] { EXPECT_TRUE(DrawChart(root, settings, {}, first).ok()); });
    settings.Zoom = 1.37f;
    ASSERT_TRUE(DrawChart(root, settings, {}, onMain).ok());
    onSmallStack([&] { EXPECT_TRUE(DrawChart(root, settings, {}, onThread).ok()); });
    EXPECT_EQ(onMain.image, onThread.image);
}

} // namespace
} // namespace ostrel
