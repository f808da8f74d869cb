/*
 * Keeps the chosen language index as the LanguageID key of section [Main] through IniFile. Reading
 * checks the number against LanguageCount; writing changes only that key.
 */
#include "settings/LanguageSetting.h"

#include "codegen/Languages.h"
#include "settings/IniFile.h"
#include "settings/TVornConfig.h"

namespace ostrel {

namespace {

const QString kSection = QStringLiteral("Main");
const QString kKey = QStringLiteral("LanguageID");

} // namespace

std::optional<int> readLanguageId(const QString& iniPath)
{
    const std::optional<QString> text = IniFile::read(iniPath).value(kSection, kKey);
    if (!text)
        return std::nullopt;
    const std::optional<long long> value = parseIniInteger(*text);
    // A value that is not an integer or is outside 0 to LanguageCount - 1, such as -1, counts as
    // absent.
    if (!value || *value < 0 || *value >= LanguageCount)
        return std::nullopt;
    return int(*value);
}

Result writeLanguageId(const QString& iniPath, int index)
{
    // A file that cannot be read gives an empty INI here, so the write then holds only this key.
    IniFile ini = IniFile::read(iniPath);
    ini.setValue(kSection, kKey, QString::number(index));
    QString error;
    if (!ini.write(iniPath, &error))
        return Result::failure(QStringLiteral("Cannot write %1: %2").arg(iniPath, error));
    return Result::success();
}

} // namespace ostrel
