#pragma once

#include "export/ExportFormat.h"

#include <QString>

namespace ostrel {

class TMainForm;

// The chart exports of the tool bar: the picture as shown, SVG, Word and Visio.
class ExportActions
{
public:
    explicit ExportActions(TMainForm& window) : m_window(window) {}

    // The picture on the screen, selection frame included, as a Windows bitmap or PNG.
    void SaveToBitmap();
    // The chart in the format with this id ("svg", "docx", "vsdx"), from the positions of the
    // last refresh.
    void SaveToFormat(const QString& formatId);
    // Writes the current chart to `path` in `format`; the result says what failed.
    Result write(const ExportFormat& format, const QString& path) const;

    static QString bitmapFilter();

private:
    TMainForm& m_window;
};

} // namespace ostrel
