// The real application, run as a user runs it, on a private X screen and in a
// network namespace of its own: a magnet link handed to it by a second launch
// is confirmed in its panel, downloaded from a loopback seeder, kept in the
// SQLite store across a quit by SIGTERM and restored without a new download.

#include "LoopbackSwarm.h"
#include "Shared/Config/InfoBundle.h"
#include "support/AppSandbox.h"
#include "support/TestSandbox.h"
#include "support/VirtualScreen.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <gtest/gtest.h>

#include <libtorrent/torrent_status.hpp>

#include <csignal>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using Launch = vx::test::LaunchedProgram;
using vx::test::logText;

// Set in the copy of this test that runs inside the network namespace.
constexpr const char* kInsideVariable = "VX_E2E_IN_NETWORK_NAMESPACE";

QString identifier()
{
    return vx::InfoBundle::main().bundleIdentifier().value_or(QString());
}

// A private X server for the test (displays from 400, apart from the launch
// suite's); empty when Xvfb is missing.
struct EndToEndScreen : vx::test::VirtualScreen {
    EndToEndScreen()
        : VirtualScreen(400)
    {
    }

    // The whole screen, saved beside the test's executable once something
    // other than black is drawn at `probe` (mapped comes before painted).
    bool shoot(const QString& name, QPoint probe)
    {
        const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (import.isEmpty())
            return true;
        const QString shot = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        return vx::test::waitUntil(
            [&] {
                QFile::remove(shot);
                VirtualScreen::run(import, { QStringLiteral("-window"), QStringLiteral("root"), shot });
                const QImage image(shot);
                return !image.isNull() && image.pixelColor(probe) != QColor(Qt::black);
            },
            20s);
    }
};

// Rows of the task table in the store the application wrote.
QList<QStringList> storedTasks(const QString& storeFile)
{
    QList<QStringList> rows;
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(storeFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT infoHash, name, savePath FROM TorrentTaskEntity"))) {
                while (query.next())
                    rows.append({ query.value(0).toString(), query.value(1).toString(), query.value(2).toString() });
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

// The id of the first visible window with exactly `title`, empty if none.
QString windowTitled(const QString& display, const QString& title)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    const QByteArray found = vx::test::runTool(xdotool,
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QLatin1Char('^') + title + QLatin1Char('$') },
        display);
    return QString::fromLatin1(found).section(QLatin1Char('\n'), 0, 0).trimmed();
}

