// The update windows as a person sees them, on an X server of its own: the
// offer with release notes, the information-only offer, the download
// progress, the ready-to-install question and the error alert, each in the
// light and the dark appearance. Each is saved as the window's picture and
// as the X screen ("import -window root") under screenshots/updates/ beside
// the test binary (or $VX_SCREENSHOT_DIR), to be looked at; the checks here
// only catch pictures that are plainly wrong (blank, unreadable, off-screen).
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Updates/UpdatePromptWindow.h"
#include "Shared/UI/Updates/UpdateStatusWindow.h"
#include "UpdateWindowsTestSupport.h"
#include "support/PrivateDataRoot.h"
#include "support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;

namespace {

// A namespace-scope object: it is constructed before main() starts running tests and lives until
// the program ends.
const PrivateDataRoot privateDataRoot;

// Mixes heading, paragraph, list, bold, italic, code, image and link so that one picture shows how
// each is rendered. This is raw HTML; it has to pass through xmlText() before it goes into a feed
// item.
const QString kNotes
    = QStringLiteral("<h2>Vendrel 1.5.0</h2>"
                     "<p>This release makes streaming start sooner and fixes a few rough edges.</p>"
                     "<ul><li>Playback starts as soon as the first pieces arrive.</li>"
                     "<li>The sidebar shows the number of seeding tasks.</li>"
                     "<li><b>Fixed:</b> the speed limit menu forgot its choice after a restart.</li>"
                     "<li><b>Fixed:</b> <code>.torrent</code> files with <em>very</em> long names were cut in the "
                     "list.</li></ul>"
                     "<p><img src=\"https://images.vendrel.example/banner.png\" width=\"120\" height=\"20\"></p>"
                     "<p>Read the <a href=\"https://vendrel.example/notes/1.5.0\">full release notes</a>.</p>");

// Averages lightness (0 black to 255 white) over every second pixel of every second row, about a
// quarter of the image. An image without pixels gives 0 instead of dividing by zero, and that
// value reads as dark in a "< 128" comparison.
double meanLightness(const QImage& image)
{
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            sum += image.pixelColor(x, y).lightness();
            ++count;
        }
    return count ? double(sum) / double(count) : 0;
}

// Pixels far from the mean: text, icons, frames. A blank picture has none.
double inkFraction(const QImage& image)
{
    // Measuring from the image's own mean lets one threshold serve both appearances. With a mean
    // of 240, pixels darker than 160 count as ink; with a mean of 40, pixels lighter than 120 do.
    const double mean = meanLightness(image);
    qint64 ink = 0;
    qint64 count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            ink += std::abs(image.pixelColor(x, y).lightness() - mean) > 80 ? 1 : 0;
            ++count;
        }
    return count ? double(ink) / double(count) : 0;
}

// Gives each test a fresh driver on a recording host and an output directory, and supplies
// shoot(), which waits for a window, saves its pictures and checks its placement. The test drives
// the driver from stage to stage and hands shoot() whichever window that stage shows.
class UpdateWindowScreenshots : public ::testing::Test {
protected:
    QString shots;
    RecordingHost recording;
    // Created in SetUp and destroyed in TearDown, before the recording host that its callbacks
    // came from.
    std::unique_ptr<StandardUpdateUserDriver> driver;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running. TearDown still runs then,
        // with no driver yet, and resetting the empty pointer does nothing.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run";
        // The environment variable, when set, replaces the default directory as a whole; no
        // subdirectory is added to it.
        shots = qEnvironmentVariable(
            "VX_SCREENSHOT_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/updates"));
        ASSERT_TRUE(QDir().mkpath(shots));
        QIcon icon;
        // One arg() call fills both places of %1, so size 64 reads from the directory "64x64".
        for (const int size : { 64, 128 })
            icon.addFile(QStringLiteral(VX_TEST_SOURCE_DIR "/resources/icons/vendrel/hicolor/%1x%1/apps/"
                                                           "com.vendrel.client-macOS.png")
                             .arg(size),
                QSize(size, size));
        QApplication::setWindowIcon(icon);
        driver = std::make_unique<StandardUpdateUserDriver>(recording.host());
    }

    // The driver goes first, then the event loop gets 50 ms to finish what its windows left
    // queued. The light appearance is put back last, because the loop in the test ends in the dark
    // one and the setting would carry over to whatever runs next in this process.
    void TearDown() override
    {
        driver.reset();
        spinEventLoop(std::chrono::milliseconds(50));
        AppearanceManager::apply(QStringLiteral("light"));
    }

    // Lets the window be mapped, laid out and centred, then saves it.
    QImage shoot(QWidget* window, const QString& name)
    {
        // This method returns a value, so a fatal ASSERT cannot be used in it. A missing window is
        // recorded as a failure and a null image is returned.
        EXPECT_NE(window, nullptr) << name.toStdString();
        if (!window)
            return {};
        // The order of the two conditions matters: a widget has no window handle before its native
        // window exists, and a visible one does.
        EXPECT_TRUE(waitUntil([&] { return window->isVisible() && window->windowHandle()->isExposed(); }));
        // Exposure says only that the window has appeared. The placement checks below need its
        // position to have settled as well, hence the further wait.
        spinEventLoop(std::chrono::milliseconds(400));
        // The widget paints itself into this picture, so the window manager's frame is missing
        // from it; the picture of the root window below shows the screen as it stands.
        const QImage picture = window->grab().toImage();
        EXPECT_TRUE(picture.save(QDir(shots).filePath(name + QStringLiteral(".png"))));
        const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
        // The screen picture is optional: without the tool it is skipped and nothing fails.
        // execute() blocks until the tool is done, so the window is still up while the screen is
        // read.
        if (!import.isEmpty())
            QProcess::execute(import,
                { QStringLiteral("-window"), QStringLiteral("root"),
                    QDir(shots).filePath(name + QStringLiteral("-screen.png")) });

        // On the screen, centred, and wholly inside it.
        const QRect screen = window->screen()->availableGeometry();
        // The frame geometry includes the title bar and borders, so what is checked is the
        // decorated window. Centres may be 2 pixels off, which leaves room for the rounding of odd
        // sizes.
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << name.toStdString();
        EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 2)
            << name.toStdString() << " frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
            << frame.height() << " geometry " << window->geometry().width() << "x" << window->geometry().height()
            << " screen " << screen.width() << "x" << screen.height();
        EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 2) << name.toStdString();
        // More than one sampled pixel in a hundred has to stand out from the mean.
        EXPECT_GT(inkFraction(picture), 0.01) << name.toStdString() << ": looks blank";
        return picture;
    }
};

} // namespace

