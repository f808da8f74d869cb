// Charts at full size: laid out at exactly the zoom asked, drawn band by band from one walk and
// streamed into PNG and BMP files, equal to the picture drawn whole.
#include "../common/TestDocuments.h"

#include "chart/ChartNumbers.h"
#include "chart/ChartRefresh.h"
#include "chart/ChartSync.h"
#include "export/bitmap/FullSizeExport.h"
#include "model/ProjectDocument.h"
#include "model/RepairNode.h"
#include "model/XmlAttributes.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

void openExample(ProjectDocument& doc, const char* name)
{
    EXPECT_TRUE(doc.load(QStringLiteral(OSTREL_EXAMPLES "/") + QString::fromLatin1(name)).ok());
    RepairNode(doc.root());
    SyncSubtreeExpandedAll(doc.root());
}

FullSizeChart fullSize(pugi::xml_node root, float zoom)
{
    FullSizeChart chart{root, TVornConfig{}, {}};
    chart.settings.Zoom = zoom;
    EXPECT_TRUE(LayOutChartFullSize(root, chart.settings, {}, chart.layout).ok());
    return chart;
}

// The bands put together again.
QImage assembled(const FullSizeChart& chart, int bandHeight, bool bottomUp)
{
    QImage whole(chart.layout.size, QImage::Format_RGB32);
    whole.fill(Qt::red);
    QPainter painter(&whole);
    EXPECT_TRUE(drawChartBands(chart, bandHeight, bottomUp, [&](const QImage& band, int rows, int top) {
                    painter.drawImage(QPoint(0, top), band, QRect(0, 0, band.width(), rows));
                    return true;
                }).ok());
    return whole;
}

TEST(FullSize, LaysOutAtTheZoomAskedWhereTheRefreshWouldShrink)
{
    // Six hundred plain statements in a row: far taller than the largest screen picture.
    QString xml = QStringLiteral("<Root Mode=\"0\" Caption=\"r\">");
    for (int i = 0; i < 600; ++i)
        xml += QStringLiteral("<CODE Mode=\"210\" Caption=\"s%1\" ShowDetailCode=\"2\"/>").arg(i);
    xml += QStringLiteral("</Root>");
    const auto doc = test::parseChart(xml.toUtf8().constData());
    const pugi::xml_node root = doc->document_element();
    SyncSubtreeExpandedAll(root);
    ChartDrawing shrunk;
    ASSERT_TRUE(DrawChart(root, TVornConfig{}, {}, shrunk).ok());
    EXPECT_LT(shrunk.scale, 0.5f);

    for (const float zoom : {1.0f, 1.5f}) {
        SyncSubtreeExpandedAll(root);
        const FullSizeChart chart = fullSize(root, zoom);
        EXPECT_FLOAT_EQ(chart.layout.scale, zoom);
        const ScaledLengths l = chartLengths(TVornConfig{}, zoom);
        // Every statement one box and one gap below the one before, from the root's top.
        const double step = double(l.BH) + double(l.SV);
        int i = 0;
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling(), ++i) {
            const ChartBox b = readChartBox(c);
            EXPECT_NEAR(b.Y, readChartBox(root).Y + i * step, 1.0) << i;
            EXPECT_NEAR(b.H, step, 1.0);
        }
        const ChartBox r = readChartBox(root);
        EXPECT_EQ(chart.layout.size.height(),
                  roundToInt32(r.H + 2.0 * double(l.SV) + 2.0 * (double(l.BH) + double(l.SV))));
        EXPECT_GT(chart.layout.size.height(), MaxChartHeight);
    }
}

