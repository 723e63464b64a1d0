#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace vx {

// The named colours of the application, each with a light and a dark value.
// Views ask for assetColor(), which follows the appearance in force
// (AppearanceManager). "Fixed-*", "Palette-Black" and the "White-*" series are
// the same in both appearances; "Gray-90" stays a near-black in both because it
// is the text colour on the yellow disk-space banner.
enum class ColorResource {
    Background,
    Card,
    CardStroke,
    CardSubtitleColor,
    CardTFBackground,
    FixedPrimary100,
    FixedPrimary200,
    FixedPrimary400,
    FixedPrimary6,
    FixedPrimary600,
    FixedPrimary800,
    Gray10,
    Gray20,
    Gray30,
    Gray40,
    Gray50,
    Gray60,
    Gray70,
    Gray90,
    PaletteBlack,
    PaletteSystemBlue,
    PaletteSystemGreen,
    PaletteSystemOrange,
    PaletteSystemRed,
    PaletteSystemYellow,
    Primary100,
    Primary200,
    Primary300,
    Primary400,
    Primary50,
    Primary500,
    Primary6,
    Primary600,
    Primary700,
    Primary900,
    SystemSchedule,
    White10,
    White100,
    White30,
    White50,
    White70,
};

inline constexpr int colorResourceCount = 41;

QString assetName(ColorResource color); // "Palette-System-Red", ...
std::optional<ColorResource> colorResourceNamed(const QString& name);
QColor colorValue(ColorResource color, bool dark);
// The value for the appearance in force.
QColor assetColor(ColorResource color);
// The strong text and symbol colour on the window's own background:
// "Gray-90", which stays a near-black in the dark appearance too, so there a
// white at 0.9 takes its place.
QColor windowInkColor();

} // namespace vx
