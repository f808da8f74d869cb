#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace ostrel {

// A zip package built in memory (the parts of a .docx or .vsdx) and written in one go: the
// target file is replaced only by a complete package.
class ZipPackage
{
public:
    // `name` is the part's path inside the package without a leading slash ("word/document.xml").
    void addPart(const QString& name, const QByteArray& data);
    const std::vector<std::pair<QString, QByteArray>>& parts() const { return m_parts; }

    // The whole package; `name` names it in messages.
    Result toBytes(QByteArray& bytes, const QString& name) const;
    Result write(const QString& path) const;

    // Reads every part of an existing package (used to check written files).
    static Result read(const QString& path, std::vector<std::pair<QString, QByteArray>>& parts);

private:
    std::vector<std::pair<QString, QByteArray>> m_parts;
};

} // namespace ostrel
