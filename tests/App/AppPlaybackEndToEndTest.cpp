// The real application playing a video it downloaded, as a person does it: on
// a private X screen with a window manager, in a network namespace of its
// own. A magnet link of a Matroska video seeded on loopback is handed over by
// a second launch and confirmed in its panel; once the task is complete, a
// click on its row's play control opens the player window, whose video area
// shows the running picture.

#include "LoopbackSwarm.h"
#include "Shared/Config/InfoBundle.h"
#include "support/AppSandbox.h"
#include "support/ManagedScreen.h"
#include "support/TestSandbox.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <gtest/gtest.h>

#include <libtorrent/torrent_status.hpp>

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

// 24 s of ffmpeg's test picture (colour bars, a moving gradient and a running
// counter), H.264 with a keyframe every second, in Matroska.
bool makeClip(const QString& path, QByteArray& errors)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=640x360:rate=25:duration=%1").arg(kClipSeconds), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-g"),
            QStringLiteral("25"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path });
    const bool ended = ffmpeg.waitForFinished(180'000);
    errors = ffmpeg.readAllStandardError();
    return ended && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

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

bool isPlayControlFill(const QColor& pixel)
{
    // Primary-400, #5B7CFA in the light appearance and #6E8BFF in the dark
    // one, give or take antialiasing.
    const auto near = [&](QRgb fill) {
        return std::abs(pixel.red() - qRed(fill)) < 12 && std::abs(pixel.green() - qGreen(fill)) < 12
            && std::abs(pixel.blue() - qBlue(fill)) < 12;
    };
    return near(qRgb(0x5B, 0x7C, 0xFA)) || near(qRgb(0x6E, 0x8B, 0xFF));
}

// Where the main window in `shot` shows the first row's play control: the
// topmost run of its blue fill at least 60 pixels long in the window's right
// half (the control says "Play Now" on a blue rounded rectangle at the right
// of the card's title line). A point on its left part, on the fill.
std::optional<QPoint> playControl(const QImage& shot)
{
    for (int y = 0; y < shot.height(); ++y) {
        int run = 0;
        for (int x = shot.width() / 2; x < shot.width(); ++x) {
            run = isPlayControlFill(shot.pixelColor(x, y)) ? run + 1 : 0;
            if (run >= 60) {
                // Step down to the control's middle line: the fill's column below.
                const int left = x - run + 1;
                int bottom = y;
                while (bottom + 1 < shot.height() && isPlayControlFill(shot.pixelColor(left + 30, bottom + 1)))
                    ++bottom;
                return QPoint(left + 30, (y + bottom) / 2);
            }
        }
    }
    return std::nullopt;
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

    // A clip made now, so the torrent's info-hash is this run's own, seeded on 127.0.0.1.
    const QString name = QStringLiteral("clip-%1.mkv").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    const QString clip = sandbox.makeDir(QStringLiteral("seed")) + QLatin1Char('/') + name;
    QByteArray ffmpegErrors;
    ASSERT_TRUE(makeClip(clip, ffmpegErrors)) << ffmpegErrors.constData();
    vx::test::TorrentSpec spec;
    spec.layout = vx::test::TorrentLayout::v1;
    spec.pieceSize = 64 * 1024;
    const vx::test::MadeTorrent torrent = vx::test::makeTorrentOverFiles(
        sandbox.makeDir(QStringLiteral("work")).toStdString(), clip.toStdString(), spec);
    vx::test::LoopbackSeeder seeder;
    const lt::torrent_handle seeding = seeder.seed(torrent);
    const QString magnet = QStringLiteral("magnet:?xt=urn:btih:%1&dn=%2&x.pe=127.0.0.1:%3")
                               .arg(QString::fromStdString(torrent.v1Hex), name)
                               .arg(seeder.listenPort());
    const QString downloaded = sandbox.path(QStringLiteral("home/Downloads/")) + name;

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

    // The link, opened from elsewhere, arrives as a second launch's argument.
    Launch forward(QStringLiteral(VX_APP_EXECUTABLE), env, { magnet });
    ASSERT_TRUE(forward.endedWith(0, 20'000)) << forward.errors().constData();
    QString panel;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            panel = screen.windowNamed(QStringLiteral("^Add New Task$"));
            return !panel.isEmpty();
        },
        30s))
        << logText(logs).constData();
    // The panel fetches the file list from the seeder before Add.
    vx::test::waitUntil([&] { return seeding.status().num_peers > 0; }, 20s);
    vx::test::spinEventLoop(1500ms);
    screen.shoot(QStringLiteral("app-play-panel.png"), panel);
    screen.activate(panel);
    screen.key(QStringLiteral("ctrl+Return"));
    ASSERT_TRUE(
        vx::test::waitUntil([&] { return screen.windowNamed(QStringLiteral("^Add New Task$")).isEmpty(); }, 20s))
        << "the panel stayed open after Ctrl+Return";

    // Complete on the disk and in the store.
    ASSERT_TRUE(
        vx::test::waitUntil([&] { return vx::test::filesEqual(clip.toStdString(), downloaded.toStdString()); }, 180s))
        << logText(logs).constData();
    QDirIterator stores(sandbox.path(QStringLiteral("home/.local/share")), { QStringLiteral("VendrelStore.sqlite") },
        QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(stores.hasNext());
    const QString storeFile = stores.next();
    ASSERT_TRUE(vx::test::waitUntil(
        [&] { return storeHoldsCompleted(storeFile, QString::fromStdString(torrent.v1Hex)); }, 30s));

    // The row's play control, found in a picture of the main window (the row
    // looks for the complete file on the disk once a second before it offers it).
    screen.activate(mainWindow);
    std::optional<QPoint> control;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            control = playControl(screen.shoot(QStringLiteral("app-play-list.png"), mainWindow));
            return control.has_value();
        },
        60s))
        << "no play control on the row";
    screen.clickIn(mainWindow, *control);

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
