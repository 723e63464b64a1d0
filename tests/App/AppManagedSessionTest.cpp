// The real application on a private X screen under openbox, inside a network
// namespace of its own, with no tray host (as on stock GNOME): closing the
// main window quits the normal way, Ctrl+Q quits from the user agreement
// sheet, and the folder of a seeding task opened from its row starts the
// desktop's opener with nothing but the standard descriptors.

#include "LoopbackSwarm.h"
#include "Shared/Config/InfoBundle.h"
#include "support/AppSandbox.h"
#include "support/ManagedScreen.h"
#include "support/OpenerStandIn.h"
#include "support/TestSandbox.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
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
constexpr const char* kInsideVariable = "VX_MANAGED_SESSION_IN_NETWORK_NAMESPACE";

QString identifier()
{
    return vx::InfoBundle::main().bundleIdentifier().value_or(QString());
}

// A private X server (displays from 1800, apart from the other suites that
// start the real binary) with openbox managing its windows: it closes a
// window the way a desktop does (Alt+F4 asks the client to close it).
struct ManagedScreen : vx::test::ManagedScreen {
    ManagedScreen()
        : vx::test::ManagedScreen(1800)
    {
    }
};

struct Session {
    ManagedScreen screen;
    vx::test::TestSandbox sandbox;
    QString logs = sandbox.path(QStringLiteral("home/.cache/")) + identifier() + QStringLiteral("/Logs");

    int count(const QByteArray& text) const { return int(logText(logs).count(text)); }
    bool waitFor(const QByteArray& text, std::chrono::milliseconds timeout = 60s) const
    {
        return vx::test::waitUntil([&] { return count(text) > 0; }, timeout);
    }
    // Where `text` first stands in the log, -1 when nowhere.
    qsizetype position(const QByteArray& text) const { return logText(logs).indexOf(text); }
};

const QByteArray kNoTrayHost = " - [App] Menu bar status item has no tray host to show it\n";
const QByteArray kWillTerminate = " - [App] Application will terminate\n";

