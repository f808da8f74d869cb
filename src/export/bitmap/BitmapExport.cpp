/*
 * Encodes the chart picture carried in the export input as BMP or PNG with QImageWriter, either
 * into a byte array or into a file. Encoding always goes to a memory buffer first, so writeImage
 * writes the file only when encoding succeeded.
 */
#include "export/bitmap/BitmapExport.h"

#include "model/OutputStream.h"

#include <QBuffer>
#include <QImageWriter>

namespace ostrel {

namespace {

Result encodeImage(const ExportInput& input, const char* format, QByteArray& bytes)
{
    // The message starts in lower case because writeImage appends it after "Cannot write <path>:".
    if (input.image.isNull())
        return Result::failure(QStringLiteral("there is no chart picture to export."));
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(input.image))
        return Result::failure(writer.errorString());
    // The caller's bytes change only on success.
    bytes = std::move(encoded);
    return Result::success();
}

Result writeImage(const ExportInput& input, const QString& path, const char* format)
{
    QByteArray bytes;
    if (Result r = encodeImage(input, format, bytes); !r)
        return Result::failure(QStringLiteral("Cannot write %1: %2").arg(path, r.error()));
    return writeOutputFile(path, bytes);
}

} // namespace

Result renderBmpExport(const ExportInput& input, QByteArray& bytes)
{
    return encodeImage(input, "BMP", bytes);
}

Result renderPngExport(const ExportInput& input, QByteArray& bytes)
{
    return encodeImage(input, "PNG", bytes);
}

Result writeBmpExport(const ExportInput& input, const QString& path)
{
    return writeImage(input, path, "BMP");
}

Result writePngExport(const ExportInput& input, const QString& path)
{
    return writeImage(input, path, "PNG");
}

} // namespace ostrel
