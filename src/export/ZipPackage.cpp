/*
 * Reads every entry of a zip file with libzip into pairs of name and bytes. The archive is opened
 * read-only, and each entry is read whole at the uncompressed size its stat reports.
 */
#include "export/ZipPackage.h"

#include <QFile>

#include <zip.h>

namespace ostrel {

namespace {

QString zipErrorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

Result ZipPackage::read(const QString& path, std::vector<std::pair<QString, QByteArray>>& parts)
{
    parts.clear();
    int errorCode = 0;
    // libzip takes a path in the local 8-bit file-name encoding.
    const QByteArray localPath = QFile::encodeName(path);
    zip_t* archive = zip_open(localPath.constData(), ZIP_RDONLY, &errorCode);
    if (!archive) {
        zip_error_t error;
        // The error code from zip_open is turned into text, and the error struct is released
        // before the failure is returned.
        zip_error_init_with_code(&error, errorCode);
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        return Result::failure(QStringLiteral("Cannot open %1: %2").arg(path, text));
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // An entry whose stat fails is skipped rather than treated as an error.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0)
            continue;
        zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!f) {
            // The archive is closed on each failure path; parts then still holds the entries read
            // before the failure.
            zip_close(archive);
            return Result::failure(
                QStringLiteral("Cannot read %1 in %2").arg(QString::fromUtf8(st.name), path));
        }
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        // A read that returns fewer bytes than the stated size fails the whole read.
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
