/*
 * Reads, edits and writes small INI files while keeping their text line for line. parse splits the
 * bytes into m_lines, findSection and findKey scan that list, value and setValue read or replace
 * single lines, and write joins the lines again with CRLF. readSettingsBytes guards the read, so
 * only a regular file within the size limit reaches readInputFile. No index is kept beside the
 * lines, so every lookup scans from the top.
 */
#include "settings/IniFile.h"

#include "model/InputFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace ostrel {

namespace {

// At least two characters, so a lone "[" is not taken as both the start and the end; "[]" passes
// with an empty name.
bool isSectionHeader(const QString& line, QString* name = nullptr)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

} // namespace

Result readSettingsBytes(const QString& path, QByteArray& bytes, bool mustExist)
{
    bytes.clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        // A dangling symlink counts as an error even when the file is optional.
        if (!mustExist && !info.isSymLink())
            return Result::success();
        // The system's own reason: a missing file, a link into nowhere, a folder that cannot be read.
        return readInputFile(path, bytes, MaxSettingsFileSize);
    }
    if (info.isDir())
        return Result::failure(QStringLiteral("Cannot read settings file %1: it is a folder").arg(path));
    if (!info.isFile())
        return Result::failure(
            QStringLiteral("Cannot read settings file %1: it is not a regular file").arg(path));
    // The size comes from the file info, before any byte is read.
    if (info.size() > MaxSettingsFileSize)
        return Result::failure(
            QStringLiteral("Cannot read settings file %1: it holds more than 1 MB, more than a settings file "
                           "does")
                .arg(path));
    return readInputFile(path, bytes, MaxSettingsFileSize);
}

IniFile IniFile::read(const QString& path, Result* status)
{
    QByteArray bytes;
    // An empty path means no file at all: success with an empty INI, and readSettingsBytes is not
    // called.
    Result r = path.isEmpty() ? Result::success() : readSettingsBytes(path, bytes, false);
    if (status)
        *status = r;
    if (!r)
        return IniFile();
    return parse(bytes);
}

IniFile IniFile::parse(const QByteArray& bytes)
{
    IniFile ini;
    QString text = QString::fromUtf8(bytes);
    // The byte order mark is dropped so that the first line, often a section header, still
    // matches.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // CRLF is replaced before a lone CR; the other order would turn each CRLF into two breaks and
    // add blank lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ini.m_lines = text.split(QLatin1Char('\n'));
    // A trailing newline leaves an empty last element; dropping it stops write from adding a blank
    // line on every round trip.
    if (!ini.m_lines.isEmpty() && ini.m_lines.last().isEmpty())
        ini.m_lines.removeLast();
    return ini;
}

int IniFile::findSection(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        // The first matching header wins; a later section with the same name is never searched.
        if (isSectionHeader(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::findKey(int header, const QString& key) const
{
    // The scan stops at the next header, so a key is found only in its own section.
    for (int i = header + 1; i < m_lines.size() && !isSectionHeader(m_lines[i]); ++i) {
        const QString& line = m_lines[i];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without '=' and lines starting with ';' are skipped.
        if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';')))
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const int header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const int at = findKey(header, key);
    if (at < 0)
        return std::nullopt;
    const QString& line = m_lines[at];
    // Everything after the first '=' is the value, so "a=b=c" gives "b=c".
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    // Written without spaces around '='; a replaced line is rewritten whole.
    const QString line = key + QLatin1Char('=') + value;
    int header = findSection(section);
    if (header < 0) {
        // A missing section is appended at the end of the file, with the key under it.
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(line);
        return;
    }
    const int at = findKey(header, key);
    if (at >= 0) {
        m_lines[at] = line;
        return;
    }
    // Append after the section's last key, before any blank lines that separate it from the next.
    int end = header + 1;
    while (end < m_lines.size() && !isSectionHeader(m_lines[end]))
        ++end;
    // Example: header at 0, key at 1, blank at 2, next header at 3: end runs to 3, then steps back
    // to 2, so the key goes in at index 2, before the blank line.
    while (end > header + 1 && m_lines[end - 1].trimmed().isEmpty())
        --end;
    m_lines.insert(end, line);
}

bool IniFile::write(const QString& path, QString* error) const
{
    QSaveFile file(path);
    // A writable settings file in a folder that takes no new files is written in place; the
    // whole text is ready before the file is opened.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray out;
    for (const QString& line : m_lines) {
        out += line.toUtf8();
        // Every line is ended with CRLF, whatever breaks the file had when it was read.
        out += "\r\n";
    }
    // A short write and a failed commit are both reported with the file's error text.
    if (file.write(out) != out.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ostrel
