// The real application playing a video it downloaded, as a person does it: on
// a private X screen with a window manager, in a network namespace of its
// own. A magnet link of a Matroska video seeded on loopback is handed over by
// a second launch and confirmed in its panel; once the task is complete, a
// click on its row's play control opens the player window, whose video area
// shows the running picture.

#include "Shared/Config/InfoBundle.h"
#include "support/AppSandbox.h"
#include "support/ManagedScreen.h"
#include "support/SeededClipTask.h"
#include "support/TestSandbox.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using namespace std::chrono_literals;

namespace {

using Launch = vx::test::LaunchedProgram;
using vx::test::logText;

// Set in the copy of this test that runs inside the network namespace.
constexpr const char* kInsideVariable = "VX_PLAYBACK_E2E_IN_NETWORK_NAMESPACE";
constexpr int kClipSeconds = 24;

QString identifier()
{
    return vx::InfoBundle::main().bundleIdentifier().value_or(QString());
}

// A private X server (displays from 1600, apart from the other suites that
// start the real binary) with openbox managing its windows, so the player
// window comes forward and takes the keyboard as on a desktop.
struct ManagedScreen : vx::test::ManagedScreen {
    ManagedScreen()
        : vx::test::ManagedScreen(1600)
    {
    }
};

// Whether the task table in the store the application wrote holds `infoHash`
// as a completed task.
bool storeHoldsCompleted(const QString& storeFile, const QString& infoHash)
{
    bool found = false;
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(storeFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT infoHash FROM TorrentTaskEntity WHERE completedDate IS NOT NULL"))) {
                while (query.next())
                    found = found || query.value(0).toString().compare(infoHash, Qt::CaseInsensitive) == 0;
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return found;
}

// How the player's video area looks in `shot`: the colours counted over a
// grid across the window's middle band (the picture fits the window's width).
struct PictureSample {
    int distinctColours = 0;
    int black = 0; // samples darker than 24 on every channel
    int samples = 0;
    QImage band;
};

PictureSample samplePicture(const QImage& shot)
{
    PictureSample sample;
    if (shot.isNull())
        return sample;
    QSet<QRgb> colours;
    const QRect band(shot.width() / 8, shot.height() / 4, shot.width() * 3 / 4, shot.height() / 3);
    sample.band = shot.copy(band);
    for (int y = band.top(); y < band.bottom(); y += 6) {
        for (int x = band.left(); x < band.right(); x += 6) {
            const QColor pixel = shot.pixelColor(x, y);
            // Coarse colours, so scaling's blends do not count as picture.
            colours.insert(qRgb(pixel.red() & 0xE0, pixel.green() & 0xE0, pixel.blue() & 0xE0));
            if (pixel.red() < 24 && pixel.green() < 24 && pixel.blue() < 24)
                ++sample.black;
            ++sample.samples;
        }
    }
    sample.distinctColours = int(colours.size());
    return sample;
}

// The share of the band's pixels that differ between two shots.
double changedShare(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return 0;
    int changed = 0;
    int all = 0;
    for (int y = 0; y < a.height(); y += 2) {
        for (int x = 0; x < a.width(); x += 2) {
            ++all;
            if (a.pixel(x, y) != b.pixel(x, y))
                ++changed;
        }
    }
    return all ? double(changed) / all : 0;
}

void aSeededVideoPlaysFromItsRowsPlayControl()
{
    ManagedScreen screen;
    ASSERT_FALSE(screen.display.isEmpty());
    ASSERT_TRUE(screen.managed) << "openbox did not take the screen: " << screen.failures.constData();
    vx::test::TestSandbox sandbox;
    const QProcessEnvironment env = vx::test::sandboxedUserEnvironment(sandbox, screen.display);
    const QString logs = sandbox.path(QStringLiteral("home/.cache/")) + identifier() + QStringLiteral("/Logs");
    const auto countInLogs = [&](const QByteArray& text) { return int(logText(logs).count(text)); };

    // 24 s of video with a keyframe every second.
    vx::test::SeededClipTask clip(sandbox, { QSize(640, 360), kClipSeconds, 25 }, 64 * 1024);
    ASSERT_TRUE(clip.failure().isEmpty()) << clip.failure().constData();

    Launch app(QStringLiteral(VX_APP_EXECUTABLE), env);
    const qint64 pid = app.process.processId();
    ASSERT_TRUE(
        vx::test::waitUntil([&] { return countInLogs(" - [App] Menu bar status item configured\n") == 1; }, 60s))
        << app.errors().constData();
    QString mainWindow;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            mainWindow = screen.windowsOf(pid).value(0);
            return !mainWindow.isEmpty();
        },
        20s));
    ASSERT_TRUE(clip.addTo(screen, QStringLiteral(VX_APP_EXECUTABLE), env,
        sandbox.path(QStringLiteral("home/Downloads")), logs, QStringLiteral("app-play-panel.png")));

    // Complete in the store as well.
    QDirIterator stores(sandbox.path(QStringLiteral("home/.local/share")), { QStringLiteral("VendrelStore.sqlite") },
        QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(stores.hasNext());
    const QString storeFile = stores.next();
    ASSERT_TRUE(vx::test::waitUntil(
        [&] { return storeHoldsCompleted(storeFile, QString::fromStdString(clip.torrent().v1Hex)); }, 30s));

    // The row's play control, found in a picture of the main window (the row
    // looks for the complete file on the disk once a second before it offers it).
    screen.activate(mainWindow);
    std::optional<QRect> control;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            control = vx::test::playControlIn(screen.shoot(QStringLiteral("app-play-list.png"), mainWindow));
            return control.has_value();
        },
        60s))
        << "no play control on the row";
    // On its left part, on the fill.
    screen.clickIn(mainWindow, QPoint(control->left() + 30, control->center().y()));

    QString player;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            player = screen.windowNamed(QStringLiteral(" Player"));
            return !player.isEmpty();
        },
        30s))
        << "the play control opened no player window\n"
        << logText(logs).constData();

    // The picture: many colours across the video area, not black, and moving on.
    PictureSample first;
    const bool shows = vx::test::waitUntil(
        [&] {
            first = samplePicture(screen.shoot(QStringLiteral("app-play-player.png"), player));
            return first.distinctColours >= 12 && first.black * 2 < first.samples;
        },
        60s);
    screen.shoot(QStringLiteral("app-play-screen.png"));
    ASSERT_TRUE(shows) << first.distinctColours << " colours, " << first.black << " of " << first.samples
                       << " samples black\n"
                       << logText(logs).constData();
    vx::test::spinEventLoop(1s);
    const PictureSample second = samplePicture(screen.shoot(QStringLiteral("app-play-player-later.png"), player));
    EXPECT_GE(second.distinctColours, 12);
    EXPECT_GT(changedShare(first.band, second.band), 0.001) << "the picture stood still for a second";

    // Once the pointer has rested the chrome fades out: the picture goes on under it.
    vx::test::spinEventLoop(4s);
    const PictureSample rested = samplePicture(screen.shoot(QStringLiteral("app-play-player-rested.png"), player));
    EXPECT_GE(rested.distinctColours, 12);
    EXPECT_GT(changedShare(second.band, rested.band), 0.001) << "the picture stood still";

    const QByteArray log = logText(logs);
    EXPECT_TRUE(log.contains("[Playback] Playback session prepared")) << log.constData();
    EXPECT_FALSE(log.contains("Player entered failure state")) << log.constData();

    ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(app.endedWith(0, 30'000)) << app.errors().constData();
}

} // namespace

TEST(AppPlaybackEndToEnd, ASeededVideoPlaysFromItsRowsPlayControl)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    // Everything, the seeder and the X server included, runs again in a
    // network namespace: nothing reaches beyond this machine's loopback.
    vx::test::runInNetworkNamespace(kInsideVariable,
        { QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("openbox"), QStringLiteral("xprop"),
            QStringLiteral("import") },
        QStringLiteral("AppPlaybackEndToEnd.ASeededVideoPlaysFromItsRowsPlayControl"), 600'000,
        aSeededVideoPlaysFromItsRowsPlayControl);
}
