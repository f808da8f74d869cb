/*
 * Maps the TVornConfig record to and from section [Main] of Options.ini. ReadSettings starts from
 * the record's defaults and lets a small Reader overwrite each field whose key parses as an
 * integer, narrowing or clamping the value as the field needs. WriteSettings and
 * WriteOneFunctionAtATime read the current file, set their own keys and write it back, so keys
 * they do not own survive. The chart style is read before GrowDecisions and WrapCaptions, because
 * their defaults depend on it.
 */
#include "settings/TVornConfig.h"

#include "settings/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace ostrel {

namespace {

const QString kSection = QStringLiteral("Main");

// Holds a reference to the INI file, so it must not outlive it. Every read goes to [Main], and a
// key that is missing or not an integer leaves the field unchanged.
struct Reader
{
    const IniFile& ini;

    std::optional<long long> integer(const char* key) const
    {
        auto v = ini.value(kSection, QString::fromLatin1(key));
        return v ? parseIniInteger(*v) : std::nullopt;
    }
    void read(const char* key, std::int32_t& field) const
    {
        if (auto v = integer(key))
            field = std::int32_t(std::uint32_t(std::uint64_t(*v))); // as a 32-bit integer
    }
    // A chart size: a hand-edited file may hold any number, but the chart works with sizes from 0
    // (which its fallback lengths replace) to MaxChartSize only.
    void readSize(const char* key, std::int32_t& field) const
    {
        read(key, field);
        // The clamp runs whatever read did, so the field is in range even when the key is missing.
        field = std::clamp(field, 0, MaxChartSize);
    }
    void readLow8(const char* key, std::uint8_t& field) const
    {
        if (auto v = integer(key))
            field = std::uint8_t(std::uint64_t(*v) & 0xFF);
    }
    void readBool(const char* key, bool& field) const
    {
        if (auto v = integer(key))
            field = std::int32_t(std::uint32_t(std::uint64_t(*v))) != 0;
    }
};

} // namespace

std::optional<long long> parseIniInteger(const QString& text)
{
    QString t = text.trimmed();
    bool negative = false;
    // The sign comes before the prefix, so "-$10" is -16; a second sign after the prefix is
    // rejected below.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        t.remove(0, 1);
        base = 16;
    } else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        t.remove(0, 2);
        base = 16;
    }
    // Rejects, for example, "$" alone, "--5" and "0x-1".
    if (t.isEmpty() || t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
        return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    // Integer keys are 32-bit: decimal values must fit a signed one, hexadecimal an unsigned one.
    if (!ok || (base == 10 && magnitude > (negative ? 2147483648ULL : 2147483647ULL)) ||
        (base == 16 && magnitude > 0xFFFFFFFFULL))
        return std::nullopt;
    // The magnitude is at most 0xFFFFFFFF here, so the cast and the negation stay in range.
    return negative ? -(long long)magnitude : (long long)magnitude;
}

bool defaultGrowDecisions(ChartStyles style)
{
    return style == ChartStyles::Readable;
}

std::int32_t defaultWrapCaptions(ChartStyles style)
{
    return style == ChartStyles::Readable ? 30 : 0;
}

void setChartStyle(TVornConfig& config, ChartStyles style)
{
    // Example: switching from Classic to Readable with GrowDecisions false (Classic's default)
    // turns it on; if the user had turned it on in Classic, it stays on.
    if (config.GrowDecisions == defaultGrowDecisions(config.ChartStyle))
        config.GrowDecisions = defaultGrowDecisions(style);
    if (config.WrapCaptions == defaultWrapCaptions(config.ChartStyle))
        config.WrapCaptions = defaultWrapCaptions(style);
    // Set last, because the checks above compare against the old style's defaults.
    config.ChartStyle = style;
}

TVornConfig ReadSettings(const QString& path)
{
    return ReadSettings(IniFile::read(path));
}

TVornConfig ReadSettings(const QString& path, Result& status)
{
    return ReadSettings(IniFile::read(path, &status));
}