TEST_F(UpdateWindowScreenshots, PromptProgressAndAlertInBothAppearances)
{
    for (const QString& mode : { QStringLiteral("light"), QStringLiteral("dark") }) {
        SCOPED_TRACE(mode.toStdString());
        // Set before the driver shows anything, so each window of this round is created under the
        // appearance it is checked for.
        AppearanceManager::apply(mode);
        const bool dark = mode == u"dark";

        // The notes are escaped so that the XML reader hands the HTML back as text; unescaped,
        // <h2> and the rest would be elements of the feed. The reply callback ignores the choice,
        // as no button is pressed here.
        driver->showUpdateFound(
            offeredItem(QStringLiteral("<description>%1</description>").arg(xmlText(kNotes))), {}, [](auto) {});
        const QImage prompt = shoot(driver->promptWindow(), QStringLiteral("prompt-") + mode);
        // One comparison checks both ways: the mean must be below 128 in the dark round and at
        // least 128 in the light one.
        EXPECT_EQ(meanLightness(prompt) < 128, dark);
        driver->dismissUpdateInstallation();

        // The item still has the archive that offeredItem() gives each item; the added
        // informationalUpdate element is what marks this offer.
        driver->showUpdateFound(offeredItem(QStringLiteral("<vx:informationalUpdate/>"
                                                           "<vx:releaseNotesLink>https://vendrel.example/notes/1.5.0"
                                                           "</vx:releaseNotesLink>")),
            {}, [](auto) {});
        shoot(driver->promptWindow(), QStringLiteral("prompt-information-only-") + mode);
        driver->dismissUpdateInstallation();

        driver->showDownloadInitiated({});
        // The expected length comes before the data, so that there is a total to measure against:
        // 3,355,443 of 10,485,760 bytes is just under 32 percent.
        driver->showDownloadDidReceiveExpectedContentLength(10485760);
        driver->showDownloadDidReceiveData(3355443);
        const QImage progress = shoot(driver->statusWindow(), QStringLiteral("progress-") + mode);
        EXPECT_EQ(meanLightness(progress) < 128, dark);

        // Follows the course of a real update, extraction and then the question, without
        // dismissing the download stage in between.
        driver->showDownloadDidStartExtractingUpdate();
        driver->showReadyToInstallAndRelaunch([](auto) {});
        shoot(driver->statusWindow(), QStringLiteral("ready-to-install-") + mode);
        driver->dismissUpdateInstallation();

        driver->showUserInitiatedUpdateCheck({});
        shoot(driver->statusWindow(), QStringLiteral("checking-") + mode);
        // Reported while the check is still showing, as a failed check would be; nothing is
        // dismissed first.
        driver->showUpdaterError(UpdateError::updater(UpdateError::AppcastError,
                                     QStringLiteral("The update feed could not be read. Check your connection.")),
            [] {});
        shoot(driver->alert(), QStringLiteral("error-") + mode);
        // The alert is closed here by hand, as a person would do it, before the next one is
        // raised.
        driver->alert()->close();

        driver->showUpdateNotFound(UpdateError::updater(UpdateError::NoUpdateFound), [] {});
        shoot(driver->alert(), QStringLiteral("up-to-date-") + mode);
        driver->alert()->close();
        // Lets the closed windows finish before the next round changes the appearance.
        spinEventLoop(std::chrono::milliseconds(50));
    }
}
