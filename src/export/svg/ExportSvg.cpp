#include "export/svg/ExportSvg.h"

#include "chart/DrawNode.h"
#include "export/StoredChartBox.h"
#include "export/svg/SvgSurface.h"
#include "model/OutputStream.h"

#include <QIODevice>

#include <string>

namespace ostrel {

namespace {

// Writes the document into `out`, handing it on to `device` chunk by chunk when there is one;
// `written` says whether the device took all of it.
Result writeChartSvg(pugi::xml_node chartRoot, const TVornConfig& settings, const ChartLayout* layout,
                     QByteArray& out, QIODevice* device, bool& written)
{
    written = true;
    ChartBox box;
    if (Result read = readStoredChartBox(chartRoot, box, layout); !read)
        return read;

    const TVornConfig config = settings;
    const ScaledLengths lengths = SvgSurface::exportLengths(config);
    const long double BH = lengths.BH;
    const long double SH = lengths.SH;
    const long double SV = lengths.SV;

    // The picture is the chart's bounding box with a margin of SH left and right, START above
    // it and END plus a small margin below it.
    const long double width = static_cast<long double>(box.E) + box.W + 2 * SH;
    const long double height = static_cast<long double>(box.H) + 2 * BH + 3 * SV + 4;
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?><svg width=\"");
    out.append(SvgSurface::formatNumber(double(width)));
    out.append("\" height=\"");
    out.append(SvgSurface::formatNumber(double(height)));
    out.append("\" xmlns=\"").append(SvgNamespace).append("\">");

    // The elements are written as they are drawn; characters an XML file cannot hold are left out
    // of the texts on the way.
    SvgSurface surface(out, lengths, config, device);
    surface.DrawTerminator(QStringLiteral("START"), box.X, double(SV));
    surface.DrawPolyline({QPointF(box.X, double(SV + BH)), QPointF(box.X, double(2 * SV + BH))});
    const long long endY = surface.r(box.Y) + surface.r(box.H);
    surface.DrawTerminator(QStringLiteral("END"), box.X, double(endY));
    DrawNode(chartRoot, surface, lengths, config, layout);
    if (!surface.numberError().isEmpty())
        return Result::failure(surface.numberError());
    out.append("</svg>");
    written = surface.flush();
    return Result::success();
}

} // namespace

Result BuildChartSVG(pugi::xml_node chartRoot, const TVornConfig& settings, QByteArray& svg,
                     const ChartLayout* layout)
{
    QByteArray bytes;
    bool written = true;
    if (Result r = writeChartSvg(chartRoot, settings, layout, bytes, nullptr, written); !r)
        return r;
    svg = std::move(bytes);
    return Result::success();
}

Result ExportChartSVG(pugi::xml_node chartRoot, const QString& fileName, const TVornConfig& settings,
                      const ChartLayout* layout)
{
    // A chart without usable positions is refused before any file is touched.
    ChartBox box;
    if (Result read = readStoredChartBox(chartRoot, box, layout); !read)
        return read;
    OutputStream out(fileName);
    if (Result r = out.open(); !r)
        return r;
    QByteArray chunk;
    bool written = true;
    const Result drawn = writeChartSvg(chartRoot, settings, layout, chunk, &out.device(), written);
    if (!drawn || !written) {
        const Result failed = drawn ? out.writeFailure() : drawn;
        out.cancel();
        return failed;
    }
    return out.commit();
}

Result writeSvgExport(const ExportInput& input, const QString& path)
{
    return ExportChartSVG(input.chartRoot, path, input.settings, input.layout);
}

Result renderSvgExport(const ExportInput& input, QByteArray& bytes)
{
    return BuildChartSVG(input.chartRoot, input.settings, bytes, input.layout);
}

} // namespace ostrel
