#include "VisioTestSupport.h"

#include "chart/ChartMetrics.h"
#include "chart/ChartPlacement.h"
#include "model/XmlAttributes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel::test {

namespace {

// Only the metrics measure, and only the text of detailed Code elements.
class FixedPitchSurface final : public ChartSurface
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
        const QStringList lines = text.split(QLatin1Char('\r'));
        qsizetype longest = 0;
        for (const QString& l : lines)
            longest = std::max(longest, l.trimmed().size());
        return QSizeF(7.0 * double(longest), 10.0 * double(lines.size()));
    }
};

} // namespace

std::unique_ptr<pugi::xml_document> parseChart(const char* xml)
{
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result r = doc->load_string(xml);
    EXPECT_TRUE(r) << r.description();
    return doc;
}

std::unique_ptr<pugi::xml_document> loadFixture(const char* fileName)
{
    auto doc = std::make_unique<pugi::xml_document>();
    const QByteArray path =
        QFile::encodeName(QStringLiteral(OSTREL_FIXTURES "/") + QString::fromUtf8(fileName));
    const pugi::xml_parse_result r = doc->load_file(path.constData());
    EXPECT_TRUE(r) << fileName << ": " << r.description();
    return doc;
}

void layOut(pugi::xml_node root, const TVornConfig& settings)
{
    auto scaled = [&](std::int32_t v, float fallback) {
        const float p = float(v) * settings.Zoom;
        return p == 0.0f ? fallback : p;
    };
    const ScaledLengths lengths{scaled(settings.BaseWidth, 80), scaled(settings.BaseHeight, 30),
                                scaled(settings.SpaceHorz, 20), scaled(settings.SpaceVert, 20)};
    FixedPitchSurface measure;
    const MetricsContext context{measure, lengths, settings.DefaultShowDetail, {}};
    ClearNodeWHE(root);
    NodeWHE whe;
    ASSERT_TRUE(GetNodeWHE(root, context, whe).ok());
    setAttrDouble(root, "X", double(lengths.SH) + whe.E + lengths.BW);
    setAttrDouble(root, "Y", 2.0 * lengths.SV + lengths.BH);
    SetNodeXY(root, lengths);
}

QString scratchFolder(const char* name)
{
    QDir dir(QDir::tempPath() + QStringLiteral("/ostrel-visio-tests/") + QString::fromUtf8(name));
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}

} // namespace ostrel::test
