#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace ostrel {

// Reading a zip package (a .docx or .vsdx) back; ZipWriter writes them.
class ZipPackage
{
public:
    // Reads every part of an existing package (used to check written files), each with its path
    // inside the package.
    static Result read(const QString& path, std::vector<std::pair<QString, QByteArray>>& parts);
};

} // namespace ostrel