TEST(FullSize, BandsEqualThePictureDrawnWholePixelForPixel)
{
    for (const char* example : {"menu-loop.xml", "file-reader.xml", "primes.xml"}) {
        SCOPED_TRACE(example);
        ProjectDocument doc;
        openExample(doc, example);
        ChartDrawing whole;
        ASSERT_TRUE(DrawChart(doc.root(), TVornConfig{}, {}, whole).ok());
        SyncSubtreeExpandedAll(doc.root());
        const FullSizeChart chart = fullSize(doc.root(), 1.0f);
        ASSERT_EQ(chart.layout.size, whole.image.size());
        // Bands far thinner than the figures, so that boxes, diamonds and captions are cut by
        // many band edges, from the top and from the bottom.
        for (const auto& [height, bottomUp] :
             {std::pair{37, false}, std::pair{256, false}, std::pair{53, true}}) {
            const QImage bands = assembled(chart, height, bottomUp);
            int differ = 0;
            QPoint first(-1, -1);
            for (int y = 0; y < bands.height(); ++y) {
                for (int x = 0; x < bands.width(); ++x) {
                    if (bands.pixel(x, y) != whole.image.pixel(x, y)) {
                        if (!differ)
                            first = QPoint(x, y);
                        ++differ;
                    }
                }
            }
            EXPECT_EQ(differ, 0) << "bands of " << height << ", first at " << first.x() << "," << first.y();
        }
    }
}

// Counts the pixels that differ, and where the first one is.
std::pair<int, QPoint> difference(const QImage& a, const QImage& b)
{
    int differ = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) && differ++ == 0)
                first = QPoint(x, y);
        }
    }
    return {differ, first};
}

TEST(FullSize, BandsDrawTheLinesOfTallCaptionsThatCrossThemAndNoneIsMissing)
{
    // A decision grown to hold a caption of 300 lines, a box whose long caption wraps and is cut
    // by the box, and a statement after them: each band draws only the lines that reach into it,
    // and the bands still make up the picture drawn whole.
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("line %1 \u00e9\u0301 gypq \u05e9\u05dc\u05d5\u05dd").arg(i);
    QStringList words;
    for (int i = 0; i < 400; ++i)
        words << QStringLiteral("word%1").arg(i);
    QString xml = QStringLiteral("<Root Mode=\"0\" Caption=\"r\"><IF Mode=\"301\" Caption=\"%1\">"
                                 "<YES Mode=\"303\"/><ELSE Mode=\"304\"/></IF>"
                                 "<CODE Mode=\"210\" Caption=\"%2\" ShowDetailCode=\"2\"/>"
                                 "<CODE Mode=\"210\" Caption=\"after\" ShowDetailCode=\"2\"/></Root>")
                      .arg(lines.join(QStringLiteral("&#10;")), words.join(QLatin1Char(' ')));
    const auto doc = test::parseChart(xml.toUtf8().constData());
    const pugi::xml_node root = doc->document_element();
    TVornConfig settings;
    settings.GrowDecisions = true;
    SyncSubtreeExpandedAll(root);
    ChartDrawing whole;
    ASSERT_TRUE(DrawChart(root, settings, {}, whole).ok());
    ASSERT_EQ(whole.scale, 1.0f) << "the picture is drawn whole at its own size";
    SyncSubtreeExpandedAll(root);
    FullSizeChart chart{root, settings, {}};
    ASSERT_TRUE(LayOutChartFullSize(root, settings, {}, chart.layout).ok());
    ASSERT_EQ(chart.layout.size, whole.image.size());
    EXPECT_GT(chart.layout.size.height(), 300 * 10) << "the decision holds every line";
    for (const auto& [height, bottomUp] : {std::pair{1, false}, std::pair{37, false}, std::pair{64, true}}) {
        const auto [differ, first] = difference(assembled(chart, height, bottomUp), whole.image);
        EXPECT_EQ(differ, 0) << "bands of " << height << ", first at " << first.x() << "," << first.y();
    }
}

