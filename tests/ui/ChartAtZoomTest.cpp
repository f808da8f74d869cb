// The chart page with "Shrink big charts to fit" off: a big chart laid out at exactly its zoom,
// of which only the part in view is drawn; what is shown, clicked and exported, and the choice
// remembered between runs.
#include "WindowTestSupport.h"

#include "chart/ChartColors.h"
#include "chart/ChartNumbers.h"
#include "chart/ChartRefresh.h"
#include "export/ExportFormat.h"
#include "export/bitmap/FullSizeExport.h"
#include "model/XmlAttributes.h"
#include "ui/ChartView.h"
#include "ui/ExportActions.h"
#include "ui/NodeInspector.h"
#include "ui/WindowMemory.h"

#include <QImageReader>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <cstring>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// 300 IFs in a row (far taller than the largest shrunk picture) and, half way down, a statement
// whose caption makes the chart several screens wide.
QByteArray bigProgram()
{
    QString xml = QStringLiteral("<Root Mode=\"0\" Caption=\"big\"><FUNCTION Mode=\"1201\" Caption=\"f\">");
    for (int i = 0; i < 300; ++i) {
        xml += QStringLiteral("<IF Mode=\"301\" Caption=\"x > %1\"><YES Mode=\"303\"><CODE Mode=\"210\" "
                              "Caption=\"step %1\"/></YES><NO Mode=\"304\"/></IF>")
                   .arg(i);
        if (i == 150)
            xml += QStringLiteral("<CODE Mode=\"210\" Caption=\"%1\"/>")
                       .arg(QStringLiteral("a very long statement ").repeated(12));
    }
    xml += QStringLiteral("</FUNCTION></Root>");
    return xml.toUtf8();
}

// The part `part` of the chart's picture at full size, drawn band by band as the command line's
// full-size export draws it.
QImage fullSizePart(pugi::xml_node chartRoot, const TVornConfig& settings, const QRect& part)
{
    FullSizeChart chart{chartRoot, settings, {}};
    EXPECT_TRUE(LayOutChartFullSize(chartRoot, settings, {}, chart.layout).ok());
    QImage out(part.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    bool past = false; // the bands below the part are not needed: the drawing stops there
    const Result r =
        drawChartBands(chart, FullSizeBandHeight, false, [&](const QImage& band, int rows, int top) {
            for (int y = std::max(top, part.top()); y < std::min(top + rows, part.bottom() + 1); ++y)
                std::memcpy(out.scanLine(y - part.top()),
                            band.constScanLine(y - top) + size_t(part.left()) * 4, size_t(part.width()) * 4);
            past = top + rows > part.bottom();
            return !past;
        });
    EXPECT_TRUE(r.ok() || past) << r.error().toStdString();
    return out;
}

class ChartAtZoomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        openText(f, bigProgram().constData());
        w().setShrinkToFit(false);
    }
    TMainForm& w() { return *f.window; }
    TVornConfig shownSettings()
    {
        TVornConfig settings = w().settings();
        settings.Zoom = float(double(settings.Zoom) * w().chartPixelRatio());
        return settings;
    }
    // The part of the chart page's picture, scrolled into view first.
    QImage shown(const QRect& part)
    {
        w().chartView()->ensureImageRectVisible(part);
        QApplication::processEvents();
        return w().chartView()->imageWidget()->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
    }
    WindowFixture f;
};

TEST_F(ChartAtZoomTest, ThePartInViewEqualsTheSamePartOfTheFullSizePicture)
{
    const ChartDrawing& drawing = w().drawing();
    ASSERT_TRUE(drawing.viewport);
    EXPECT_TRUE(drawing.image.isNull());
    EXPECT_EQ(drawing.scale, shownSettings().Zoom);
    const QSize size = drawing.size;
    ASSERT_GT(size.height(), 4 * MaxChartHeight);
    ASSERT_GT(size.width(), 3 * w().chartView()->viewport()->width());
    // The scroll bars reach the whole chart.
    EXPECT_GE(w().chartView()->verticalScrollBar()->maximum(),
              size.height() - w().chartView()->viewport()->height());
    EXPECT_GE(w().chartView()->horizontalScrollBar()->maximum(),
              size.width() - w().chartView()->viewport()->width());

    // The top left, parts in the middle at odd offsets (the long statement's row), and the bottom
    // right corner.
    const pugi::xml_node wide = f.at({0, 151});
    const int wideRow = int(roundHalfEven(readChartBox(wide).Y));
    const std::vector<QRect> parts{QRect(0, 0, 320, 200),
                                   QRect(size.width() / 2 - 157, wideRow - 93, 331, 211),
                                   QRect(size.width() / 3 + 5, size.height() / 2 + 7, 300, 250),
                                   QRect(size.width() - 300, size.height() - 240, 300, 240)};
    for (const QRect& part : parts) {
        const QImage onScreen = shown(part);
        // Only about a screenful is kept, never the whole chart.
        const QRect kept = w().drawing().viewport->kept();
        EXPECT_LT(qint64(kept.width()) * kept.height(), qint64(size.width()) * size.height() / 8);
        EXPECT_EQ(onScreen, fullSizePart(w().chartRoot(), shownSettings(), part))
            << part.x() << "," << part.y();
    }

    // The picture exported as shown is the chart at full size.
    const QString path = f.dir.filePath(QStringLiteral("shown.png"));
    const Result written = w().exportActions().write(*findExportFormat(QStringLiteral("png")), path);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    EXPECT_EQ(QImageReader(path).size(), size);
}

