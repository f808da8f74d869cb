#include "export/svg/ExportSvg.h"

#include "chart/DrawNode.h"
#include "export/StoredChartBox.h"
#include "export/svg/SvgSurface.h"
#include "model/OutputFile.h"

#include <string>

namespace ostrel {

namespace {

struct ByteWriter : pugi::xml_writer
{
    QByteArray bytes;
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), qsizetype(size));
    }
};

} // namespace

Result BuildChartSVG(pugi::xml_node chartRoot, const TVornConfig& settings, QByteArray& svg)
{
    ChartBox box;
    if (Result read = readStoredChartBox(chartRoot, box); !read)
        return read;

    const TVornConfig config = settings;
    const ScaledLengths lengths = SvgSurface::exportLengths(config);
    const long double BH = lengths.BH;
    const long double SH = lengths.SH;
    const long double SV = lengths.SV;

    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node root = doc.append_child("svg");
    // The picture is the chart's bounding box with a margin of SH left and right, START above
    // it and END plus a small margin below it.
    const long double width = static_cast<long double>(box.E) + box.W + 2 * SH;
    const long double height = static_cast<long double>(box.H) + 2 * BH + 3 * SV + 4;
    root.append_attribute("width").set_value(SvgSurface::formatNumber(double(width)).c_str());
    root.append_attribute("height").set_value(SvgSurface::formatNumber(double(height)).c_str());
    root.append_attribute("xmlns").set_value(SvgNamespace);

    SvgSurface surface(root, lengths, config);
    surface.DrawTerminator(QStringLiteral("START"), box.X, double(SV));
    surface.DrawPolyline({QPointF(box.X, double(SV + BH)), QPointF(box.X, double(2 * SV + BH))});
    const long long endY = surface.r(box.Y) + surface.r(box.H);
    surface.DrawTerminator(QStringLiteral("END"), box.X, double(endY));
    DrawNode(chartRoot, surface, lengths, config);
    if (!surface.numberError().isEmpty())
        return Result::failure(surface.numberError());

    ByteWriter writer;
    // Control characters other than tab and line breaks cannot appear in an XML 1.0 file at all,
    // not even as references, so they are left out rather than making the file unreadable.
    doc.save(writer, "", pugi::format_raw | pugi::format_skip_control_chars, pugi::encoding_utf8);
    svg = std::move(writer.bytes);
    return Result::success();
}

Result ExportChartSVG(pugi::xml_node chartRoot, const QString& fileName, const TVornConfig& settings)
{
    QByteArray svg;
    if (Result built = BuildChartSVG(chartRoot, settings, svg); !built)
        return built;
    return writeOutputFile(fileName, svg);
}

Result writeSvgExport(const ExportInput& input, const QString& path)
{
    return ExportChartSVG(input.chartRoot, path, input.settings);
}

Result renderSvgExport(const ExportInput& input, QByteArray& bytes)
{
    return BuildChartSVG(input.chartRoot, input.settings, bytes);
}

} // namespace ostrel
