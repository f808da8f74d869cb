// The caption options from a settings file on the command line: off (the default) every layout,
// SVG and PNG stays byte for byte what it was before the options existed; on, the layout, the
// pictures and the SVG's look change as asked.
#include "../common/CliTestSupport.h"

#include <QCryptographicHash>
#include <QImage>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

QString projectPath(const char* name)
{
    // A "fixture:" prefix picks the test fixtures and the rest names the file: name + 8 skips
    // exactly the eight prefix characters, so "fixture:needs-repair.xml" becomes
    // fixturePath("needs-repair.xml"); any other name is taken from the examples.
    const QString file = QLatin1String(name);
    return file.startsWith(QLatin1String("fixture:")) ? fixturePath(name + 8) : examplePath(name);
}

// One project with the expected hex SHA-256 digests of its layout, SVG and PNG outputs with every
// caption option off.
struct Digest
{
    const char* project;
    const char* layout;
    const char* svg;
    const char* png;
};

// SHA-256 of the outputs as the program wrote them before the caption options were added.
const Digest kBefore[] = {
    {"bubble-sort.xml", "f0d811fec571505065f96a9d8830e3fb2c5bb12a7cd86dc815f7a28f792201d5",
     "10b0cc13cfba27273d36ff520305add21765c2de4a0806cde6351f1328e12754",
     "88e48c88eb1eb4fff79293fb69c404612396b27826c8013ed7495d2d25084a1e"},
    {"factorial.xml", "8d841bdc23490e62ec2a101fdc097eec4d12523eac701a596cea6b20d3bcdbac",
     "61a037c172ca3dad85db53d1fc3be3daf3922a90a877afb475953720b1360449",
     "f622d5804a90a9cc9239d6591958b97b76fdd39934886f28601edaf552ab826d"},
    {"file-reader.xml", "6cd0620a98ba69815637142667e7e518910ce449b316e613abf909246ec86aaf",
     "b241ce286752e1c3e7847059bfff092e462abd51f07999a51133f7ff432f69fb",
     "9c3f403e462659c05f30c3887114d11ee85b1a406a65d7083003d1267e720abd"},
    {"menu-loop.xml", "4f3cf503f9cd7206f66de20ee23611422026f404d80ebe818cade12ed0c4f3bc",
     "eee70d9ead5ad2d0d3785ccfd7e0f59ef7fe20b074b14fa29944ad289dc23557",
     "3b8c442a479f5156c568e287d4c68a93bf74e9b8404443b6d118763902ff2189"},
    {"primes.xml", "f96b5d43402e045025b2cc746f5180ba3224ad75649840f46cb9a14fdb61c557",
     "ba59bd13a4beb4b8530d0986160ccb9579d01d89b5f0fdc04e90d5ce6ca16451",
     "9dcd76368951ac01600124f9dca9f1f0cfd637dac75cbaca4b122293cb81a969"},
    {"python-primes.xml", "c5274ab5a7bee778d94dec7d4f8a47483b485f8b4483fd13bfc3a9981f281c16",
     "8937f5031753c44d3b3f6c4651640256c6ade536e4ef1289445e7b5f199e8741",
     "117bae5bee3351789260db98989a58a1df82640dfdd451a9a8d5a4ba656829d4"},
    {"fixture:chart-all-kinds.xml", "29cab0fcbe9269777ba5da753ca99792f30f4ae49f0a34c2b1203f2bdd136546",
     "a1b71a2d0a050d3558a442bae3c1ffb9f31880ccc515b7b756867c9ec28fc861",
     "92cd87fb3529c895839e36002a3f3805085e5d4b68b744efa7d8248b5654b6a1"},
    {"fixture:chart-lone-code.xml", "227334d5ca1de8ac2114fdca165c5999bb7f88765aafe201d95341338d8e9f38",
     "cb62003e56e5637b6783892c79abebb31681c0a987606ecfe16a6e48670be713",
     "20446ac609d6ec7c81c1751447821ebc6f547f3151bc8388c508713c9129d651"},
    {"fixture:function-with-if.xml", "8bbf17a89046ee4621405d39e5d73088ea0719c29f9e6b05ffed3d2d630d5485",
     "2cf51dcc64f111ac6d6acfa9a4b1a8ee44bdc9224836520f6f74fe16d854cf53",
     "c508435ad3da56dfb1bf342aba1c24247dc38ea39953a7365660231c7ba849b4"},
    {"fixture:needs-repair.xml", "772693f4c09963db4243adb7044447374297f60eaacd044961c78bba1c9a1ad9",
     "fd0f8879c33b8618c155a521deec7d6613647064aeb2df2cc510781eb9f9c8aa",
     "2ad722db3dd36744ba7a139d102450efb3266ff6caf0d16f2a435718653e395d"},
    {"fixture:svg-every-kind.xml", "12cc9b32611a85f62a2948c9c60b4797a9a25ba13bb9b8ba8650d216872678e9",
     "15401cedfd42dbb8cc79ee6cac60a8f4a1a9d60a4d00f51b5f97bb8747fff462",
     "cc4ec793b9d9a7a88e158a0371870e596fa1f078d566bcf3323b18de53694b1b"},
    {"fixture:svg-wide-switch.xml", "39cc3bae8d1a532d533ab4442296584d95fa767757141e6843a85cda5374da63",
     "e6d9d542f75430f534d895f296fb85247caf41a3a35db7d5000d37fe90750dca",
     "701c11188e6fc54637642e8a97a8dd23af30e37cfa63ed3e8783506e5ee1e529"},
    {"fixture:visio-every-kind.xml", "3b66bfeaceff2d76b95a79e9aa65c31c6ddd740099de74f72c15fce436c5d52c",
     "ff3e9dc27702878f9b3712d92fb26037ba18d55ec3e70d49508495d992b1018f",
     "1e49c065086c70994011ccabe949839e12b6ed1b731f129667ae5b5c915996af"},
    {"fixture:word-every-kind.xml", "ee3a94db5f8e39067fb87dbb9e2c16961fe81c84532063d34cf11d121122c236",
     "fd4da1200af8dc37bda5856ac9a018479bab6aaf64e70f42576d204958fe11b1",
     "9f9f93076250f382404797f343de0eb20dcde6f49214c9fe38dde98c8a6777be"},
};

