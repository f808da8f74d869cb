#pragma once

#include "export/ExportFormat.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ostrel {

class ChartPane;
class ProjectSession;
class WindowPrompts;

// The chart exports of the Export menu and the tool bar: the picture as shown, the vector and
// office formats, PDF on a paper size, the text diagrams, and printing.
class ExportActions
{
public:
    // The chart comes from the session's chart root as the chart pane shows it; `parent` owns
    // the dialogs.
    ExportActions(ProjectSession& session, ChartPane& chart, std::function<WindowPrompts&()> prompts,
                  QWidget* parent)
        : m_session(session), m_chart(chart), m_prompts(std::move(prompts)), m_parent(parent)
    {
    }

    // What the format's entry does, by what the format can do: the picture formats share one
    // dialog, a format with paper sizes asks for one, the others write the chart as it is laid
    // out (at full size on request where the format has one).
    void exportAs(const ExportFormat& format);

    // The picture on the screen, selection frame included, as a Windows bitmap or PNG.
    void SaveToBitmap();
    // The chart in the format with this id ("svg", "docx", "vsdx"), from the positions of the
    // last refresh.
    void SaveToFormat(const QString& formatId);
    // The chart as a PDF file, on a page of its own size or fitted to a paper size the user picks.
    void SaveToPdf();
    // The chart on the printer, with a preview; fitted to one page or at full size over as many
    // pages as it needs.
    void Print();
    // The input of an export: the chart root, the settings at the drawn scale, the picture.
    ExportInput input() const;
    // Writes the current chart to `path` in `format`; the result says what failed.
    Result write(const ExportFormat& format, const QString& path) const;

    // The file dialog's filter of the picture formats, all of them offered at once.
    static QString bitmapFilter();
    // Whether the chart on the screen is drawn smaller than its zoom, to fit the largest picture.
    bool chartIsShrunk() const;

private:
    // For a chart drawn smaller than its zoom: whether the user wants it at full size; nothing
    // when the user cancels. False without asking for a chart drawn at its zoom.
    std::optional<bool> askFullSize(const QString& title);
    // The chart laid out and drawn at exactly its zoom into `path`, with progress for big ones.
    Result writeFullSize(const QString& path, const ExportFormat& format);

    void reportError(const QString& message) const;

    WindowPrompts& prompts() const { return m_prompts(); }

    ProjectSession& m_session;
    ChartPane& m_chart;
    std::function<WindowPrompts&()> m_prompts;
    QWidget* m_parent;
};

} // namespace ostrel
