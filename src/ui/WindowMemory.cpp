/*
 * Reads and writes the window's remembered values through one QSettings owned for its whole
 * lifetime, each under a fixed key. The recent-file list is kept as absolute paths, newest first,
 * capped at MaxRecentFiles. The shrink choice and the window layout are synced to storage as soon
 * as they are set.
 */
#include "ui/WindowMemory.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QSplitter>

namespace ostrel {

namespace {

const QString kRecent = QStringLiteral("recentFiles");
const QString kFolder = QStringLiteral("lastFolder");
const QString kGeometry = QStringLiteral("window/geometry");
const QString kState = QStringLiteral("window/state");
const QString kMainSplitter = QStringLiteral("window/mainSplitter");
const QString kLeftSplitter = QStringLiteral("window/leftSplitter");
const QString kShrinkCharts = QStringLiteral("view/shrinkChartsToFit");

} // namespace

WindowMemory::WindowMemory(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings)) {}

QStringList WindowMemory::recentFiles() const
{
    return m_settings->value(kRecent).toStringList();
}

void WindowMemory::addRecentFile(const QString& path)
{
    // For example, with eight entries a new path goes first and the eighth is dropped; a path
    // already third moves to the front and the count stays eight.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = recentFiles();
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > MaxRecentFiles)
        files.removeLast();
    m_settings->setValue(kRecent, files);
}

void WindowMemory::removeRecentFile(const QString& path)
{
    QStringList files = recentFiles();
    // The path is made absolute first, matching how addRecentFile stored it.
    files.removeAll(QFileInfo(path).absoluteFilePath());
    m_settings->setValue(kRecent, files);
}

QString WindowMemory::lastFolder() const
{
    return m_settings->value(kFolder).toString();
}

void WindowMemory::setLastFolder(const QString& folder)
{
    m_settings->setValue(kFolder, folder);
}

bool WindowMemory::shrinkCharts() const
{
    // Defaults to true when the key has never been written.
    return m_settings->value(kShrinkCharts, true).toBool();
}

void WindowMemory::setShrinkCharts(bool on)
{
    m_settings->setValue(kShrinkCharts, on);
    m_settings->sync();
}

void WindowMemory::saveWindow(const QMainWindow& window, const QSplitter& main, const QSplitter& left)
{
    m_settings->setValue(kGeometry, window.saveGeometry());
    m_settings->setValue(kState, window.saveState());
    m_settings->setValue(kMainSplitter, main.saveState());
    m_settings->setValue(kLeftSplitter, left.saveState());
    m_settings->sync();
}

bool WindowMemory::restoreWindow(QMainWindow& window, QSplitter& main, QSplitter& left) const
{
    // The geometry key alone decides: the result is true as soon as the key exists, whatever the
    // four restore calls return.
    if (!m_settings->contains(kGeometry))
        return false;
    window.restoreGeometry(m_settings->value(kGeometry).toByteArray());
    window.restoreState(m_settings->value(kState).toByteArray());
    main.restoreState(m_settings->value(kMainSplitter).toByteArray());
    left.restoreState(m_settings->value(kLeftSplitter).toByteArray());
    return true;
}

} // namespace ostrel