void aMagnetLinkIsConfirmedDownloadedKeptAndRestored()
{
    EndToEndScreen screen;
    ASSERT_FALSE(screen.display.isEmpty());
    vx::test::TestSandbox sandbox;
    const QProcessEnvironment env = vx::test::sandboxedUserEnvironment(sandbox, screen.display);
    const QString logs = sandbox.path(QStringLiteral("home/.cache/")) + identifier() + QStringLiteral("/Logs");
    const auto countInLogs = [&](const QByteArray& text) { return int(logText(logs).count(text)); };

    // A torrent made now, so its info-hash is this run's own, seeded on 127.0.0.1.
    const vx::test::MadeTorrent torrent = [&] {
        vx::test::TorrentSpec spec;
        spec.name = "e2e-" + QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString() + ".bin";
        spec.files = { { spec.name, 384 * 1024 + 123 } };
        spec.singleFile = true;
        spec.layout = vx::test::TorrentLayout::v1;
        spec.pieceSize = 32 * 1024;
        return vx::test::makeTorrent(sandbox.makeDir(QStringLiteral("seed")).toStdString(), spec);
    }();
    vx::test::LoopbackSeeder seeder;
    const lt::torrent_handle seeding = seeder.seed(torrent);
    const auto uploaded = [&] { return seeding.status().all_time_upload; };
    const QString magnet = QStringLiteral("magnet:?xt=urn:btih:%1&dn=%2&x.pe=127.0.0.1:%3")
                               .arg(QString::fromStdString(torrent.v1Hex), QString::fromStdString(torrent.name))
                               .arg(seeder.listenPort());

    const QString downloaded = sandbox.path(QStringLiteral("home/Downloads/")) + QString::fromStdString(torrent.name);
    const std::filesystem::path original = torrent.payloadRoot / torrent.name;
    QString storeFile;
    {
        Launch app(QStringLiteral(VX_APP_EXECUTABLE), env);
        ASSERT_TRUE(
            vx::test::waitUntil([&] { return countInLogs(" - [App] Menu bar status item configured\n") == 1; }, 60s))
            << app.errors().constData();
        ASSERT_TRUE(screen.shoot(QStringLiteral("app-e2e-empty.png"), { 500, 350 }));

        // A link opened from elsewhere arrives as a second launch's argument.
        Launch forward(QStringLiteral(VX_APP_EXECUTABLE), env, { magnet });
        ASSERT_TRUE(forward.endedWith(0, 20'000)) << forward.errors().constData();
        EXPECT_TRUE(vx::test::waitUntil(
            [&] { return countInLogs("[AddTorrent][UI] handling external magnet link") >= 1; }, 20s))
            << logText(logs).constData();

        QString panel;
        ASSERT_TRUE(vx::test::waitUntil(
            [&] {
                panel = windowTitled(screen.display, QStringLiteral("Add New Task"));
                return !panel.isEmpty();
            },
            30s))
            << logText(logs).constData();
        // The panel fetches the file list from the seeder before Add: give the
        // picture a moment to show it once the two have met.
        vx::test::waitUntil([&] { return seeding.status().num_peers > 0; }, 20s);
        vx::test::spinEventLoop(1500ms);
        ASSERT_TRUE(screen.shoot(QStringLiteral("app-e2e-confirmation.png"), { 640, 400 }));

        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        // No window manager runs here: focus the panel directly, then type as a
        // keyboard would (XTEST), not by events sent to one window.
        vx::test::runTool(xdotool, { QStringLiteral("windowfocus"), QStringLiteral("--sync"), panel }, screen.display);
        vx::test::runTool(xdotool, { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+Return") },
            screen.display);
        EXPECT_TRUE(vx::test::waitUntil(
            [&] { return windowTitled(screen.display, QStringLiteral("Add New Task")).isEmpty(); }, 20s))
            << "the panel stayed open after Ctrl+Return";

        ASSERT_TRUE(vx::test::waitUntil(
            [&] {
                return QFileInfo(downloaded).size() == std::int64_t(std::filesystem::file_size(original))
                    && vx::test::filesEqual(original, downloaded.toStdString());
            },
            120s))
            << logText(logs).constData();

        QDirIterator stores(sandbox.path(QStringLiteral("home/.local/share")),
            { QStringLiteral("VendrelStore.sqlite") }, QDir::Files, QDirIterator::Subdirectories);
        ASSERT_TRUE(stores.hasNext());
        storeFile = stores.next();
        const QString infoHash = QString::fromStdString(torrent.v1Hex);
        ASSERT_TRUE(vx::test::waitUntil(
            [&] {
                const QList<QStringList> rows = storedTasks(storeFile);
                return rows.size() == 1 && rows[0][0].compare(infoHash, Qt::CaseInsensitive) == 0;
            },
            20s));
        const QStringList row = storedTasks(storeFile).value(0);
        EXPECT_EQ(row.value(1).toStdString(), torrent.name);
        EXPECT_EQ(QDir::cleanPath(row.value(2)), sandbox.path(QStringLiteral("home/Downloads")))
            << row.join(u'|').toStdString();
        EXPECT_TRUE(screen.shoot(QStringLiteral("app-e2e-finished-light.png"), { 500, 350 }));

        ::kill(pid_t(app.process.processId()), SIGTERM);
        EXPECT_TRUE(app.endedWith(0, 10'000)) << app.errors().constData();
    }
    EXPECT_EQ(countInLogs(" - [App] Application will terminate\n"), 1);
    const QDateTime written = QFileInfo(downloaded).lastModified();
    // The seeder counts what it sent once a second: wait for the whole payload.
    const std::int64_t payloadSize = std::int64_t(std::filesystem::file_size(original));
    ASSERT_TRUE(vx::test::waitUntil([&] { return uploaded() >= payloadSize; }, 20s)) << uploaded();
    vx::test::spinEventLoop(2s);
    const std::int64_t uploadedBefore = uploaded();

    // The second start in dark appearance, set the way the settings window stores it.
    QSettings(sandbox.path(QStringLiteral("home/.config/")) + identifier() + QLatin1Char('/') + identifier()
            + QStringLiteral(".ini"),
        QSettings::IniFormat)
        .setValue(QStringLiteral("settingsAppearanceMode"), QStringLiteral("dark"));
    {
        Launch again(QStringLiteral(VX_APP_EXECUTABLE), env);
        ASSERT_TRUE(vx::test::waitUntil([&] { return countInLogs(" Restored persisted torrents count=") == 2; }, 60s))
            << logText(logs).constData();
        EXPECT_EQ(countInLogs(" Restored persisted torrents count=1 issueCount=0"), 1) << logText(logs).constData();
        EXPECT_EQ(countInLogs("[App] Applied appearance mode value=dark"), 1);
        ASSERT_TRUE(
            vx::test::waitUntil([&] { return countInLogs(" - [App] Menu bar status item configured\n") == 2; }, 60s));
        EXPECT_TRUE(screen.shoot(QStringLiteral("app-e2e-finished-dark.png"), { 500, 350 }));
        // Long enough for a restored task to reach the seeder again.
        vx::test::spinEventLoop(5s);
        EXPECT_EQ(uploaded(), uploadedBefore) << "the restored task downloaded again";
        EXPECT_EQ(QFileInfo(downloaded).lastModified(), written);
        EXPECT_TRUE(vx::test::filesEqual(original, downloaded.toStdString()));
        EXPECT_EQ(storedTasks(storeFile).size(), 1);

        ::kill(pid_t(again.process.processId()), SIGTERM);
        EXPECT_TRUE(again.endedWith(0, 10'000)) << again.errors().constData();
    }
}

} // namespace

TEST(AppEndToEnd, AMagnetLinkIsConfirmedDownloadedKeptAndRestored)
{
    // Everything, the seeder and the X server included, runs again in a
    // network namespace: nothing reaches beyond this machine's loopback.
    vx::test::runInNetworkNamespace(kInsideVariable, { QStringLiteral("Xvfb"), QStringLiteral("xdotool") },
        QStringLiteral("AppEndToEnd.AMagnetLinkIsConfirmedDownloadedKeptAndRestored"), 600'000,
        aMagnetLinkIsConfirmedDownloadedKeptAndRestored);
}
