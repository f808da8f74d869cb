#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// A small INI file: sections in brackets, "key=value" lines. Keys and section names match
// without regard to case, as Windows INI files do. Lines this class does not understand and keys
// it is not asked about are kept as they are when the file is written back.
class IniFile
{
public:
    // A missing or unreadable file (or one larger than any input Ostrel reads) gives an empty INI
    // file.
    static IniFile read(const QString& path);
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
