/*
 * Looks colours up in one constant table whose row positions equal the enum values, so going from
 * a colour to its name or value is a plain array index, while going from a name to a colour is a
 * scan. assetColor() asks AppearanceManager for the appearance on each call and passes it to
 * colorValue(), which picks the light or dark column. Nothing is cached, so a QColor a caller
 * keeps does not change when the appearance does; it has to be asked for again.
 */
#include "Shared/UI/Appearance/ColorResource.h"

#include "Shared/UI/Appearance/AppearanceManager.h"

namespace vx {

namespace {
    // The color field repeats the row's own position as an enum value, which lets
    // colorResourceNamed() return it without counting rows. Both values are ARGB with the alpha in
    // the top byte.
    struct ColorRow {
        ColorResource color;
        const char* name;
        QRgb light;
        QRgb dark;
    };

    // Integer division rounds the alpha down: 10 percent gives 2550 / 100 = 25, 50 percent gives
    // 127 and 100 percent gives the full 255. Percentages must stay within 0 to 100, since qRgba()
    // keeps just the low eight bits of each component.
    constexpr QRgb white(int percent)
    {
        return qRgba(255, 255, 255, percent * 255 / 100);
    }

    // Rows must stand in exactly the order of the enumerators, because rowOf() indexes by enum
    // value and does not compare the color field. Background is 0 and reads the first row, Card is
    // 1 and reads the second. A new colour goes at the same place in both lists.
    const ColorRow kColors[] = {
        { ColorResource::Background, "Background", qRgb(0xFF, 0xFF, 0xFF), qRgb(0x1E, 0x1F, 0x22) },
        { ColorResource::Card, "Card", qRgb(0xF7, 0xF8, 0xFA), qRgb(0x2A, 0x2B, 0x2F) },
        { ColorResource::CardStroke, "CardStroke", qRgb(0xE6, 0xE8, 0xEC), qRgb(0x3A, 0x3C, 0x41) },
        { ColorResource::CardSubtitleColor, "CardSubtitleColor", qRgb(0x6B, 0x72, 0x80), qRgb(0xA0, 0xA4, 0xAB) },
        { ColorResource::CardTFBackground, "CardTFBackground", qRgb(0xFF, 0xFF, 0xFF), qRgb(0x23, 0x24, 0x28) },
        { ColorResource::FixedPrimary100, "Fixed-Primary100", qRgb(0xE3, 0xEB, 0xFF), qRgb(0xE3, 0xEB, 0xFF) },
        { ColorResource::FixedPrimary200, "Fixed-Primary200", qRgb(0xC7, 0xD6, 0xFF), qRgb(0xC7, 0xD6, 0xFF) },
        { ColorResource::FixedPrimary400, "Fixed-Primary400", qRgb(0x6C, 0x8C, 0xFF), qRgb(0x6C, 0x8C, 0xFF) },
        { ColorResource::FixedPrimary6, "Fixed-Primary6", qRgb(0xF5, 0xF8, 0xFF), qRgb(0xF5, 0xF8, 0xFF) },
        { ColorResource::FixedPrimary600, "Fixed-Primary600", qRgb(0x2F, 0x5B, 0xEA), qRgb(0x2F, 0x5B, 0xEA) },
        { ColorResource::FixedPrimary800, "Fixed-Primary800", qRgb(0x1A, 0x2F, 0x80), qRgb(0x1A, 0x2F, 0x80) },
        { ColorResource::Gray10, "Gray-10", qRgb(0xF4, 0xF5, 0xF7), qRgb(0x26, 0x27, 0x2B) },
        { ColorResource::Gray20, "Gray-20", qRgb(0xE5, 0xE7, 0xEB), qRgb(0x34, 0x36, 0x3B) },
        { ColorResource::Gray30, "Gray-30", qRgb(0xD1, 0xD5, 0xDB), qRgb(0x45, 0x47, 0x4D) },
        { ColorResource::Gray40, "Gray-40", qRgb(0x9C, 0xA3, 0xAF), qRgb(0x5E, 0x61, 0x68) },
        { ColorResource::Gray50, "Gray-50", qRgb(0x8A, 0x8F, 0x98), qRgb(0x7C, 0x80, 0x88) },
        { ColorResource::Gray60, "Gray-60", qRgb(0x6B, 0x72, 0x80), qRgb(0x9B, 0xA0, 0xA8) },
        { ColorResource::Gray70, "Gray-70", qRgb(0x4B, 0x55, 0x63), qRgb(0xC9, 0xCD, 0xD3) },
        { ColorResource::Gray90, "Gray-90", qRgb(0x1F, 0x23, 0x29), qRgb(0x1F, 0x23, 0x29) },
        { ColorResource::PaletteBlack, "Palette-Black", qRgb(0x00, 0x00, 0x00), qRgb(0x00, 0x00, 0x00) },
        { ColorResource::PaletteSystemBlue, "Palette-System-Blue", qRgb(0x00, 0x7A, 0xFF), qRgb(0x0A, 0x84, 0xFF) },
        { ColorResource::PaletteSystemGreen, "Palette-System-Green", qRgb(0x34, 0xC7, 0x59), qRgb(0x30, 0xD1, 0x58) },
        { ColorResource::PaletteSystemOrange, "Palette-System-Orange", qRgb(0xFF, 0x95, 0x00), qRgb(0xFF, 0x9F, 0x0A) },
        { ColorResource::PaletteSystemRed, "Palette-System-Red", qRgb(0xFF, 0x3B, 0x30), qRgb(0xFF, 0x45, 0x3A) },
        { ColorResource::PaletteSystemYellow, "Palette-System-Yellow", qRgb(0xFF, 0xCC, 0x00), qRgb(0xFF, 0xD6, 0x0A) },
        { ColorResource::Primary100, "Primary-100", qRgb(0xE0, 0xE8, 0xFF), qRgb(0x26, 0x33, 0x5C) },
        { ColorResource::Primary200, "Primary-200", qRgb(0xC2, 0xD1, 0xFF), qRgb(0x2F, 0x3F, 0x73) },
        { ColorResource::Primary300, "Primary-300", qRgb(0x9D, 0xB4, 0xFF), qRgb(0x44, 0x60, 0xB8) },
        { ColorResource::Primary400, "Primary-400", qRgb(0x5B, 0x7C, 0xFA), qRgb(0x6E, 0x8B, 0xFF) },
        { ColorResource::Primary50, "Primary-50", qRgb(0xF0, 0xF4, 0xFF), qRgb(0x1F, 0x27, 0x40) },
        { ColorResource::Primary500, "Primary-500", qRgb(0x3D, 0x63, 0xF2), qRgb(0x5A, 0x7B, 0xFF) },
        { ColorResource::Primary6, "Primary-6", qRgb(0xF7, 0xF9, 0xFF), qRgb(0x1C, 0x21, 0x33) },
        { ColorResource::Primary600, "Primary-600", qRgb(0x2C, 0x50, 0xD6), qRgb(0x4A, 0x6C, 0xF5) },
        { ColorResource::Primary700, "Primary-700", qRgb(0x22, 0x41, 0xB3), qRgb(0x3E, 0x5B, 0xD9) },
        { ColorResource::Primary900, "Primary-900", qRgb(0x14, 0x27, 0x6B), qRgb(0x9D, 0xB4, 0xFF) },
        { ColorResource::SystemSchedule, "System-Schedule", qRgb(0xAF, 0x52, 0xDE), qRgb(0xBF, 0x5A, 0xF2) },
        { ColorResource::White10, "White-10", white(10), white(10) },
        { ColorResource::White100, "White-100", white(100), white(100) },
        { ColorResource::White30, "White-30", white(30), white(30) },
        { ColorResource::White50, "White-50", white(50), white(50) },
        { ColorResource::White70, "White-70", white(70), white(70) },
    };
    // Catches a row added or dropped without updating the count. It compares sizes alone, so two
    // swapped rows still compile and would exchange their colours.
    static_assert(sizeof(kColors) / sizeof(kColors[0]) == colorResourceCount);

