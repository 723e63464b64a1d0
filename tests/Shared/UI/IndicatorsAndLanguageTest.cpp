/*
 * Checks small widgets and the asset tables by measuring them and by painting them into images.
 * The banner tests cover its layout and the change of language in an open window, the indicator
 * tests cover sizes and animation phases, and the catalogue test walks through the image and
 * colour names. Where a change must be visible, two grabbed images are compared, not just the
 * properties.
 */
#include "Shared/Platform/PlatformTestSupport.h"

#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Indicators/ActivityIndicators.h"
#include "Shared/UI/Indicators/InsufficientDiskSpaceBanner.h"

#include "support/TestSandbox.h"

#include <QTest>
#include <QVBoxLayout>

using namespace vx;

TEST(DiskSpaceBanner, FullWidthAndAlways28High)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* banner = new InsufficientDiskSpaceBanner(&window);
    layout->addWidget(banner);
    // The stretch takes up the spare height of the 200 pixel window, so that the banner is not
    // asked to fill it.
    layout->addStretch();
    for (const int width : { 120, 640, 1400 }) {
        window.resize(width, 200);
        window.show();
        // Lets pending resize and layout events through; the banner's geometry is read right
        // after.
        QApplication::processEvents();
        EXPECT_EQ(banner->height(), 28) << width;
        EXPECT_EQ(banner->width(), width - layout->contentsMargins().left() - layout->contentsMargins().right());
    }
    EXPECT_EQ(banner->accessibleName(), banner->text());
}

TEST(DiskSpaceBanner, LanguageSwitchReRendersTheOpenWindow)
{
    // These are the settings of the shared runtime environment, not a sandbox of this test, so the
    // last step puts the preference back to FollowSystem.
    auto& defaults = *AppRuntimeEnvironment::shared().userDefaults;
    applyLanguagePreference(AppLanguagePreference::English, defaults);
    QWidget window;
    auto* banner = new InsufficientDiskSpaceBanner(&window);
    window.show();
    EXPECT_EQ(banner->text(), "Insufficient Disk Space");
    const QImage english = window.grab().toImage();

    applyLanguagePreference(AppLanguagePreference::German, defaults);
    EXPECT_EQ(banner->text(), "Nicht genügend Speicherplatz");
    EXPECT_EQ(banner->accessibleName(), "Nicht genügend Speicherplatz");
    // Shows that the open window is really painted anew, and that more than the text property has
    // changed.
    EXPECT_NE(window.grab().toImage(), english);

    applyLanguagePreference(AppLanguagePreference::Korean, defaults);
    EXPECT_EQ(banner->text(), QStringLiteral("디스크 공간 부족"));
    applyLanguagePreference(AppLanguagePreference::English, defaults);
    EXPECT_EQ(banner->text(), "Insufficient Disk Space");
    applyLanguagePreference(AppLanguagePreference::FollowSystem, defaults);
}

TEST(TorrentDropBadge, MeasuresDeriveFromTheSide)
{
    TorrentDropBadge badge(40);
    // For a side of 40 the corner radius is 12 and the glow 8, that is 0.3 and 0.2 of the side.
    // With glow on both sides the widget needs at least 40 + 2 * 8 = 56 pixels.
    EXPECT_EQ(badge.cornerRadius(), 12);
    EXPECT_EQ(badge.glowRadius(), 8);
    EXPECT_GE(badge.width(), 40 + 2 * 8); // room for the glow around the square
    const QImage image = badge.grab().toImage();
    // The badge's middle holds the fill or the white cursor, its corners only glow.
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2 + 12);
    EXPECT_GT(centre.alpha(), 200);
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 60);
}

TEST(ActivityIndicators, SquareAndMoving)
{
    VXLoadingIndicator loading(32);
    VXPlayingIndicator playing(18);
    EXPECT_EQ(loading.size(), QSize(32, 32));
    EXPECT_EQ(playing.size(), QSize(18, 18));

    // With the animation off, only setPhase() moves the indicator, so a difference between the two
    // images comes from the phase.
    loading.setAnimated(false);
    loading.setPhase(0.1);
    const QImage a = loading.grab().toImage();
    loading.setPhase(0.6);
    EXPECT_NE(loading.grab().toImage(), a);

    for (const qreal phase : { 0.0, 0.25, 0.5, 0.99 }) {
        // Bar heights are fractions: at none of the sampled phases may a bar shrink below a
        // quarter or exceed the full height.
        for (const qreal h : VXPlayingIndicator::barHeights(phase)) {
            EXPECT_GE(h, 0.25);
            EXPECT_LE(h, 1.0);
        }
    }
    EXPECT_NE(VXPlayingIndicator::barHeights(0.0), VXPlayingIndicator::barHeights(0.5));

    // Shown, they animate by themselves.
    playing.show();
    // Read after show(), so the wait ends only when the phase has moved on without any call to
    // setPhase().
    const qreal start = playing.phase();
    EXPECT_TRUE(test::waitUntil([&] { return playing.phase() != start; }));
}

TEST(AssetCatalog, EveryNamedImageAndColourExists)
{
    // The count is fixed on purpose: whoever adds or removes a named image has to change it here
    // too.
    EXPECT_EQ(ImageResource::allNames().size(), 43);
    for (const QString& name : ImageResource::allNames() + QStringList { "symbol_xmark", "symbol_trash" }) {
        EXPECT_TRUE(ImageResource::exists(name)) << name.toStdString();
        EXPECT_FALSE(ImageResource::render(name, QSize(24, 24)).isNull()) << name.toStdString();
    }
    EXPECT_TRUE(ImageResource::render("no_such_image", QSize(24, 24)).isNull());

    // Walks the enumeration by number, which requires its values to run from 0 to
    // colorResourceCount - 1 without gaps. Each name must lead back to the colour it came from, so
    // two colours cannot share one.
    for (int i = 0; i < colorResourceCount; ++i) {
        const auto color = static_cast<ColorResource>(i);
        EXPECT_EQ(colorResourceNamed(assetName(color)), color);
    }
    EXPECT_EQ(assetName(ColorResource::PaletteSystemRed), "Palette-System-Red");
    EXPECT_FALSE(colorResourceNamed("Gray-80")); // the grey series skips 80
    EXPECT_NE(colorValue(ColorResource::Background, false), colorValue(ColorResource::Background, true));
    // Fixed colours are the same in both appearances, unlike Background above.
    EXPECT_EQ(colorValue(ColorResource::FixedPrimary800, false), colorValue(ColorResource::FixedPrimary800, true));

    // A template image takes the tint and keeps only its shape.
    const QImage tinted = ImageResource::render("play_now_triangle", QSize(24, 24), QColor(Qt::red)).toImage();
    // The centre of the 24 by 24 picture lies inside the triangle. Full red without green shows
    // that the tint has replaced the image's own colour there.
    const QColor middle = tinted.pixelColor(12, 12);
    EXPECT_EQ(middle.red(), 255);
    EXPECT_EQ(middle.green(), 0);
}
