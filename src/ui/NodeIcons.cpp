/*
 * Loads the SVG icons built into the program's resources from ":/icons/<name>.svg" and registers
 * those resources once, before the first load. Node images are looked up by index in a fixed table
 * of twenty names and cached per index. The disabled form draws a node image with a
 * "state-disabled" mark into pixmaps of four sizes and caches the result the same way. Action
 * icons go straight to the loader and are not cached.
 */
#include "ui/NodeIcons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <array>

// The icons are compiled into the widgets library, a static library: its resources are registered
// by hand before the first icon is loaded.
static void registerIconResources()
{
    // A function-local static is initialised once, on the first call, so Q_INIT_RESOURCE runs only
    // then however often icons are loaded.
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)registered;
}

namespace ostrel {

namespace {

// One picture per image index of the node kinds.
constexpr std::array<const char*, 20> kNodeImages = {
    "node-file",         "node-function", "node-set",   "node-if",       "node-yes",
    "node-no",           "node-code",     "node-for",   "node-switch",   "node-case",
    "node-case-default", "node-repeat",   "node-while", "node-try",      "node-catch",
    "node-finally",      "node-try-body", "node-break", "node-continue", "node-return",
};

QIcon loadIcon(const QString& name)
{
    registerIconResources();
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

} // namespace

QIcon nodeImage(int imageIndex)
{
    static QHash<int, QIcon> cache;
    // Indexes outside 0 to 19, such as -1, get an empty icon and are never put in the cache.
    if (imageIndex < 0 || imageIndex >= int(kNodeImages.size()))
        return QIcon();
    auto it = cache.find(imageIndex);
    if (it == cache.end())
        it = cache.insert(imageIndex, loadIcon(QString::fromLatin1(kNodeImages[size_t(imageIndex)])));
    return *it;
}

QIcon disabledNodeImage(int imageIndex)
{
    static QHash<int, QIcon> cache;
    auto it = cache.find(imageIndex);
    if (it != cache.end())
        return *it;
    QIcon icon;
    // For an index without an image the base is null and only the mark is drawn, but the result is
    // still cached under that index.
    const QIcon base = nodeImage(imageIndex);
    const QIcon mark = loadIcon(QStringLiteral("state-disabled"));
    for (int size : {16, 20, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        if (!base.isNull())
            base.paint(&painter, 0, 0, size, size);
        // The mark takes five eighths of the side and sits in the lower left corner. At 16 px m is
        // 10, drawn 10x10 at (0, 6); at 24 px it is 15, drawn at (0, 9).
        const int m = size * 5 / 8;
        mark.paint(&painter, 0, size - m, m, m);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return *cache.insert(imageIndex, icon);
}

QIcon actionIcon(const QString& name)
{
    return loadIcon(name);
}

} // namespace ostrel