QByteArray sha256(const QByteArray& bytes)
{
    // toHex gives lowercase hex, the same form as the strings in kBefore, so the two compare as
    // byte arrays.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

TEST(CaptionOptionsCli, OffEveryLayoutSvgAndPngIsWhatItWasBefore)
{
    QTemporaryDir dir;
    // All three options are set to 0 explicitly, so the test does not rest on their defaults.
    const QString off = writeFile(dir, QStringLiteral("off.ini"),
                                  "[Main]\nGrowDecisions=0\nWrapCaptions=0\nSvgScreenStyle=0\n");
    for (const Digest& d : kBefore) {
        SCOPED_TRACE(d.project);
        // The layout command writes to standard output, and that output is hashed directly.
        const QString project = projectPath(d.project);
        const CliResult layout =
            runOstrel({QStringLiteral("layout"), project, QStringLiteral("--settings"), off});
        // ASSERT_EQ returns from the whole test, so a run that fails stops every later project
        // too.
        ASSERT_EQ(layout.status, 0) << layout.err.toStdString();
        EXPECT_EQ(sha256(layout.out), QByteArray(d.layout)) << "layout";
        // The same two checks run for both pictures, each pairing a format with its expected
        // digest from the current row.
        for (const auto& [format, expected] : {std::pair{"svg", d.svg}, std::pair{"png", d.png}}) {
            // No --format is given, so the export's format follows the extension of -o; each
            // project overwrites the same two files in the temporary folder.
            const QString out = dir.filePath(QStringLiteral("chart.") + QLatin1String(format));
            const CliResult r = runOstrel({QStringLiteral("export"), project, QStringLiteral("-o"), out,
                                           QStringLiteral("--settings"), off});
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
            EXPECT_EQ(sha256(readFile(out)), QByteArray(expected)) << format;
        }
    }
}

// The numbers of the element at the path of child indexes in a `layout` output.
struct Numbers
{
    // The element's X, Y, W, H and E attributes as doubles; an attribute the element lacks reads
    // as 0.
    double X, Y, W, H, E;
};

Numbers numbersAt(const QByteArray& layout, const char* xpath)
{
    pugi::xml_document doc;
    // EXPECT rather than ASSERT: on a bad document or a missing node the test goes on, and a null
    // node's attributes all read as 0, which the later comparisons then report.
    EXPECT_TRUE(doc.load_buffer(layout.constData(), size_t(layout.size())));
    // The first element in document order that matches the XPath is the one read.
    const pugi::xml_node n = doc.select_node(xpath).node();
    EXPECT_TRUE(n) << xpath;
    return {n.attribute("X").as_double(), n.attribute("Y").as_double(), n.attribute("W").as_double(),
            n.attribute("H").as_double(), n.attribute("E").as_double()};
}

TEST(CaptionOptionsCli, TheSettingsFileTurnsEachOptionOn)
{
    QTemporaryDir dir;
    const QString project = examplePath("bubble-sort.xml");
    // Each call writes s.ini again with the given contents and lays out bubble-sort.xml with it.
    const auto layoutWith = [&](const QByteArray& ini) {
        const CliResult r = runOstrel({QStringLiteral("layout"), project, QStringLiteral("--settings"),
                                       writeFile(dir, QStringLiteral("s.ini"), ini)});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return r.out;
    };
    // The one decision the comparisons follow, found by its caption wherever it sits in the
    // layout.
    const char* decision = "//*[@Caption='Pair out of order?']";
    // All three layouts name the same font, so they differ only in the caption options.
    const Numbers fixed = numbersAt(layoutWith("[Main]\nFontName=DejaVu Sans\n"), decision);
    const Numbers grown = numbersAt(layoutWith("[Main]\nFontName=DejaVu Sans\nGrowDecisions=1\n"), decision);
    const Numbers wrapped =
        numbersAt(layoutWith("[Main]\nFontName=DejaVu Sans\nGrowDecisions=1\nWrapCaptions=6\n"), decision);
    // Growing makes the decision wider and its E larger; adding WrapCaptions=6 on top of growing
    // makes it taller and narrower than grown alone.
    EXPECT_GT(grown.W, fixed.W);
    EXPECT_GT(grown.E, fixed.E);
    EXPECT_GT(wrapped.H, grown.H);
    EXPECT_LT(wrapped.W, grown.W);

    const auto svgWith = [&](const QByteArray& ini) {
        const QString out = dir.filePath(QStringLiteral("chart.svg"));
        const CliResult r =
            runOstrel({QStringLiteral("export"), project, QStringLiteral("-o"), out,
                       QStringLiteral("--settings"), writeFile(dir, QStringLiteral("s.ini"), ini)});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return readFile(out);
    };
    // With SvgScreenStyle=1 the SVG names the font with a sans-serif fallback; without it no
    // font-family appears anywhere in the file.
    const QByteArray screen = svgWith("[Main]\nFontName=DejaVu Sans\nSvgScreenStyle=1\n");
    EXPECT_TRUE(screen.contains("font-family=\"DejaVu Sans, sans-serif\""));
    EXPECT_FALSE(svgWith("[Main]\nFontName=DejaVu Sans\n").contains("font-family"));

    // The pictures follow the layout: grown, the PNG is wider.
    const auto pngWith = [&](const QByteArray& ini) {
        const QString out = dir.filePath(QStringLiteral("chart.png"));
        const CliResult r =
            runOstrel({QStringLiteral("export"), project, QStringLiteral("-o"), out,
                       QStringLiteral("--settings"), writeFile(dir, QStringLiteral("s.ini"), ini)});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return QImage(out);
    };
    // Both pictures come from the same project and settings except GrowDecisions, so the width is
    // the only thing compared.
    EXPECT_GT(pngWith("[Main]\nGrowDecisions=1\n").width(), pngWith("[Main]\n").width());
}

} // namespace
} // namespace ostrel::test
