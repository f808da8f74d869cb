/*
 * Tests the SVG export of a chart root through ExportChartSVG, which writes a file, and
 * BuildChartSVG, which fills a byte array. A single Code element must give an exact reference
 * file, and the root size is checked against a formula over the stored X, Y, W, H, E attributes
 * and the zoom. Roots with missing, empty, non-numeric or absurd numbers must be refused, and
 * refusals and unwritable paths must leave existing files unchanged and create no new ones. The
 * export must also be the registry's svg entry, producing the same bytes as BuildChartSVG, and
 * render in rsvg-convert when that tool is installed.
 */
#include "export/svg/ExportSvg.h"
#include "export/ExportFormat.h"

#include "../common/MissingTool.h"
#include "SvgRenderCheck.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace ostrel;

namespace {

// Every element of the reference file opens with this namespace attribute, and every figure shares
// the stroke attributes below.
constexpr const char* NS = "xmlns=\"http://www.w3.org/2000/svg\"";
constexpr const char* STROKE = "fill=\"none\" stroke=\"black\" stroke-width=\"2\"";

// Prefixes the namespace so each element's attribute list starts exactly as the byte-for-byte
// reference requires.
std::string attrs(const char* text)
{
    return std::string(NS) + ' ' + text;
}

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// expected content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ExportChartSvg, SingleCodeElementGivesTheReferenceFileByteForByte)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<Code Mode="210" Caption="x" ShowDetailCode="2" Expanded="False"
                                     X="65" Y="64" W="100" H="44" E="0"/>)"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.svg"));
    ASSERT_TRUE(ExportChartSVG(doc.document_element(), path, TVornConfig{}));

    const std::string s = STROKE;
    // Width 130 = E 0 + W 100 + 2 × 15 and height 156 = H 44 + 2 × 24 + 3 × 20 + 4, the formula
    // the next test checks. END's rect starts at Y + H = 108.
    const std::string expected =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + "<svg width=\"130\" height=\"156\" " +
        NS + ">" +
        // START, its connector, END
        "<rect " + attrs("x=\"28\" y=\"20\" width=\"75\" height=\"24\" rx=\"12\" ry=\"12\" ") + s + "/>" +
        "<text " + attrs("x=\"65\" y=\"38\" style=\"text-anchor:middle\" font-size=\"10\">START</text>") +
        "<polyline " + attrs("points=\"65,44,65,64\" ") + s + "/>" + "<rect " +
        attrs("x=\"28\" y=\"108\" width=\"75\" height=\"24\" rx=\"12\" ry=\"12\" ") + s + "/>" + "<text " +
        attrs("x=\"65\" y=\"126\" style=\"text-anchor:middle\" font-size=\"10\">END</text>") +
        // the Code box and its connector
        "<rect " + attrs("x=\"15\" y=\"64\" width=\"100\" height=\"24\" ") + s + "/>" + "<text " +
        attrs("x=\"65\" y=\"81\" style=\"text-anchor:middle\" font-size=\"10\">Code</text>") + "<polyline " +
        attrs("points=\"65,88,65,108\" ") + s + "/>" + "</svg>";
    // The comparison is byte-for-byte, so attribute order, spacing and number formatting all
    // matter.
    EXPECT_EQ(readAll(path).toStdString(), expected);
}

TEST(ExportChartSvg, RootSizeIsFormedFromTheStoredNumbers)
{
    // Fractional metrics (a refresh at zoom 1.2) keep their fraction in the root's size; the
    // end figure sits at r(Y) + r(H).
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<Code Mode="210" ShowDetailCode="2" Expanded="False"
                                     X="78" Y="76.80000305175781" W="120.00000476837158"
                                     H="52.80000114440918" E="0.25"/>)"));
    TVornConfig cfg;
    cfg.Zoom = 1.2f;
    QByteArray svg;
    ASSERT_TRUE(BuildChartSVG(doc.document_element(), cfg, svg));
    pugi::xml_document out;
    ASSERT_TRUE(out.load_buffer(svg.constData(), size_t(svg.size())));
    pugi::xml_node root = out.child("svg");

    // The margins are the float products of 15, 20 and 24 with 1.2f, summed in long double and
    // rounded once to double. The root size must be written precisely enough to parse back to
    // exactly that double.
    const long double SH = 15 * 1.2f, SV = 20 * 1.2f, BH = 24 * 1.2f;
    const double width = double(0.25L + 120.00000476837158L + 2 * SH);
    const double height = double(52.80000114440918L + 2 * BH + 3 * SV + 4);
    EXPECT_EQ(root.attribute("width").as_double(), width);
    EXPECT_EQ(root.attribute("height").as_double(), height);
    // The size must be written in plain decimal, never in exponent form.
    EXPECT_EQ(std::string(root.attribute("width").value()).find('e'), std::string::npos);
    // END: r(76.8) + r(52.8) = 77 + 53.
    pugi::xml_node end = root.child("polyline").next_sibling("rect");
    EXPECT_STREQ(end.attribute("y").value(), "130");
    EXPECT_STREQ(end.attribute("height").value(), "29"); // r(28.8)
}

