#include "WordTestSupport.h"

#include "chart/ChartMetrics.h"
#include "chart/ChartPlacement.h"
#include "export/ZipPackage.h"
#include "model/XmlAttributes.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace ostrel::test {

namespace {

// Only MeasureText matters to the metrics.
class FixedPitchSurface : public ChartSurface
{
public:
    void DrawPolyline(const std::vector<QPointF>&) override {}
    void FillPolygon(const std::vector<QPointF>&, std::int32_t) override {}
    void DrawArrowHead(double, double, bool) override {}
    void DrawDecision(const QString&, double, double) override {}
    void DrawBox(const QString&, bool, double, double, double, double) override {}
    void DrawTextBox(const QString&, double, double, double, double) override {}
    void DrawTerminator(const QString&, double, double) override {}
    void DrawLoopShape(const QString&, LoopShapeKind, bool, double, double) override {}
    void DrawLabel(const QString&, double, double, double, double) override {}
    QSizeF MeasureText(const QString& text) override
    {
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QStringList lines = t.split(QLatin1Char('\n'));
        qsizetype longest = 0;
        for (const QString& l : lines)
            longest = std::max(longest, l.size());
        return {7.0 * double(longest), 10.0 * double(lines.size())};
    }
};

float orDefault(std::int32_t value, float zoom, float fallback)
{
    const float product = float(value) * zoom;
    return product == 0.0f ? fallback : product;
}

} // namespace

std::unique_ptr<pugi::xml_document> loadFixture(const char* name)
{
    auto doc = std::make_unique<pugi::xml_document>();
    const std::string path = std::string(OSTREL_FIXTURES) + "/" + name;
    const pugi::xml_parse_result parsed = doc->load_file(path.c_str());
    EXPECT_TRUE(parsed) << path << ": " << parsed.description();
    return doc;
}

void layOutChart(pugi::xml_node root, const TVornConfig& settings)
{
    FixedPitchSurface measure;
    ScaledLengths lengths;
    lengths.BW = orDefault(settings.BaseWidth, settings.Zoom, 80);
    lengths.BH = orDefault(settings.BaseHeight, settings.Zoom, 30);
    lengths.SH = orDefault(settings.SpaceHorz, settings.Zoom, 20);
    lengths.SV = orDefault(settings.SpaceVert, settings.Zoom, 20);
    ClearNodeWHE(root);
    MetricsContext context{measure, lengths, settings.DefaultShowDetail, {}};
    NodeWHE whe;
    ASSERT_TRUE(GetNodeWHE(root, context, whe).ok());
    setAttrDouble(root, "X", double(lengths.SH) + whe.E + lengths.BW);
    setAttrDouble(root, "Y", 2.0 * lengths.SV + lengths.BH);
    SetNodeXY(root, lengths);
}

std::map<QString, QByteArray> readPackage(const QString& path)
{
    std::vector<std::pair<QString, QByteArray>> parts;
    const Result read = ZipPackage::read(path, parts);
    EXPECT_TRUE(read.ok()) << read.error().toStdString();
    return {parts.begin(), parts.end()};
}

int countElements(const pugi::xml_document& xml, const char* name)
{
    return int(xml.select_nodes((std::string("//") + name).c_str()).size());
}

QString paragraphTexts(pugi::xml_node root)
{
    QStringList paragraphs;
    for (const pugi::xpath_node& p : root.select_nodes("w:p")) {
        QString text;
        for (const pugi::xpath_node& t : p.node().select_nodes(".//w:t"))
            text += QString::fromUtf8(t.node().text().get());
        paragraphs << text;
    }
    return paragraphs.join(QLatin1Char('\n'));
}

} // namespace ostrel::test
