#pragma once

#include <QIcon>
#include <QString>

namespace ostrel {

// The small node images of the tree, by image index (0 to 19); an empty icon for -1 and any
// index without an image.
QIcon nodeImage(int imageIndex);
// A node image with the disabled mark over its lower left corner.
QIcon disabledNodeImage(int imageIndex);
// An icon of the tool bar and the menus, by file name without extension ("zoom-in").
QIcon actionIcon(const QString& name);

} // namespace ostrel
