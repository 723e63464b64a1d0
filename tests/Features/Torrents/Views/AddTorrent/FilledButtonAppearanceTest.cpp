// The add sheet's primary button as each appearance draws it: disabled, it
// must not look like a button that acts (white on grey reads as enabled in
// the dark appearance).

#include "Features/Torrents/Views/AddTorrent/AddTorrentSheet.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace vx {
namespace {

    // The lightest pixel inside the button (its label is the lightest thing
    // drawn there in both appearances).
    QColor lightestIn(const QImage& image, const QRect& area)
    {
        QColor lightest = Qt::black;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.lightnessF() > lightest.lightnessF())
                    lightest = c;
            }
        }
        return lightest;
    }

    TEST(FilledButtonAppearance, ADisabledAddButtonFadesItsLabelInTheDarkAppearance)
    {
        const QString link = QStringLiteral("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567");
        const struct {
            bool dark;
            QString text;
            bool enabled;
            double maximumLightness; // of the label
            double minimumLightness;
        } cases[] = {
            { true, link, true, 1.0, 0.99 }, // White-100
            { true, QString(), false, 0.6, 0.0 }, // White-30 over Gray-30
            { false, link, true, 1.0, 0.99 },
            { false, QString(), false, 1.0, 0.99 }, // white on Gray-30: the grey marks it
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(
                testing::Message() << (c.dark ? "dark" : "light") << " " << (c.enabled ? "enabled" : "disabled"));
            AppearanceManager::apply(c.dark ? QStringLiteral("dark") : QStringLiteral("light"));
            AddTorrentSheet sheet({});
            sheet.setMode(AddTorrentSheet::Mode::Magnet);
            sheet.setMagnetLink(c.text);
            sheet.show();
            QApplication::processEvents();
            QAbstractButton* add = sheet.primaryButton();
            ASSERT_EQ(add->text(), QStringLiteral("Add"));
            ASSERT_EQ(add->isEnabled(), c.enabled);
            const QImage image = sheet.grab().toImage();
            const QRect area(add->mapTo(&sheet, QPoint(0, 0)), add->size());
            const double lightness = lightestIn(image, area).lightnessF();
            EXPECT_LE(lightness, c.maximumLightness);
            EXPECT_GE(lightness, c.minimumLightness);
            // The fill beside the label keeps the named colours.
            const QColor fill = image.pixelColor(area.left() + 6, area.center().y());
            EXPECT_EQ(fill, colorValue(c.enabled ? ColorResource::Primary400 : ColorResource::Gray30, c.dark));
        }
        AppearanceManager::apply(QStringLiteral("light"));
    }

} // namespace
} // namespace vx
