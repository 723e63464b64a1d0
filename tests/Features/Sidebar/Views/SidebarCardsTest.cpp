/*
 * Tests the two sidebar cards as real widgets and the image loader behind the ad card. Ad tests
 * serve generated pictures from a loopback server, show a card, wait until its picture has loaded
 * or failed, and then inspect pixels, callbacks, log lines, server requests and cache files. The
 * fixture shares one temporary cache folder and one hand-moved clock between loaders, so age and
 * eviction can be tested without waiting. Activity card tests need no network and check geometry,
 * elided text, translations and button callbacks directly.
 */
#include "Features/Sidebar/Views/SidebarActivityCard.h"
#include "Features/Sidebar/Views/SidebarAdCard.h"
#include "Features/Sidebar/Views/SidebarImageLoader.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>

#include <memory>

using vx::SidebarActivityAction;
using vx::SidebarActivityCard;
using vx::SidebarActivityConfiguration;
using vx::SidebarAdCard;
using vx::SidebarAdConfiguration;
using vx::SidebarImageCacheLimits;
using vx::SidebarImageLoader;
using vx::test::LogCapture;
using vx::test::LoopbackHttpServer;
using vx::test::TestSandbox;
using vx::test::waitUntil;

namespace {

// The start of the log line that a failed picture must produce; the failure test searches for it
// and then looks for the reason behind it.
constexpr auto kFailureLine = "[Sidebar] Sidebar ad image request failed error=";
// The expected rectangles are worked out from this width; a content row, for example, is 248 - 32
// = 216 wide.
constexpr int kCardWidth = 248;

// The buffer writes straight into bytes, so the encoded file never touches the disk.
QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// 3000 x 1000: a green middle with red bands at the far left and right that
// only a squeezed (not cropped) picture would bring into the card.
QByteArray widePicture()
{
    // The bands take 600 columns on each side, leaving a green middle of 1800 x 1000. A centred
    // crop shows green alone as long as the card is no wider than 1.8 times its height.
    QImage image(3000, 1000, QImage::Format_RGB32);
    image.fill(Qt::green);
    QPainter painter(&image);
    painter.fillRect(0, 0, 600, 1000, Qt::red);
    painter.fillRect(2400, 0, 600, 1000, Qt::red);
    // PNG is lossless, so the colours reach the card exactly and the pixel checks can be strict.
    return encode(image, "png");
}

// Noise does not compress: 600 x 600 opaque pixels make a PNG of about 1 MiB.
QByteArray noisePicture(quint32 seed)
{
    // Three colour bytes for 360,000 pixels make 1,080,000 bytes before compression, and noise
    // stays close to that. The seed makes a picture repeatable and different seeds give different
    // files.
    QImage image(600, 600, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        // In this format a pixel is one 32-bit value, so a row can be written as quint32. The top
        // byte is set to ff and only the lower 24 bits are random.
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return encode(image, "png");
}

// 16000 x 16000 blank pixels: a small PNG whose decoding would need 1 GB.
QByteArray hugeBlankPicture()
{
    // At one bit per pixel the test needs just 32 MB to build this. Counted at 32 bits per pixel,
    // the same 256 million pixels come to 1.024 GB.
    QImage image(16000, 16000, QImage::Format_Mono);
    image.fill(0);
    return encode(image, "png");
}

// A clock the test moves.
struct TestClock {
    // A fixed UTC start keeps day arithmetic free of time zones and daylight saving changes.
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // The returned function refers to this object, so moving now is seen by loaders already made,
    // and the clock must outlive them.
    std::function<QDateTime()> function()
    {
        return [this] { return now; };
    }
};

// The member order matters: the folder comes from the sandbox, and the loader uses both folder and
// clock. Destruction runs in reverse, so the loader goes first.
struct AdCardFixture : ::testing::Test {
    TestSandbox sandbox;
    TestClock clock;
    QString cacheFolder = sandbox.path("Caches/sidebar-ad-thumbnails");
    std::unique_ptr<SidebarImageLoader> loader = makeLoader();

    // A further loader shares the folder and the clock but not the pictures another loader holds
    // in memory, which lets a test stand in for a later start of the application.
    std::unique_ptr<SidebarImageLoader> makeLoader()
    {
        return std::make_unique<SidebarImageLoader>(cacheFolder, SidebarImageCacheLimits {}, clock.function());
    }

    // A shown card of the usual width whose picture has finished loading.
    std::unique_ptr<SidebarAdCard> showCard(const QUrl& url, SidebarImageLoader& through,
        std::function<void()> onClick = {}, std::function<void()> onDismiss = {})
    {
        // The card gets a plain pointer to the loader, which stays with the caller and has to
        // outlive the card.
        auto card
            = std::make_unique<SidebarAdCard>(SidebarAdConfiguration { url, QUrl("https://ads.example/landing"), 3600 },
                std::move(onClick), std::move(onDismiss), &through);
        card->resize(kCardWidth, SidebarAdCard::cardHeight);
        card->show();
        // A time-out is reported but the card is still returned, so callers check imageState
        // themselves.
        EXPECT_TRUE(waitUntil([&] { return card->imageState() != SidebarAdCard::ImageState::Loading; }))
            << url.toString().toStdString();
        return card;
    }
};

TEST(SidebarImageLoaderSizes, DownsamplingCoversTheTargetAndNeverEnlarges)
{
    const QSize target(900, 483);
    struct Case {
        QSize source;
        QSize expected;
    };
    // The scale is the larger of the two side ratios, capped at 1. For 3000 x 1000 these are
    // 900/3000 = 0.3 and 483/1000 = 0.483, giving 1449 x 483; for 1800 x 4000 the width ratio 0.5
    // wins, giving 900 x 2000.
    const Case cases[] = {
        { { 3000, 1000 }, { 1449, 483 } }, // wide: the height decides
        { { 4000, 2000 }, { 966, 483 } },
        { { 1800, 4000 }, { 900, 2000 } }, // tall: the width decides
        { { 1800, 966 }, { 900, 483 } }, // same shape: exactly the target
        { { 900, 483 }, { 900, 483 } },
        { { 600, 600 }, { 600, 600 } }, // smaller: unchanged
        { { 2000, 400 }, { 2000, 400 } }, // short already: unchanged
        { { 0, 0 }, { 0, 0 } },
    };
    for (const Case& c : cases) {
        const QSize size = SidebarImageLoader::downsampledSize(c.source, target);
        EXPECT_EQ(size, c.expected) << c.source.width() << "x" << c.source.height();
        if (!c.source.isEmpty()) {
            // The rule behind the table: a side may end below the target only if the source was
            // already shorter there.
            EXPECT_TRUE(size.width() >= std::min(target.width(), c.source.width())
                && size.height() >= std::min(target.height(), c.source.height()));
        }
    }
}

TEST_F(AdCardFixture, AWidePictureFillsTheCardCroppedAndClicksReachTheCallbacks)
{
    LoopbackHttpServer server([](const auto&) {
        return LoopbackHttpServer::reply(200, widePicture(), { { "Content-Type", "image/png" } });
    });
    int clicks = 0;
    int dismissals = 0;
    auto card = showCard(
        server.url("/wide.png"), *loader, [&] { ++clicks; }, [&] { ++dismissals; });
    ASSERT_EQ(card->imageState(), SidebarAdCard::ImageState::Loaded);

    // Grabbing paints the widget into an image. The height check below also makes sure that one
    // image pixel is one widget pixel, which the coordinates rely on.
    const QImage shot = card->grab().toImage();
    const int w = shot.width();
    const int h = shot.height();
    ASSERT_EQ(h, SidebarAdCard::cardHeight);
    // Filled to every edge, never letterboxed, and cropped at the sides rather than squeezed.
    for (const QPoint p : { QPoint(12, 12), QPoint(w - 13, 12), QPoint(12, h - 13), QPoint(w - 13, h - 13),
             QPoint(1, h / 2), QPoint(w - 2, h / 2), QPoint(w / 2, 1), QPoint(w / 2, h - 2) }) {
        // Pure green is 0,255,0, so a red band fails both limits and a white margin fails the
        // second. The limits leave a little room for blending during scaling.
        const QColor c = shot.pixelColor(p);
        EXPECT_GT(c.green(), 200) << p.x() << "," << p.y();
        EXPECT_LT(c.red(), 60) << p.x() << "," << p.y();
    }
    // The rounded corner is not painted.
    EXPECT_NE(shot.pixelColor(0, 0), QColor(Qt::green));

    // The picture was downsampled before it was kept.
    EXPECT_EQ(QDir(cacheFolder).entryList(QDir::Files).size(), 1);

    // Of these two clicks only the first counts: the second lands in the corner that the rounded
    // shape leaves out.
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(w / 2, h / 2));
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(1, 1)); // outside the rounded corner
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dismissals, 0);
    // The close button must dismiss without the press also counting as a click on the card beneath
    // it.
    QTest::mouseClick(card->closeButton(), Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(card->closeButton()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(card->closeButton()->toolTip(), "Hide advertisement");
    // The button is 24 pixels square, 8 from the right edge and 6 from the top, so on a 248 wide
    // card it starts at 216.
    EXPECT_EQ(card->closeButton()->geometry(), QRect(w - 8 - 24, 6, 24, 24));
}

TEST_F(AdCardFixture, APictureThatCannotBeHadShowsTheFailureViewAndLogs)
{
    // 12 MiB is 12,582,912 bytes, clearly above the 10,485,760 byte limit named in the expected
    // message.
    const QByteArray twelveMiB(12 * 1024 * 1024, 'x');
    struct Case {
        const char* name;
        LoopbackHttpServer::Reply reply;
        const char* errorPart;
    };
    // The two 12 MiB rows differ in whether the reply states its length, so the limit must hold
    // both from the header and while counting received bytes.
    const Case cases[] = {
        { "missing", LoopbackHttpServer::reply(404, "gone"), "Not Found" },
        { "announced 12 MiB", LoopbackHttpServer::reply(200, twelveMiB), "larger than 10485760 bytes" },
        { "unannounced 12 MiB", LoopbackHttpServer::withoutLength(200, twelveMiB), "larger than 10485760 bytes" },
        { "not a picture", LoopbackHttpServer::reply(200, "<html>no</html>"), "could not be" },
        // A few kilobytes that would decode to a gigabyte of pixels.
        { "decoded beyond the allocation limit", LoopbackHttpServer::reply(200, hugeBlankPicture()),
            "could not be decoded" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server([&](const auto&) { return c.reply; });
        // Capturing starts before the card exists, because the load begins with the card and its
        // log line would otherwise be missed.
        LogCapture log;
        int clicks = 0;
        int dismissals = 0;
        auto card = showCard(
            server.url("/picture"), *loader, [&] { ++clicks; }, [&] { ++dismissals; });
        EXPECT_EQ(card->imageState(), SidebarAdCard::ImageState::Failed);
        // Exactly one line per failed load: a missing line hides the failure, and a second would
        // mean it is reported twice.
        const QStringList lines = log.linesContaining(kFailureLine);
        ASSERT_EQ(lines.size(), 1) << log.joined().toStdString();
        EXPECT_TRUE(lines.first().contains(c.errorPart)) << lines.first().toStdString();

        // The grey card with the symbol in its middle; still clickable and closable.
        const QImage shot = card->grab().toImage();
        const QColor grey = vx::assetColor(vx::ColorResource::Gray10);
        EXPECT_EQ(shot.pixelColor(20, 20).rgb(), grey.rgb());
        // Looks at up to 17 pixels across the centre row, since the symbol may leave the exact
        // centre empty. One pixel that is not grey is enough.
        bool symbolDrawn = false;
        for (int dx = -8; dx <= 8 && !symbolDrawn; ++dx)
            symbolDrawn = shot.pixelColor(shot.width() / 2 + dx, shot.height() / 2).rgb() != grey.rgb();
        EXPECT_TRUE(symbolDrawn);
        QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(40, 84));
        QTest::mouseClick(card->closeButton(), Qt::LeftButton);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(dismissals, 1);
        // Nothing refused may stay on disk, or a later load could take it for a good picture. The
        // folder is shared by the cases, so a leftover would show in the following ones too.
        EXPECT_TRUE(QDir(cacheFolder).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(AdCardFixture, APictureIsFetchedOnceADayAndReadingItDoesNotExtendThatDay)
{
    LoopbackHttpServer server([](const auto&) { return LoopbackHttpServer::reply(200, widePicture()); });
    const QUrl url = server.url("/daily.png");
    const QDateTime fetched = clock.now;
    // The returned card is destroyed at once; what remains is the loader's cached copy, which the
    // rest of the test reads.
    showCard(url, *loader);
    ASSERT_EQ(server.requests().size(), 1);

    // From memory, and from disk for a cache opened later in the day.
    clock.now = fetched.addSecs(60);
    EXPECT_EQ(showCard(url, *loader)->imageState(), SidebarAdCard::ImageState::Loaded);
    clock.now = fetched.addSecs(23 * 3600);
    // This loader has nothing in memory, so success without a second request proves that the file
    // on disk was used.
    auto laterLoader = makeLoader();
    EXPECT_EQ(showCard(url, *laterLoader)->imageState(), SidebarAdCard::ImageState::Loaded);
    EXPECT_EQ(showCard(url, *loader)->imageState(), SidebarAdCard::ImageState::Loaded);
    EXPECT_EQ(server.requests().size(), 1);

    // A day after the fetch, whatever was read since: one new download.
    clock.now = fetched.addSecs(24 * 3600);
    // At exactly 24 hours the picture counts as expired. Had the read at 23 hours renewed it, it
    // would have lasted until hour 47 and no second request would appear.
    EXPECT_EQ(showCard(url, *loader)->imageState(), SidebarAdCard::ImageState::Loaded);
    EXPECT_EQ(server.requests().size(), 2);
    // This loader last saw the first download, yet it must pick up the renewed file instead of
    // fetching again. The count of 2 below also covers a brand-new loader.
    EXPECT_EQ(showCard(url, *laterLoader)->imageState(), SidebarAdCard::ImageState::Loaded);
    EXPECT_EQ(showCard(url, *makeLoader())->imageState(), SidebarAdCard::ImageState::Loaded);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(AdCardFixture, FortyPicturesOfOneMebibyteKeepTheDiskCacheWithinItsLimit)
{
    // Pictures are made up front and looked up by request path, so the server handler only has to
    // read from the table.
    QHash<QByteArray, QByteArray> pictures;
    for (int i = 0; i < 40; ++i)
        pictures.insert("/p" + QByteArray::number(i) + ".png", noisePicture(quint32(i + 1)));
    // Makes sure the pictures are big enough to matter: 40 of them exceed 40 MB together, so the
    // cache has to evict.
    ASSERT_GT(pictures.value("/p0.png").size(), 1'000'000);
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request& request) {
        return LoopbackHttpServer::reply(200, pictures.value(request.path));
    });
    qint64 largest = 0;
    for (int i = 0; i < 40; ++i) {
        // One second between loads gives the files a clear age order. The 40 seconds in all are
        // far below a day, so files disappear because of size and not expiry.
        clock.now = clock.now.addSecs(1);
        const QUrl url = server.url(QStringLiteral("/p%1.png").arg(i));
        EXPECT_EQ(showCard(url, *loader)->imageState(), SidebarAdCard::ImageState::Loaded);
        // Usage is sampled after each load, so a limit exceeded halfway and corrected later would
        // still be noticed.
        largest = std::max(largest, loader->diskUsage());
    }
    EXPECT_LE(largest, SidebarImageCacheLimits {}.diskSizeLimit);
    EXPECT_GT(largest, 28 * 1024 * 1024); // the cache was really filled
    // The newest pictures stay; the oldest went first.
    const QDir folder(cacheFolder);
    // Cache files are named by the key of their address, which lets the test ask for one
    // particular picture.
    EXPECT_TRUE(folder.exists(SidebarImageLoader::cacheKey(server.url("/p39.png"))));
    EXPECT_FALSE(folder.exists(SidebarImageLoader::cacheKey(server.url("/p0.png"))));

    // The memory holds at most four pictures: the first is downloaded again.
    server.clearRequests();
    // The newest picture is still cached and needs no request. The first has left both memory and
    // disk, so it costs exactly one.
    EXPECT_EQ(showCard(server.url("/p39.png"), *loader)->imageState(), SidebarAdCard::ImageState::Loaded);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(showCard(server.url("/p0.png"), *loader)->imageState(), SidebarAdCard::ImageState::Loaded);
    EXPECT_EQ(server.requests().size(), 1);
}

// Builds a card description whose texts overflow their two lines. The second address is set only
// together with a second action, so an empty optional means a card with one button.
SidebarActivityConfiguration activity(std::optional<SidebarActivityAction> secondary)
{
    SidebarActivityConfiguration configuration;
    configuration.activityID = "spring";
    configuration.title = "A title that is long enough to need more than the two lines that the card allows for it";
    configuration.summary = "A summary that is also far too long for the two short lines it is given on this card";
    configuration.primaryAction = SidebarActivityAction::OpenExternalWeb;
    configuration.primaryURL = QUrl("https://example.org/a");
    configuration.secondaryAction = secondary;
    if (secondary)
        configuration.secondaryURL = QUrl("https://example.org/b");
    return configuration;
}

TEST(SidebarActivityCardTest, ButtonsFollowTheSummaryOrSitAtTheBottomAndCallBackOncePerPress)
{
    struct Case {
        std::optional<SidebarActivityAction> secondary;
        int primaryTop;
    };
    // With one button its top is 168 - 12 - 24 = 132, so it ends at 156. With two, the first
    // starts at 102, ten below the summary's end at 62 + 30 = 92, and the second runs from 136 to
    // the same 156.
    for (const Case c :
        { Case { std::nullopt, 168 - 12 - 24 }, Case { SidebarActivityAction::OpenClientDetails, 102 } }) {
        SCOPED_TRACE(c.secondary.has_value());
        int primary = 0;
        int secondary = 0;
        int dismissals = 0;
        SidebarActivityCard card(
            activity(c.secondary), vx::AppLocale::fromIdentifier("en"), [&] { ++primary; }, [&] { ++secondary; },
            [&] { ++dismissals; });
        card.resize(kCardWidth, SidebarActivityCard::cardHeight);
        card.show();
        EXPECT_EQ(card.primaryButton()->geometry(), QRect(16, c.primaryTop, kCardWidth - 32, 24));
        EXPECT_EQ(card.primaryButton()->text(), "View Details");
        // The title ends at 16 + 206 = 222, exactly where the close button begins (248 - 8 - 18),
        // so long titles cannot run under it.
        EXPECT_EQ(card.titleLabel()->geometry(), QRect(16, 12, kCardWidth - 42, 40));
        EXPECT_EQ(card.summaryLabel()->geometry(), QRect(16, 62, kCardWidth - 32, 30));
        EXPECT_EQ(card.closeButton()->geometry(), QRect(kCardWidth - 8 - 18, 8, 18, 18));
        QTest::mouseClick(card.primaryButton(), Qt::LeftButton);
        if (c.secondary) {
            ASSERT_NE(card.secondaryButton(), nullptr);
            EXPECT_EQ(card.secondaryButton()->geometry(), QRect(16, 136, kCardWidth - 32, 20));
            EXPECT_EQ(card.secondaryButton()->text(), "Learn More");
            QTest::mouseClick(card.secondaryButton(), Qt::LeftButton);
        } else {
            // Without a second action there is no button object at all, so code using it has to
            // check for null.
            EXPECT_EQ(card.secondaryButton(), nullptr);
        }
        QTest::mouseClick(card.closeButton(), Qt::LeftButton);
        EXPECT_EQ(primary, 1);
        EXPECT_EQ(secondary, c.secondary ? 1 : 0);
        EXPECT_EQ(dismissals, 1);
        for (QWidget* button :
            { static_cast<QWidget*>(card.primaryButton()), static_cast<QWidget*>(card.closeButton()) })
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);

        // Two lines at most, the second ending in an ellipsis, within their heights.
        for (QLabel* label : { card.titleLabel(), card.summaryLabel() }) {
            // The card puts the line break into the label's text itself, so the lines can be
            // counted without measuring. The size hint check then shows that neither label cuts
            // its text off.
            const QStringList lines = label->text().split('\n');
            EXPECT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << label->text().toStdString();
            EXPECT_LE(label->sizeHint().height(), label->height());
        }
    }
}

TEST(SidebarActivityCardTest, TheCloseButtonSpeaksTheCardsLanguageAndButtonsFollowALocaleChange)
{
    // The callbacks are left empty because this test presses nothing.
    SidebarActivityCard card(
        activity(SidebarActivityAction::CheckForUpdates), vx::AppLocale::fromIdentifier("de"), {}, {}, {});
    EXPECT_EQ(card.closeButton()->toolTip(), "Abbrechen");
    EXPECT_EQ(card.closeButton()->accessibleName(), "Abbrechen");
    // The German wording is not pinned, only that it differs from the English, so the later change
    // of text proves that the button was really updated.
    const QString germanCheck = card.secondaryButton()->text();
    EXPECT_NE(germanCheck, "Check for Updates");
    // The locale changes on the existing card, so texts already shown must be replaced in place.
    card.setLocale(vx::AppLocale::fromIdentifier("en"));
    EXPECT_EQ(card.closeButton()->toolTip(), "Cancel");
    EXPECT_EQ(card.secondaryButton()->text(), "Check for Updates");
}

TEST(SidebarActivityCardTest, WidthsNeverGoNegativeAndShortTextsStayWhole)
{
    struct Case {
        int card;
        int content;
        int title;
    };
    // Content is the card width less 32 and the title the width less 42, both stopping at 0. A 40
    // wide card has 8 for content, while its title would be -2 and becomes 0.
    for (const Case c : { Case { 0, 0, 0 }, Case { 20, 0, 0 }, Case { 32, 0, 0 }, Case { 40, 8, 0 }, Case { 42, 10, 0 },
             Case { 248, 216, 206 }, Case { 300, 268, 258 } }) {
        EXPECT_EQ(SidebarActivityCard::contentWidth(c.card), c.content) << c.card;
        EXPECT_EQ(SidebarActivityCard::titleWidth(c.card), c.title) << c.card;
    }
    QFont font;
    font.setPixelSize(12);
    // Text that fits comes back unchanged, without a line break or ellipsis, and a width of 0
    // gives an empty string.
    EXPECT_EQ(SidebarActivityCard::elidedLines("Short", font, 200, 2), "Short");
    EXPECT_EQ(SidebarActivityCard::elidedLines("Anything", font, 0, 2), "");
    const QString unbroken(300, 'W'); // one word longer than both lines breaks anywhere
    // There is no space to break at, so the word has to be split inside. The first line is
    // measured to show that it was cut to the 100 pixels allowed.
    const QStringList lines = SidebarActivityCard::elidedLines(unbroken, font, 100, 2).split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(lines.first()), 100);

    // A card narrower than its padding still builds.
    SidebarActivityCard card(activity(std::nullopt), vx::AppLocale::fromIdentifier("en"), {}, {}, {});
    card.resize(20, SidebarActivityCard::cardHeight);
    card.show();
    // Confirms that the window really took the small size; if it had been widened, the two zero
    // checks below would be testing a different case.
    ASSERT_EQ(card.width(), 20);
    EXPECT_EQ(card.primaryButton()->width(), 0);
    EXPECT_EQ(card.titleLabel()->text(), "");
}

} // namespace