TEST(FullSize, StreamedFilesHoldThePicture)
{
    ProjectDocument doc;
    openExample(doc, "bubble-sort.xml");
    ChartDrawing whole;
    ASSERT_TRUE(DrawChart(doc.root(), TVornConfig{}, {}, whole).ok());
    SyncSubtreeExpandedAll(doc.root());
    const FullSizeChart chart = fullSize(doc.root(), 1.0f);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("chart.png")),
                  bmp = dir.filePath(QStringLiteral("chart.bmp"));
    std::vector<double> progress;
    ASSERT_TRUE(writeFullSizePng(chart, png, [&](double done) {
                    progress.push_back(done);
                    return true;
                }).ok());
    ASSERT_TRUE(writeFullSizeBmp(chart, bmp).ok());
    const QImage expected = whole.image.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_EQ(QImage(bmp).convertToFormat(QImage::Format_RGB32), expected);
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);

    // A stop asked for by the progress leaves no file behind.
    const QString stopped = dir.filePath(QStringLiteral("stopped.png"));
    EXPECT_FALSE(writeFullSizePng(chart, stopped, [](double) { return false; }).ok());
    EXPECT_FALSE(QFileInfo::exists(stopped));
}

TEST(FullSize, APictureBeyondWhatTheFormatHoldsIsRefusedWithItsSizeBeforeAnythingIsWritten)
{
    // A flat run of statements at the largest lengths and zoom: about 2 * 10^7 rows each, so that
    // 120 of them pass the 2^31 - 1 rows a PNG header can say.
    QByteArray xml = "<Root Mode=\"0\" Caption=\"tall\">";
    for (int i = 0; i < 120; ++i)
        xml += "<CODE Mode=\"210\" Caption=\"s\" Source=\"s;\"/>";
    ProjectDocument doc;
    ASSERT_TRUE(doc.loadFromText(xml + "</Root>", QStringLiteral("tall.xml")).ok());
    RepairNode(doc.root());
    SyncSubtreeExpandedAll(doc.root());
    FullSizeChart chart{doc.root(), TVornConfig{}, {}};
    chart.settings.BaseHeight = MaxChartSize;
    chart.settings.SpaceVert = MaxChartSize;
    chart.settings.Zoom = 1000.0f;
    ASSERT_TRUE(LayOutChartFullSize(doc.root(), chart.settings, {}, chart.layout).ok());
    ASSERT_GT(chart.layout.fullHeight, 2147483647.0);

    QTemporaryDir dir;
    for (const char* name : {"tall.png", "tall.bmp"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        bool drawn = false;
        const auto progress = [&](double) {
            drawn = true;
            return false;
        };
        const Result r = QString::fromLatin1(name).endsWith(QLatin1String(".png"))
                             ? writeFullSizePng(chart, path, progress)
                             : writeFullSizeBmp(chart, path, progress);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().startsWith(QStringLiteral("Cannot write %1: ").arg(path)))
            << r.error().toStdString();
        EXPECT_TRUE(
            r.error().contains(QStringLiteral(" by %1 pixels").arg(chart.layout.fullHeight, 0, 'f', 0)))
            << r.error().toStdString();
        EXPECT_FALSE(drawn);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(FullSize, BandsOfAnyWidthStayWithinTheirMemoryDownToOneRow)
{
    // Widths from an ordinary chart to the widest a PNG may be: the band pictures that take turns
    // hold FullSizeBandMemory at most together, or one row of one picture where even that is more.
    for (const int width : {1, 4000, 262144, 1300000, 4194304, 5155590, 16777216, 100000000, 2147483647}) {
        SCOPED_TRACE(width);
        const int pictures = bandPicturesFor(width, 4);
        const int rows = bandHeightFor(width, pictures);
        EXPECT_GE(pictures, 1);
        EXPECT_GE(rows, 1);
        const qint64 bytes = qint64(pictures) * rows * width * 4;
        if (pictures > 1 || rows > 1) {
            EXPECT_LE(bytes, FullSizeBandMemory);
        }
        if (width <= 4000) {
            EXPECT_EQ(pictures, 4);
            EXPECT_EQ(rows, FullSizeBandHeight);
        }
    }
}

} // namespace
} // namespace ostrel
