/*
 * Fills a combo box with named colours, each with a painted swatch, and stores each entry's
 * 0x00BBGGRR value in its item data under kValueRole, so lookups, the current value and the signal
 * all work on values rather than on texts. setColorValue looks the value up among the entries; a
 * value with no entry gets one extra entry at the end, which is reused for later such values and
 * removed once another entry is current. colorName turns any value into the text an entry shows.
 */
#include "ui/ColorComboBox.h"

#include "chart/ChartColors.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace ostrel {

namespace {

struct NamedColor
{
    const char* name;
    std::uint32_t value; // 0x00BBGGRR
};

// The sixteen standard colours of the Windows palette and the four that Windows adds to them.
constexpr std::array<NamedColor, 20> kNamedColors{{
    {"Black", 0x000000},       {"Maroon", 0x000080},   {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},        {"Purple", 0x800080},   {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},      {"Red", 0x0000FF},      {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},        {"Fuchsia", 0xFF00FF},  {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
    {"Money Green", 0xC0DCC0}, {"Sky Blue", 0xF0CAA6}, {"Cream", 0xF0FBFF}, {"Medium Gray", 0xA4A0A0},
}};

constexpr int kValueRole = Qt::UserRole;

// The pixmap is sized in device pixels and tagged with the ratio so the swatch stays sharp on
// high-DPI screens. The box is inset by 1.5 and 2.5 logical pixels, so the 22 by 16 icon gets a 19
// by 11 box, and the half-pixel offsets put the 1-pixel pen on whole pixels.
QIcon swatch(std::int32_t value, QSize size, qreal ratio)
{
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1.5, 2.5, -1.5, -2.5);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.0));
    painter.setBrush(chartColor(value));
    painter.drawRect(box);
    return QIcon(pixmap);
}

} // namespace

ColorComboBox::ColorComboBox(QWidget* parent) : QComboBox(parent)
{
    setIconSize(QSize(22, 16));
    for (const NamedColor& c : kNamedColors)
        addColor(QString::fromLatin1(c.name), std::int32_t(c.value));
    // The index is -1 when the list is emptied, and that must not be reported as a colour.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            emit colorValueChanged(itemData(index, kValueRole).toInt());
    });
}

std::int32_t ColorComboBox::colorValue() const
{
    // With no entry selected the value reads as 0.
    return currentIndex() < 0 ? 0 : currentData(kValueRole).toInt();
}

void ColorComboBox::setColorValue(std::int32_t value)
{
    int index = findValue(value);
    bool updatedInPlace = false;
    if (index < 0) {
        // One entry stands for a value outside the named colours: the one the settings hold now.
        if (m_extraIndex >= 0) {
            setItemText(m_extraIndex, colorName(value));
            setItemIcon(m_extraIndex, swatch(value, iconSize(), devicePixelRatioF()));
            setItemData(m_extraIndex, value, kValueRole);
            // When the extra entry is already current, setCurrentIndex would not change the index
            // and so would emit nothing; this flag makes the signal get emitted by hand instead.
            updatedInPlace = m_extraIndex == currentIndex();
        } else {
            addColor(colorName(value), value);
            m_extraIndex = count() - 1;
        }
        index = m_extraIndex;
    }
    if (updatedInPlace)
        emit colorValueChanged(value);
    else
        setCurrentIndex(index);
    // The extra entry is always the last one, so dropping it leaves the current entry alone.
    if (m_extraIndex >= 0 && m_extraIndex != currentIndex()) {
        removeItem(m_extraIndex);
        m_extraIndex = -1;
    }
}

QString ColorComboBox::colorName(std::int32_t value)
{
    for (const NamedColor& c : kNamedColors) {
        if (std::int32_t(c.value) == value)
            return QString::fromLatin1(c.name);
    }
    const std::uint32_t v = std::uint32_t(value);
    // A value whose top byte is 0x80 is named by its low byte, for example 0x80000005 gives
    // "System colour 5".
    if ((v & 0xFF000000u) == 0x80000000u)
        return QStringLiteral("System colour %1").arg(v & 0xFFu);
    // Shown the way colours are usually written, red first.
    return chartColor(value).name(QColor::HexRgb).toUpper();
}

void ColorComboBox::addColor(const QString& name, std::int32_t value)
{
    addItem(swatch(value, iconSize(), devicePixelRatioF()), name, value);
}

// This is a linear scan by stored value that returns the first match, which takes in the extra
// entry too, or -1 when no entry holds the value.
int ColorComboBox::findValue(std::int32_t value) const
{
    for (int i = 0; i < count(); ++i) {
        if (itemData(i, kValueRole).toInt() == value)
            return i;
    }
    return -1;
}

} // namespace ostrel
