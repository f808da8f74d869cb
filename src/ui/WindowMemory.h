#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

class QMainWindow;
class QSplitter;

namespace ostrel {

// What the window remembers between sessions, apart from the chart and code options: its size
// and splitter positions, the folder of the last file dialog, the recently used projects, and
// the choices of its View menu.
class WindowMemory
{
public:
    // Keeps its values in `settings` (the user's own configuration, or a test's file).
    explicit WindowMemory(std::unique_ptr<QSettings> settings);

    static constexpr int MaxRecentFiles = 8;
    QStringList recentFiles() const;
    // Puts the file first in the list (as an absolute path), dropping its older entry.
    void addRecentFile(const QString& path);
    void removeRecentFile(const QString& path);

    QString lastFolder() const;
    void setLastFolder(const QString& folder);

    // Whether big charts are shrunk to fit one picture (View > Shrink big charts to fit); on until
    // the user turns it off.
    bool shrinkCharts() const;
    void setShrinkCharts(bool on);

    void saveWindow(const QMainWindow& window, const QSplitter& main, const QSplitter& left);
    // False when nothing was remembered yet.
    bool restoreWindow(QMainWindow& window, QSplitter& main, QSplitter& left) const;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace ostrel
