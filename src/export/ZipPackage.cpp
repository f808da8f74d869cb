#include "export/ZipPackage.h"

#include "model/OutputFile.h"

#include <QFile>

#include <zip.h>

namespace ostrel {

namespace {

QString zipErrorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

void ZipPackage::addPart(const QString& name, const QByteArray& data)
{
    m_parts.emplace_back(name, data);
}

Result ZipPackage::write(const QString& path) const
{
    QByteArray bytes;
    if (Result r = toBytes(bytes, path); !r)
        return r;
    return writeOutputFile(path, bytes);
}

Result ZipPackage::toBytes(QByteArray& out, const QString& path) const
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        return Result::failure(QStringLiteral("Cannot build %1: %2").arg(path, text));
    }
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        const QString text = zipErrorText(&error);
        zip_source_free(buffer);
        zip_error_fini(&error);
        return Result::failure(QStringLiteral("Cannot build %1: %2").arg(path, text));
    }
    zip_error_fini(&error);
    zip_source_keep(buffer); // keep the buffer after the archive is closed, to read it back

    auto fail = [&](const QString& why) {
        zip_discard(archive);
        zip_source_free(buffer);
        return Result::failure(QStringLiteral("Cannot build %1: %2").arg(path, why));
    };
    for (const auto& [name, data] : m_parts) {
        zip_source_t* part = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        if (!part)
            return fail(QString::fromUtf8(zip_strerror(archive)));
        const QByteArray utf8Name = name.toUtf8();
        const zip_int64_t index = zip_file_add(archive, utf8Name.constData(), part, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(part);
            return fail(QString::fromUtf8(zip_strerror(archive)));
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive) < 0)
        return fail(QString::fromUtf8(zip_strerror(archive)));

    // Read the finished archive out of the memory buffer.
    QByteArray bytes;
    zip_stat_t st;
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(qsizetype(st.size));
        const zip_int64_t got = zip_source_read(buffer, bytes.data(), st.size);
        zip_source_close(buffer);
        if (got != zip_int64_t(st.size))
            bytes.clear();
    }
    zip_source_free(buffer);
    if (bytes.isEmpty())
        return Result::failure(
            QStringLiteral("Cannot build %1: the package could not be assembled.").arg(path));
    out = std::move(bytes);
    return Result::success();
}

Result ZipPackage::read(const QString& path, std::vector<std::pair<QString, QByteArray>>& parts)
{
    parts.clear();
    int errorCode = 0;
    const QByteArray localPath = QFile::encodeName(path);
    zip_t* archive = zip_open(localPath.constData(), ZIP_RDONLY, &errorCode);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        return Result::failure(QStringLiteral("Cannot open %1: %2").arg(path, text));
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0)
            continue;
        zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!f) {
            zip_close(archive);
            return Result::failure(
                QStringLiteral("Cannot read %1 in %2").arg(QString::fromUtf8(st.name), path));
        }
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got != zip_int64_t(st.size)) {
            zip_close(archive);
            return Result::failure(
                QStringLiteral("Cannot read %1 in %2").arg(QString::fromUtf8(st.name), path));
        }
        parts.emplace_back(QString::fromUtf8(st.name), data);
    }
    zip_close(archive);
    return Result::success();
}

} // namespace ostrel