TEST_F(ChartAtZoomTest, ClicksFarDownSelectFrameAndToggleTheFigure)
{
    const pugi::xml_node target = f.at({0, 290}); // the long statement stands before it
    const QPoint at = f.figureTop(target);
    ASSERT_GT(at.y(), 4 * MaxChartHeight);
    w().chartView()->ensureImageRectVisible(QRectF(at - QPoint(50, 50), QSizeF(100, 100)));
    f.clickChart(at);
    EXPECT_EQ(w().currentNode(), target);
    EXPECT_EQ(w().inspector()->values().caption, QStringLiteral("x > 289"));

    // The frame turns the white at its corner into the selection colour.
    const ChartBox b = readChartBox(target);
    const ScaledLengths& l = w().drawing().lengths;
    const double left = roundHalfEven(b.X - b.E - double(l.BW));
    const QPoint corner(int(left - double(l.SH) / 2) + 1, int(b.Y - double(l.SV) / 2) + 1);
    const std::uint32_t bgr = resolvedColorValue(w().settings().SelectedColor);
    EXPECT_EQ(shown(QRect(corner, QSize(1, 1))).pixel(0, 0) & 0xFFFFFFu,
              qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)) & 0xFFFFFFu);

    // A double click collapses it; Ctrl and the wheel zoom in and the chart stays at its zoom.
    f.doubleClickChart(f.figureTop(target));
    EXPECT_EQ(attrQString(target, "Expanded"), QStringLiteral("False"));
    const QSize before = w().drawing().size;
    w().zoomAt(true, QPoint(100, 100));
    EXPECT_FLOAT_EQ(w().drawing().scale, shownSettings().Zoom);
    EXPECT_GT(w().drawing().size.height(), before.height() * 1.15);
    EXPECT_TRUE(w().drawing().image.isNull());
    f.clickChart(f.figureTop(target));
    EXPECT_EQ(w().currentNode(), target);
}

TEST_F(ChartAtZoomTest, TurningItBackOnShrinksTheChartAgain)
{
    w().setShrinkToFit(true);
    EXPECT_TRUE(w().actions().menuShrinkToFit->isChecked());
    EXPECT_FALSE(w().drawing().viewport);
    EXPECT_LE(w().drawing().image.height(), MaxChartHeight);
    EXPECT_LT(w().drawing().scale, shownSettings().Zoom);
}

TEST(ShrinkToFitMemoryTest, TheChoiceIsRememberedBetweenRuns)
{
    QTemporaryDir dir;
    const QString memoryFile = dir.filePath(QStringLiteral("window.ini"));
    const auto memory = [&] {
        return std::make_shared<WindowMemory>(std::make_unique<QSettings>(memoryFile, QSettings::IniFormat));
    };
    {
        TMainForm window(dir.filePath(QStringLiteral("Options.ini")));
        window.setMemory(memory());
        EXPECT_TRUE(window.shrinksToFit());
        EXPECT_TRUE(window.actions().menuShrinkToFit->isChecked());
        window.actions().menuShrinkToFit->trigger();
        EXPECT_FALSE(window.shrinksToFit());
        EXPECT_TRUE(window.drawing().viewport);
    }
    TMainForm again(dir.filePath(QStringLiteral("Options.ini")));
    again.setMemory(memory());
    EXPECT_FALSE(again.shrinksToFit());
    EXPECT_FALSE(again.actions().menuShrinkToFit->isChecked());
    EXPECT_TRUE(again.drawing().viewport);
    again.actions().menuShrinkToFit->trigger();
    EXPECT_TRUE(memory()->shrinkCharts());
}

} // namespace
} // namespace ostrel::test
