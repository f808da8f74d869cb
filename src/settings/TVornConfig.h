#pragma once

#include "model/Result.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ostrel {

class IniFile;

// How the chart is drawn. Classic is the plain flowchart; Readable shows where jumps go, names
// the functions and labels the branches.
enum class ChartStyles : std::int32_t
{
    Classic = 0,
    Readable = 1
};

// The chart look and the code options: one record that the window keeps for the whole session.
// Colours are Windows colour values, 0x00BBGGRR.
struct TVornConfig
{
    // Part of the record but read by nothing: the chosen language is kept by LanguageSetting.
    std::uint8_t LanguageByte = 0;
    std::uint8_t Indent = 5;
    std::int32_t BaseWidth = 50;
    std::int32_t BaseHeight = 24;
    std::int32_t SpaceVert = 20;
    std::int32_t SpaceHorz = 15;
    QString FontName = QStringLiteral("MS Sans Serif");
    std::uint8_t FontSize = 10;
    std::int32_t FontColor = 0;
    std::int32_t LineColor = 0;
    std::int32_t IFColor = 65280;
    std::int32_t SelectedColor = 16776960;
    float Zoom = 1.0f;
    bool DefaultShowDetail = true;
    bool AddCaption = true;
    bool AddComment = true;
    // Decisions and the FOR header grow to hold their captions instead of keeping the fixed size.
    bool GrowDecisions = false;
    // Captions wider than this many characters are wrapped into lines of at most that many; 0
    // never wraps.
    std::int32_t WrapCaptions = 0;
    // The SVG export writes the window's colours and font instead of black outlines.
    bool SvgScreenStyle = false;
    ChartStyles ChartStyle = ChartStyles::Classic;
    // The window's chart shows only the function that holds the current node (View menu; kept
    // in the file by WriteOneFunctionAtATime, not by the Options dialog).
    bool OneFunctionAtATime = false;

    bool operator==(const TVornConfig&) const = default;
};

// The largest chart size (`BaseWidth`, `BaseHeight`, `SpaceHorz`, `SpaceVert`) the settings hold.
inline constexpr std::int32_t MaxChartSize = 10000;
// The widest wrap the settings hold; a negative `WrapCaptions` reads as 0 (never wrap).
inline constexpr std::int32_t MaxWrapColumns = 10000;

// What `GrowDecisions` and `WrapCaptions` are in a style when the settings file does not say:
// off and never in Classic, on and 30 characters in Readable.
bool defaultGrowDecisions(ChartStyles style);
std::int32_t defaultWrapCaptions(ChartStyles style);

// Switches the record to another style. `GrowDecisions` and `WrapCaptions` follow the style where
// they hold the old style's value; a value the user chose apart from the style stays.
void setChartStyle(TVornConfig& config, ChartStyles style);

// Fills a record from the file; every key that is missing or not a number keeps its default.
// An empty path or a missing file gives all defaults. Chart sizes below 0 read as 0, those above
// MaxChartSize as MaxChartSize.
TVornConfig ReadSettings(const QString& path);
// The same, with `status` saying why a settings file that exists could not be used (not a
// regular file, too large, unreadable): the window shows it once in the status bar, the command
// line on standard error. The record then holds the defaults.
TVornConfig ReadSettings(const QString& path, Result& status);
// The same from an INI file already read.
TVornConfig ReadSettings(const IniFile& ini);
// Writes the seventeen keys of the Options dialog to section [Main], keeping everything else in
// the file (the remembered language and `OneFunctionAtATime` among it). Returns false when the
// file cannot be written.
bool WriteSettings(const QString& path, const TVornConfig& config);
// Writes `OneFunctionAtATime` alone, which the window's View menu switches, keeping the rest.
bool WriteOneFunctionAtATime(const QString& path, bool on);

// Where "Options.ini" lives: beside the program when that folder already holds it or is
// writable, otherwise in the user's configuration folder for Ostrel.
QString settingsFilePath();

// The INI file's own integer form: decimal, or hexadecimal with "$" or "0x".
std::optional<long long> parseIniInteger(const QString& text);

} // namespace ostrel