TEST(ExportChartSvg, RootWithoutUsableChartAttributesIsRefusedAndNothingIsWritten)
{
    // Each case pairs a broken root with text the error must name: X missing, E missing, W
    // non-numeric, Y empty.
    const struct
    {
        const char* xml;
        const char* mentions;
    } cases[] = {
        {R"(<Code Mode="210" Caption="x"/>)", "X"},
        {R"(<Code Mode="210" X="65" Y="64" W="100" H="44"/>)", "E"},
        {R"(<Code Mode="210" X="65" Y="64" W="wide" H="44" E="0"/>)", "wide"},
        {R"(<Code Mode="210" X="65" Y="" W="100" H="44" E="0"/>)", "Y"},
    };
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("fresh.svg"));
    const QString existing = dir.filePath(QStringLiteral("existing.svg"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous picture");
    }
    for (const auto& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.xml));
        // A refusal must create nothing at a new path and overwrite nothing at an existing one.
        for (const QString& path : {fresh, existing}) {
            const Result r = ExportChartSVG(doc.document_element(), path, TVornConfig{});
            ASSERT_FALSE(r) << c.xml;
            EXPECT_TRUE(r.error().contains(QLatin1String(c.mentions))) << r.error().toStdString();
        }
        EXPECT_FALSE(QFile::exists(fresh)) << c.xml;
        EXPECT_EQ(readAll(existing), QByteArray("previous picture")) << c.xml;
    }
    // A null root is refused as well.
    EXPECT_FALSE(ExportChartSVG(pugi::xml_node(), fresh, TVornConfig{}));
    EXPECT_FALSE(QFile::exists(fresh));
}

TEST(ExportChartSvg, UnwritablePlaceIsReported)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<Code Mode="210" X="65" Y="64" W="100" H="44" E="0"/>)"));
    QTemporaryDir dir;
    // The parent folders do not exist, and the error must name the full target path.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/chart.svg"));
    const Result r = ExportChartSVG(doc.document_element(), path, TVornConfig{});
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().contains(path));
}

TEST(ExportChartSvg, AbsurdPositionsAreRefusedInsteadOfDrawnWrong)
{
    pugi::xml_document doc;
    // 1e300 parses as a number, yet BuildChartSVG must return false and leave its output array
    // exactly as it was.
    ASSERT_TRUE(doc.load_string(R"(<Code Mode="210" X="1e300" Y="64" W="100" H="44" E="0"/>)"));
    QByteArray svg("untouched");
    EXPECT_FALSE(BuildChartSVG(doc.document_element(), TVornConfig{}, svg));
    EXPECT_EQ(svg, QByteArray("untouched"));
}

TEST(ExportChartSvg, IsTheSvgEntryOfTheExportFormats)
{
    // A file name with an upper-case extension and the bare name "svg" must find the same entry.
    const ExportFormat* f = findExportFormat(QStringLiteral("chart.SVG"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f, findExportFormat(QStringLiteral("svg")));
    EXPECT_EQ(f->filter, QStringLiteral("SVG document(*.svg)"));
    EXPECT_EQ(f->extension, QStringLiteral(".svg"));
    EXPECT_EQ(f->successMessage, QStringLiteral("\r   ---   Export SVG successfully!   ---   \r"));

    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_string(R"(<Code Mode="210" ShowDetailCode="2" X="65" Y="64" W="100" H="44" E="0"/>)"));
    ExportInput input;
    input.chartRoot = doc.document_element();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("via-registry.svg"));
    // Writing through the registry with the default settings of ExportInput must give the same
    // bytes as BuildChartSVG with those settings.
    ASSERT_TRUE(f->write(input, path));
    QByteArray direct;
    ASSERT_TRUE(BuildChartSVG(input.chartRoot, input.settings, direct));
    EXPECT_EQ(readAll(path), direct);
}

TEST(ExportChartSvg, ReferenceFileRendersInAnIndependentRenderer)
{
    if (!test::haveSvgRenderer())
        OSTREL_SKIP_WITHOUT_TOOL("rsvg-convert is not installed");
    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_string(R"(<Code Mode="210" ShowDetailCode="2" X="65" Y="64" W="100" H="44" E="0"/>)"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.svg"));
    ASSERT_TRUE(ExportChartSVG(doc.document_element(), path, TVornConfig{}));
    QString error;
    const QImage image = test::renderSvg(path, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    // The rendered size matches the root's width and height, 130 by 156.
    EXPECT_EQ(image.size(), QSize(130, 156));
    // The Code box's top edge, the connector below START and the END figure are drawn where the
    // chart put them; the margins left of the box and below END stay blank.
    EXPECT_GT(test::darkPixels(image, 20, 63, 90, 3), 80);
    EXPECT_GT(test::darkPixels(image, 63, 48, 4, 12), 10);
    EXPECT_GT(test::darkPixels(image, 30, 107, 70, 26), 100);
    // The Code box starts at x 15 and END ends at y 132, so the strip at x 0 to 11 and the rows
    // from 135 down hold no figure.
    EXPECT_EQ(test::darkPixels(image, 0, 0, 12, 156), 0);
    EXPECT_EQ(test::darkPixels(image, 0, 135, 130, 21), 0);
}
