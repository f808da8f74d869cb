#pragma once

#include <QComboBox>

#include <cstdint>

namespace ostrel {

// A drop-down list of named colours, each entry with a swatch of its colour. Values are colour
// values in the Windows layout 0x00BBGGRR, as the settings keep them. A value that is not one of
// the named colours (a settings file may hold any) gets an entry of its own, so that showing and
// confirming the settings never changes it.
class ColorComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ColorComboBox(QWidget* parent = nullptr);

    std::int32_t colorValue() const;
    // Selects the entry of the value, adding one for a value the list does not name.
    void setColorValue(std::int32_t value);

    // The text the list shows for a value: the colour's name, or its hexadecimal form.
    static QString colorName(std::int32_t value);

signals:
    void colorValueChanged(std::int32_t value);

private:
    void addColor(const QString& name, std::int32_t value);
    int findValue(std::int32_t value) const;

    // Index of the entry added for a value outside the named colours, or -1.
    int m_extraIndex = -1;
};

} // namespace ostrel
