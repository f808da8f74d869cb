// The colour lists of the options dialog: named colours that deliver Windows colour values
// (0x00BBGGRR), a swatch per entry, and values outside the list kept as they are.
#include "ui/ColorComboBox.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace ostrel {
namespace {

// Takes the pixel in the middle of an entry's icon at the list's icon size. The alpha bits are
// forced to opaque so the result compares equal to a qRgb value.
QRgb swatchCentre(const ColorComboBox& list, int index)
{
    const QImage image = list.itemIcon(index).pixmap(list.iconSize()).toImage();
    return image.pixel(image.width() / 2, image.height() / 2) | 0xFF000000u;
}

TEST(ColorComboBox, NamedColoursDeliverBlueInTheHighByteAndShowTheirSwatch)
{
    ColorComboBox list;
    // The value is in 0x00BBGGRR order. For example, Maroon's 0x000080 has 0x80 in the low byte,
    // which is red, so its swatch is qRgb(128, 0, 0).
    const struct
    {
        const char* name;
        std::int32_t value;
        QRgb rgb;
    } cases[] = {
        {"Black", 0x000000, qRgb(0, 0, 0)},    {"Red", 0x0000FF, qRgb(255, 0, 0)},
        {"Blue", 0xFF0000, qRgb(0, 0, 255)},   {"Lime", 0x00FF00, qRgb(0, 255, 0)},
        {"Aqua", 0xFFFF00, qRgb(0, 255, 255)}, {"Maroon", 0x000080, qRgb(128, 0, 0)},
        {"Navy", 0x800000, qRgb(0, 0, 128)},   {"White", 0xFFFFFF, qRgb(255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int index = list.findText(QLatin1String(c.name));
        ASSERT_GE(index, 0);
        list.setCurrentIndex(index);
        EXPECT_EQ(list.colorValue(), c.value);
        EXPECT_EQ(swatchCentre(list, index), c.rgb);
    }
}

TEST(ColorComboBox, ValueOutsideTheListGetsOneEntryOfItsOwnUntilANamedColourIsChosen)
{
    ColorComboBox list;
    // The number of named entries before any custom value is added.
    const int named = list.count();
    QSignalSpy changes(&list, &ColorComboBox::colorValueChanged);

    // 0x123456 read as 0x00BBGGRR is blue 12, green 34, red 56, so the new entry is labelled
    // "#563412" in RGB order.
    list.setColorValue(0x123456);
    EXPECT_EQ(list.colorValue(), 0x123456);
    EXPECT_EQ(list.currentText(), QStringLiteral("#563412"));
    EXPECT_EQ(swatchCentre(list, list.currentIndex()), qRgb(0x56, 0x34, 0x12));
    EXPECT_EQ(list.count(), named + 1);

    // A second unnamed value reuses the one custom entry: the count stays at named + 1.
    list.setColorValue(0x654321); // replaces that entry, and says so
    EXPECT_EQ(list.colorValue(), 0x654321);
    EXPECT_EQ(list.count(), named + 1);
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last().at(0).toInt(), 0x654321);

    list.setColorValue(0x00FF00);
    EXPECT_EQ(list.currentText(), QStringLiteral("Lime"));
    // Choosing a named value removes the custom entry, so the count returns to named.
    EXPECT_EQ(list.count(), named);
    EXPECT_EQ(changes.last().at(0).toInt(), 0x00FF00);
}

} // namespace
} // namespace ostrel
