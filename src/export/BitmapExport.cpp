/*
 * Writes the shown chart picture as BMP or PNG through QImageWriter into a QSaveFile, so the
 * target file is replaced only once the whole image is written and committed. Every failure comes
 * back as a Result that names the path.
 */
#include "export/BitmapExport.h"

#include <QImageWriter>
#include <QSaveFile>

namespace ostrel {

namespace {

Result writeImage(const ExportInput& input, const QString& path, const char* format)
{
    // A null picture fails before any file is opened.
    if (input.image.isNull())
        return Result::failure(
            QStringLiteral("Cannot write %1: there is no chart picture to export.").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result::failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    QImageWriter writer(&file, format);
    if (!writer.write(input.image)) {
        // The writer's reason is read before cancelWriting discards the partial file.
        const QString reason = writer.errorString();
        file.cancelWriting();
        return Result::failure(QStringLiteral("Cannot write %1: %2").arg(path, reason));
    }
    if (!file.commit())
        return Result::failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return Result::success();
}

} // namespace

Result writeBmpExport(const ExportInput& input, const QString& path)
{
    return writeImage(input, path, "BMP");
}

Result writePngExport(const ExportInput& input, const QString& path)
{
    return writeImage(input, path, "PNG");
}

} // namespace ostrel
