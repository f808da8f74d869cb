#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// The most a settings file may hold: Ostrel's own are a few hundred bytes.
inline constexpr qint64 MaxSettingsFileSize = qint64(1) << 20;

// Reads a settings file into `bytes`. Only a regular file of at most MaxSettingsFileSize bytes is
// read: a FIFO would keep the program waiting for a writer, and a device such as /dev/zero never
// ends. The result names the file and the reason when it cannot be used; a missing file gives
// empty bytes and success unless `mustExist`.
Result readSettingsBytes(const QString& path, QByteArray& bytes, bool mustExist);

// A small INI file: sections in brackets, "key=value" lines. Keys and section names match
// without regard to case, as Windows INI files do. Lines this class does not understand and keys
// it is not asked about are kept as they are when the file is written back.
class IniFile
{
public:
    // A missing, unusable or unreadable file gives an empty INI file; `status`, when given, says
    // why a file that exists could not be used (see readSettingsBytes).
    static IniFile read(const QString& path, Result* status = nullptr);
    // The INI file held in the bytes (UTF-8, any line breaks, an optional byte order mark).
    static IniFile parse(const QByteArray& bytes);

    std::optional<QString> value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    // Writes the whole file; false with a reason when it cannot be written.
    bool write(const QString& path, QString* error = nullptr) const;

private:
    // Index of the section header line, or -1.
    int findSection(const QString& section) const;
    // Index of the key's line inside the section starting at `header`, or -1.
    int findKey(int header, const QString& key) const;

    QStringList m_lines;
};

} // namespace ostrel