    const ColorRow& rowOf(ColorResource color)
    {
        // No range check: the argument must be a real enumerator, not a number cast to the enum.
        return kColors[static_cast<int>(color)];
    }
} // namespace

QString assetName(ColorResource color)
{
    return QString::fromLatin1(rowOf(color).name);
}

std::optional<ColorResource> colorResourceNamed(const QString& name)
{
    // The match is exact and case-sensitive, against the hyphenated names: "Gray-10" is found,
    // "Gray10" is not and ends in nullopt.
    for (const ColorRow& row : kColors) {
        if (name == QLatin1String(row.name))
            return row.color;
    }
    return std::nullopt;
}

QColor colorValue(ColorResource color, bool dark)
{
    // fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb would drop; the
    // White series would then come out fully opaque.
    return QColor::fromRgba(dark ? rowOf(color).dark : rowOf(color).light);
}

QColor assetColor(ColorResource color)
{
    return colorValue(color, AppearanceManager::isDark());
}

QColor windowInkColor()
{
    if (!AppearanceManager::isDark())
        return assetColor(ColorResource::Gray90);
    // White-100 is opaque, so its alpha is replaced here on a local copy and the table value stays
    // as it was.
    QColor white = assetColor(ColorResource::White100);
    white.setAlphaF(0.9f);
    return white;
}

} // namespace vx