void closingTheMainWindowQuits()
{
    Session s;
    ASSERT_FALSE(s.screen.display.isEmpty());
    ASSERT_TRUE(s.screen.managed) << "openbox did not take the screen: " << s.screen.failures.constData();
    Launch app(QStringLiteral(VX_APP_EXECUTABLE), vx::test::sandboxedUserEnvironment(s.sandbox, s.screen.display));
    ASSERT_TRUE(s.waitFor(kNoTrayHost)) << app.errors().constData() << logText(s.logs).constData();
    // The task session starts after the window's first layout: its end is
    // then the store's final save.
    ASSERT_TRUE(s.waitFor(" Restored persisted torrents count=")) << logText(s.logs).constData();
    ASSERT_TRUE(s.waitFor(" - [App] Main window first exposed")) << logText(s.logs).constData();
    const QString window = s.screen.firstWindowOf(app.process.processId());
    ASSERT_FALSE(window.isEmpty());

    s.screen.activate(window);
    s.screen.key(QStringLiteral("alt+F4"));
    EXPECT_TRUE(app.endedWith(0, 60'000)) << "the process outlived its closed window\n"
                                          << app.errors().constData() << logText(s.logs).constData();
    const QByteArray log = logText(s.logs);
    const qsizetype closed = s.position(" - [App] Main window closed without a tray host; quitting\n");
    const qsizetype terminating = s.position(kWillTerminate);
    const qsizetype saved = s.position("Preparing fast application termination");
    ASSERT_GE(closed, 0) << log.constData();
    EXPECT_GT(terminating, closed) << log.constData();
    EXPECT_GT(saved, terminating) << "the store's final save did not run\n" << log.constData();
    EXPECT_EQ(log.count(kWillTerminate), 1);
}

void ctrlQQuitsFromTheAgreementSheet()
{
    Session s;
    ASSERT_FALSE(s.screen.display.isEmpty());
    ASSERT_TRUE(s.screen.managed) << "openbox did not take the screen: " << s.screen.failures.constData();
    Launch app(QStringLiteral(VX_APP_EXECUTABLE),
        vx::test::sandboxedUserEnvironment(s.sandbox, s.screen.display, vx::test::SandboxStart::FirstStart));
    ASSERT_TRUE(s.waitFor(" - [App] Presenting user agreement sheet\n")) << app.errors().constData();
    QString sheet;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            sheet = s.screen.windowNamed(QStringLiteral("^User Agreement$"));
            return !sheet.isEmpty();
        },
        30s));
    s.screen.activate(sheet);
    s.screen.key(QStringLiteral("ctrl+q"));
    EXPECT_TRUE(app.endedWith(0, 60'000)) << "Ctrl+Q on the sheet did not quit\n"
                                          << app.errors().constData() << logText(s.logs).constData();
    EXPECT_EQ(s.count(kWillTerminate), 1);
    // The quit answered nothing: the sheet comes again next time.
    QSettings stored(vx::test::sandboxedSettingsPath(s.sandbox), QSettings::IniFormat);
    EXPECT_FALSE(stored.contains(QStringLiteral("userAgreementAccepted")));
    EXPECT_FALSE(stored.contains(QStringLiteral("userAgreementAcceptanceRecord")));
}

// Two seconds of ffmpeg's test picture in Matroska: a video, so its row
// offers the play control the test finds the row by.
bool makeClip(const QString& path, QByteArray& errors)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=320x180:rate=25:duration=2"),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path });
    const bool ended = ffmpeg.waitForFinished(180'000);
    errors = ffmpeg.readAllStandardError();
    return ended && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

bool isPlayControlFill(const QColor& pixel)
{
    // Primary-400 of the light and the dark appearance, give or take antialiasing.
    const auto near = [&](QRgb fill) {
        return std::abs(pixel.red() - qRed(fill)) < 12 && std::abs(pixel.green() - qGreen(fill)) < 12
            && std::abs(pixel.blue() - qBlue(fill)) < 12;
    };
    return near(qRgb(0x5B, 0x7C, 0xFA)) || near(qRgb(0x6E, 0x8B, 0xFF));
}

// A point on the first row away from its controls: on the line of its play
// control (the topmost run of the control's blue fill, 60 pixels or more, in
// the window's right half), well left of it.
std::optional<QPoint> rowPoint(const QImage& shot)
{
    for (int y = 0; y < shot.height(); ++y) {
        int run = 0;
        for (int x = shot.width() / 2; x < shot.width(); ++x) {
            run = isPlayControlFill(shot.pixelColor(x, y)) ? run + 1 : 0;
            if (run >= 60) {
                const int left = x - run + 1;
                int bottom = y;
                while (bottom + 1 < shot.height() && isPlayControlFill(shot.pixelColor(left + 30, bottom + 1)))
                    ++bottom;
                return QPoint(left - 120, (y + bottom) / 2);
            }
        }
    }
    return std::nullopt;
}

void anOpenedFolderGetsOnlyTheStandardDescriptors()
{
    Session s;
    ASSERT_FALSE(s.screen.display.isEmpty());
    ASSERT_TRUE(s.screen.managed) << "openbox did not take the screen: " << s.screen.failures.constData();
    QProcessEnvironment env = vx::test::sandboxedUserEnvironment(s.sandbox, s.screen.display);
    vx::test::OpenerStandIn opener(s.sandbox.path(QStringLiteral("opener")));
    opener.addTo(env);

    // A clip made now, so the torrent's info-hash is this run's own, seeded on 127.0.0.1.
    const QString name = QStringLiteral("clip-%1.mkv").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    const QString clip = s.sandbox.makeDir(QStringLiteral("seed")) + QLatin1Char('/') + name;
    QByteArray ffmpegErrors;
    ASSERT_TRUE(makeClip(clip, ffmpegErrors)) << ffmpegErrors.constData();
    vx::test::TorrentSpec spec;
    spec.layout = vx::test::TorrentLayout::v1;
    spec.pieceSize = 32 * 1024;
    const vx::test::MadeTorrent torrent = vx::test::makeTorrentOverFiles(
        s.sandbox.makeDir(QStringLiteral("work")).toStdString(), clip.toStdString(), spec);
    vx::test::LoopbackSeeder seeder;
    const lt::torrent_handle seeding = seeder.seed(torrent);
    const QString magnet = QStringLiteral("magnet:?xt=urn:btih:%1&dn=%2&x.pe=127.0.0.1:%3")
                               .arg(QString::fromStdString(torrent.v1Hex), name)
                               .arg(seeder.listenPort());
    const QString downloads = s.sandbox.path(QStringLiteral("home/Downloads"));

    Launch app(QStringLiteral(VX_APP_EXECUTABLE), env);
    const qint64 pid = app.process.processId();
    ASSERT_TRUE(s.waitFor(kNoTrayHost)) << app.errors().constData();
    const QString mainWindow = s.screen.firstWindowOf(pid);
    ASSERT_FALSE(mainWindow.isEmpty());

    // The link, opened from elsewhere, arrives as a second launch's argument
    // and is confirmed in its panel.
    Launch forward(QStringLiteral(VX_APP_EXECUTABLE), env, { magnet });
    ASSERT_TRUE(forward.endedWith(0, 20'000)) << forward.errors().constData();
    QString panel;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            panel = s.screen.windowNamed(QStringLiteral("^Add New Task$"));
            return !panel.isEmpty();
        },
        30s))
        << logText(s.logs).constData();
    vx::test::waitUntil([&] { return seeding.status().num_peers > 0; }, 20s);
    vx::test::spinEventLoop(1500ms);
    s.screen.activate(panel);
    s.screen.key(QStringLiteral("ctrl+Return"));
    ASSERT_TRUE(
        vx::test::waitUntil([&] { return s.screen.windowNamed(QStringLiteral("^Add New Task$")).isEmpty(); }, 20s))
        << "the panel stayed open after Ctrl+Return";
    ASSERT_TRUE(vx::test::waitUntil(
        [&] { return vx::test::filesEqual(clip.toStdString(), QString(downloads + u'/' + name).toStdString()); }, 180s))
        << logText(s.logs).constData();

    // The task now seeds; its row, double-clicked, opens its folder.
    s.screen.activate(mainWindow);
    std::optional<QPoint> row;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            row = rowPoint(s.screen.shoot(QStringLiteral("app-managed-list.png"), mainWindow));
            return row.has_value();
        },
        60s))
        << "no row with a play control";
    s.screen.doubleClickIn(mainWindow, *row);
    ASSERT_TRUE(opener.waitForRun(30s)) << "the row's folder was never opened\n" << logText(s.logs).constData();
    EXPECT_EQ(QUrl(opener.argument()).toLocalFile(), downloads);
    EXPECT_EQ(opener.descriptors(), (QList<int> { 0, 1, 2 })) << opener.listing().toStdString();

    ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(app.endedWith(0, 30'000)) << app.errors().constData();
}

void inNetworkNamespace(const char* testName, const std::function<void()>& scenario, QStringList tools = {})
{
    vx::test::runInNetworkNamespace(kInsideVariable,
        QStringList {
            QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("openbox"), QStringLiteral("xprop") }
            + tools,
        QString::fromLatin1(testName), 400'000, scenario);
}

} // namespace

TEST(AppManagedSession, ClosingTheMainWindowWithoutATrayHostQuits)
{
    inNetworkNamespace("AppManagedSession.ClosingTheMainWindowWithoutATrayHostQuits", closingTheMainWindowQuits);
}

TEST(AppManagedSession, CtrlQQuitsFromTheAgreementSheet)
{
    inNetworkNamespace("AppManagedSession.CtrlQQuitsFromTheAgreementSheet", ctrlQQuitsFromTheAgreementSheet);
}

TEST(AppManagedSession, AnOpenedFolderGetsOnlyTheStandardDescriptors)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    inNetworkNamespace("AppManagedSession.AnOpenedFolderGetsOnlyTheStandardDescriptors",
        anOpenedFolderGetsOnlyTheStandardDescriptors, { QStringLiteral("import") });
}