TVornConfig ReadSettings(const IniFile& ini)
{
    TVornConfig c;
    // Zoom is never read from the file, so every session starts at 1.
    c.Zoom = 1.0f;
    const Reader r{ini};
    r.readSize("BaseWidth", c.BaseWidth);
    r.readSize("BaseHeight", c.BaseHeight);
    r.readSize("SpaceHorz", c.SpaceHorz);
    r.readSize("SpaceVert", c.SpaceVert);
    r.read("LineColor", c.LineColor);
    r.read("IFColor", c.IFColor);
    r.read("SelectedColor", c.SelectedColor);
    if (auto name = ini.value(kSection, QStringLiteral("FontName")))
        c.FontName = *name;
    r.read("FontColor", c.FontColor);
    r.readLow8("FontSize", c.FontSize);
    r.readLow8("Indent", c.Indent);
    r.readBool("AddCaption", c.AddCaption);
    r.readBool("AddComment", c.AddComment);
    // The style comes first: it decides what the two caption keys mean when they are missing.
    std::int32_t style = 0;
    r.read("ChartStyle", style);
    // Any value other than 1 reads as Classic.
    c.ChartStyle = style == 1 ? ChartStyles::Readable : ChartStyles::Classic;
    c.GrowDecisions = defaultGrowDecisions(c.ChartStyle);
    c.WrapCaptions = defaultWrapCaptions(c.ChartStyle);
    r.readBool("GrowDecisions", c.GrowDecisions);
    r.read("WrapCaptions", c.WrapCaptions);
    // Clamped after reading, so a negative value becomes 0 (never wrap).
    c.WrapCaptions = std::clamp(c.WrapCaptions, 0, MaxWrapColumns);
    r.readBool("SvgScreenStyle", c.SvgScreenStyle);
    r.readBool("OneFunctionAtATime", c.OneFunctionAtATime);
    // Set after reading and never stored in the file.
    c.DefaultShowDetail = true;
    return c;
}

bool WriteSettings(const QString& path, const TVornConfig& c)
{
    IniFile ini = IniFile::read(path);
    // Every value is written in decimal, so a hexadecimal entry becomes decimal after a save.
    auto put = [&](const char* key, long long v) {
        ini.setValue(kSection, QString::fromLatin1(key), QString::number(v));
    };
    put("Indent", c.Indent);
    put("BaseWidth", c.BaseWidth);
    put("BaseHeight", c.BaseHeight);
    put("SpaceVert", c.SpaceVert);
    put("SpaceHorz", c.SpaceHorz);
    put("LineColor", c.LineColor);
    put("IFColor", c.IFColor);
    put("SelectedColor", c.SelectedColor);
    ini.setValue(kSection, QStringLiteral("FontName"), c.FontName);
    put("FontSize", c.FontSize);
    put("FontColor", c.FontColor);
    put("AddCaption", c.AddCaption ? 1 : 0);
    put("AddComment", c.AddComment ? 1 : 0);
    put("GrowDecisions", c.GrowDecisions ? 1 : 0);
    put("WrapCaptions", c.WrapCaptions);
    put("SvgScreenStyle", c.SvgScreenStyle ? 1 : 0);
    // The enum's underlying number, 0 or 1, which ReadSettings maps back.
    put("ChartStyle", std::int32_t(c.ChartStyle));
    return ini.write(path);
}

bool WriteOneFunctionAtATime(const QString& path, bool on)
{
    IniFile ini = IniFile::read(path);
    ini.setValue(kSection, QStringLiteral("OneFunctionAtATime"),
                 on ? QStringLiteral("1") : QStringLiteral("0"));
    return ini.write(path);
}

QString settingsFilePath()
{
    const QString name = QStringLiteral("Options.ini");
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!programDir.isEmpty()) {
        const QString besideProgram = QDir(programDir).filePath(name);
        // An existing file beside the program is used even when its folder is not writable.
        if (QFileInfo::exists(besideProgram) || QFileInfo(programDir).isWritable())
            return besideProgram;
    }
    QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Used when Qt gives no configuration location.
    if (configDir.isEmpty())
        configDir = QDir::homePath() + QStringLiteral("/.config/Ostrel");
    // The folder is created, so that a later write finds it.
    QDir().mkpath(configDir);
    return QDir(configDir).filePath(name);
}

} // namespace ostrel
