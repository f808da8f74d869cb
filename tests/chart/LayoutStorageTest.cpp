// A chart command that exports once keeps the layout's numbers beside the document instead of in
// it. Every export drawn from those numbers must be the very file drawn from the attributes, and
// the document must stay as it was read.
#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "export/ExportFormat.h"
#include "export/bitmap/FullSizeExport.h"
#include "model/NodeTree.h"
#include "model/ProjectDocument.h"
#include "model/RepairNode.h"
#include "model/XmlAttributes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Keeps a document and the drawing refreshed from it in one object, so a test can hold both for as
// long as it uses either.
struct Refreshed
{
    ProjectDocument document;
    ChartDrawing drawing;
};

// Loads, repairs and expands the project, then either lays it out full size or refreshes the whole
// chart. storage decides whether positions land in node attributes or in drawing.layout; reported
// messages are dropped.
void refresh(const QString& path, LayoutStorage storage, bool fullSize, Refreshed& out)
{
    ASSERT_TRUE(out.document.load(path).ok()) << path.toStdString();
    RepairNode(out.document.root());
    SyncSubtreeExpandedAll(out.document.root());
    const ChartReporter ignore = [](const QString&) {};
    const Result r =
        fullSize ? LayOutChartFullSize(out.document.root(), TVornConfig(), ignore, out.drawing, storage)
                 : RefreshChart(out.document.root(), pugi::xml_node(), TVornConfig(), ignore, out.drawing,
                                ChartRows::AllAtOnce, storage);
    ASSERT_TRUE(r.ok()) << path.toStdString() << ": " << r.error().toStdString();
}

// input.layout points into r.drawing, so r must outlive the returned input.
ExportInput inputOf(const Refreshed& r)
{
    ExportInput input{r.document.root(), TVornConfig(), r.drawing.image};
    input.settings.Zoom = r.drawing.scale;
    input.layout = r.drawing.layout.get();
    return input;
}

// Every example project, plus three fixtures that cover every kind, a wide SWITCH and a Word
// export.
QStringList projects()
{
    QStringList paths;
    for (const QString& name : QDir(QStringLiteral(OSTREL_EXAMPLES)).entryList({QStringLiteral("*.xml")}))
        paths << QStringLiteral(OSTREL_EXAMPLES "/") + name;
    for (const char* name : {"chart-all-kinds.xml", "svg-wide-switch.xml", "word-every-kind.xml"})
        paths << QStringLiteral(OSTREL_FIXTURES "/") + QLatin1String(name);
    return paths;
}

// Visits the subtree in document order through nextInSubtree and stops at the first node carrying
// any position or size attribute.
bool hasChartAttribute(pugi::xml_node root)
{
    for (pugi::xml_node n = root; n; n = nextInSubtree(n, root)) {
        for (const char* name : {"X", "Y", "W", "H", "E"}) {
            if (hasAttr(n, name))
                return true;
        }
    }
    return false;
}

TEST(LayoutStorage, EveryExportDrawnFromTheKeptLayoutEqualsTheOneDrawnFromTheAttributes)
{
    for (const QString& path : projects()) {
        Refreshed stored, kept;
        refresh(path, LayoutStorage::InDocument, false, stored);
        refresh(path, LayoutStorage::InDrawing, false, kept);
        // InDocument leaves drawing.layout null, while InDrawing must fill it and leave the
        // document without those attributes.
        ASSERT_EQ(stored.drawing.layout, nullptr);
        ASSERT_NE(kept.drawing.layout, nullptr);
        EXPECT_FALSE(hasChartAttribute(kept.document.root())) << path.toStdString();
        EXPECT_EQ(stored.drawing.image, kept.drawing.image) << path.toStdString();

        for (const ExportFormat& format : exportFormats()) {
            QByteArray fromAttributes, fromLayout;
            ASSERT_TRUE(format.render(inputOf(stored), fromAttributes).ok());
            ASSERT_TRUE(format.render(inputOf(kept), fromLayout).ok());
            // A PDF states when it was made, to the second: two renders may straddle a tick.
            static const QRegularExpression creationDate(QStringLiteral("/CreationDate \\(D:[0-9]+Z\\)"));
            for (QByteArray* bytes : {&fromAttributes, &fromLayout})
                *bytes = QString::fromLatin1(*bytes).replace(creationDate, QString()).toLatin1();
            EXPECT_EQ(fromAttributes, fromLayout) << path.toStdString() << " as " << format.id.toStdString();
        }
    }
}

TEST(LayoutStorage, FullSizePicturesFromTheKeptLayoutEqualThoseFromTheAttributes)
{
    QTemporaryDir dir;
    // Refreshes at full size, writes one file through the format and reads it back; an unopenable
    // file yields empty bytes.
    const auto write = [&](const QString& path, LayoutStorage storage, const ExportFormat& format) {
        Refreshed r;
        refresh(path, storage, true, r);
        if (storage == LayoutStorage::InDrawing) {
            EXPECT_FALSE(hasChartAttribute(r.document.root())) << path.toStdString();
        }
        const QString out = dir.filePath(QStringLiteral("chart.") + format.id);
        // The drawing is moved into the chart, so r.drawing is not used afterwards.
        const FullSizeChart chart{r.document.root(), TVornConfig(), std::move(r.drawing)};
        EXPECT_TRUE(format.writeFullSize(chart, out, {}).ok());
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const QString& path : projects()) {
        for (const ExportFormat& format : exportFormats()) {
            // Only formats that have a full-size writer are compared.
            if (!format.writeFullSize)
                continue;
            const QByteArray fromAttributes = write(path, LayoutStorage::InDocument, format);
            const QByteArray fromLayout = write(path, LayoutStorage::InDrawing, format);
            EXPECT_FALSE(fromLayout.isEmpty());
            EXPECT_EQ(fromAttributes, fromLayout) << path.toStdString() << " as " << format.id.toStdString();
        }
    }
}

TEST(LayoutStorage, AnExportWithoutTheNumbersIsRefused)
{
    // A document refreshed with its layout kept aside has no attributes to fall back on.
    Refreshed kept;
    refresh(projects().first(), LayoutStorage::InDrawing, false, kept);
    ExportInput input = inputOf(kept);
    // Without the kept layout, the formats that draw from positions have nothing to read, so each
    // must fail with a message that says the chart was not laid out.
    input.layout = nullptr;
    for (const char* id : {"svg", "docx", "vsdx", "pdf"}) {
        const ExportFormat* format = findExportFormat(QLatin1String(id));
        ASSERT_NE(format, nullptr);
        QByteArray bytes;
        const Result r = format->render(input, bytes);
        EXPECT_FALSE(r.ok()) << id;
        EXPECT_TRUE(r.error().contains(QLatin1String("laid out"))) << id << ": " << r.error().toStdString();
    }
}

} // namespace
} // namespace ostrel
