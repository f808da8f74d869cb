#pragma once

#include "export/bitmap/FullSizeExport.h"
#include "model/Result.h"
#include "settings/TVornConfig.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <pugixml.hpp>

#include <vector>

namespace ostrel {

// What an export needs: the chart root with the positions of the last refresh, the settings of
// that refresh with `Zoom` set to the scale it actually drew at (the user's zoom times the fit
// factor), and the picture as shown (used by the bitmap formats).
struct ExportInput
{
    pugi::xml_node chartRoot;
    TVornConfig settings;
    QImage image;
    // The picture's size where no picture is kept: a chart the window draws at its zoom keeps only
    // the part in view. Empty when `image` is there.
    QSize size = QSize();
    QSize pictureSize() const { return image.isNull() ? size : image.size(); }
    // The refresh's numbers when it kept them out of the document (LayoutStorage::InDrawing);
    // null: the vector formats read them from the elements' attributes.
    const ChartLayout* layout = nullptr;
};

// One export format, with what it can do. The window, the command line and the tests look formats
// up here and ask the format, not its name, what it can do.
struct ExportFormat
{
    QString id;             // "svg", "bmp", "png", "docx", "vsdx", "pdf", "mermaid", "plantuml"
    QString filter;         // file-dialog filter, such as "SVG document(*.svg)"
    QString extension;      // default extension with its dot, such as ".svg"
    QString successMessage; // shown after a successful export; empty for none
    // Writes the file completely or not at all.
    Result (*write)(const ExportInput& input, const QString& path);
    // Makes the same file in memory.
    Result (*render)(const ExportInput& input, QByteArray& bytes);
    // Writes the chart laid out at exactly its zoom, however large; none for a format that has
    // no such size.
    Result (*writeFullSize)(const FullSizeChart& chart, const QString& path,
                            const ExportProgress& progress) = nullptr;
    // Whether the chart can be fitted on a paper size.
    bool paperSizes = false;
    // The format follows the tree and its layout, not a picture: nothing is drawn or shrunk for it.
    bool layoutOnly = false;
    // The picture as shown on the screen, selection frame included (the bitmap formats), rather
    // than a drawing of the chart's own.
    bool picture = false;
    // The window's Export menu: the entry's text, empty for a format offered through another's
    // entry (PNG, in the bitmap entry's dialog), and its place among the entries.
    QString menuText = QString();
    int menuPlace = 0;
    // The tool bar's button: its icon and hint; none for a format that has no button.
    QString toolIcon = QString();
    QString toolHint = QString();
};

const std::vector<ExportFormat>& exportFormats();
// By id ("svg") or by a file name's extension ("chart.SVG", "chart.mmd"); nullptr when none matches.
const ExportFormat* findExportFormat(const QString& idOrFileName);

} // namespace ostrel
