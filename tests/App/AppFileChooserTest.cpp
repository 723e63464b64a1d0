// The real application's file choosers, used as a person uses them: on a
// private X screen with a window manager, keys typed through XTEST, all in a
// network namespace of its own. File > Add Torrent… > Browse picks a `.torrent`
// in the file dialog and its panel opens; the panel's "Download to" picks a
// folder in the folder dialog, and the task's files land in that folder, from
// a loopback seeder the client finds through a loopback tracker. Once with
// Qt's own dialogs (a desktop without a platform theme) and once with the GTK
// ones (the gtk3 platform theme), each a person's way of typing a path.

#include "LoopbackSwarm.h"
#include "Shared/Config/InfoBundle.h"
#include "support/AppSandbox.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManagedScreen.h"
#include "support/TestSandbox.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <gtest/gtest.h>

#include <libtorrent/address.hpp>
#include <libtorrent/torrent_status.hpp>

#include <csignal>
#include <optional>

using namespace std::chrono_literals;

namespace {

using Launch = vx::test::LaunchedProgram;
using vx::test::logText;

// Set in the copy of this test that runs inside the network namespace.
constexpr const char* kInsideVariable = "VX_CHOOSER_IN_NETWORK_NAMESPACE";
const QString kPanelTitle = QStringLiteral("Add New Task");

enum class Dialogs { Qt, Gtk };

QString identifier()
{
    return vx::InfoBundle::main().bundleIdentifier().value_or(QString());
}

bool gtkThemeInstalled()
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/libqgtk3.so"));
}

// A private X server (displays from 1200, apart from the other suites that
// start the real binary) with openbox managing its windows, so a new window
// takes the keyboard as on a desktop.
struct ManagedScreen : vx::test::ManagedScreen {
    ManagedScreen()
        : vx::test::ManagedScreen(1200)
    {
    }
};

// Where the panel in `shot` has its "Download to" field: the lowest blue
// symbol along its left edge is that field's folder (the fields below it have
// none, the file list's ticks are above it).
std::optional<QPoint> folderField(const QImage& shot)
{
    const int x = 47;
    for (int y = shot.height() - 1; y >= 0 && x < shot.width(); --y) {
        const QColor pixel = shot.pixelColor(x, y);
        if (pixel.red() < 90 && pixel.blue() > 180 && pixel.blue() - pixel.green() > 60)
            return QPoint(shot.width() / 2, y);
    }
    return std::nullopt;
}

// A tracker on 127.0.0.1 that names the seeder as the only peer, a seed.
QByteArray announceReply(int seederPort)
{
    return QByteArrayLiteral("d8:completei1e10:incompletei0e8:intervali30e5:peersld2:ip9:127.0.0.14:porti")
        + QByteArray::number(seederPort) + QByteArrayLiteral("eeee");
}

// The save folders of the task table in the store the application wrote.
QStringList storedSavePaths(const QString& storeFile)
{
    QStringList paths;
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(storeFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT savePath FROM TorrentTaskEntity"))) {
                while (query.next())
                    paths.append(QDir::cleanPath(query.value(0).toString()));
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return paths;
}

// The one window of the application's that is not among `known`; empty when
// none or several came.
QString newWindow(ManagedScreen& screen, qint64 pid, const QStringList& known)
{
    QStringList added;
    for (const QString& window : screen.windowsOf(pid)) {
        if (!known.contains(window))
            added.append(window);
    }
    return added.size() == 1 ? added.first() : QString();
}

// Types a path into the file dialog that has the keyboard and confirms it:
// Qt's dialog has its name field focused; GTK's opens its location field on
// Ctrl+L.
void typePath(ManagedScreen& screen, Dialogs dialogs, const QString& path)
{
    if (dialogs == Dialogs::Gtk) {
        screen.key(QStringLiteral("ctrl+l"));
        vx::test::spinEventLoop(300ms);
        screen.key(QStringLiteral("ctrl+a"));
    }
    screen.type(path);
    vx::test::spinEventLoop(500ms);
    screen.key(QStringLiteral("Return"));
}

void aTorrentAndAFolderAreChosenInTheDialogs(Dialogs dialogs, const QString& appearance)
{
    const QString tag = (dialogs == Dialogs::Qt ? QStringLiteral("qt-") : QStringLiteral("gtk-")) + appearance;
    ManagedScreen screen;
    ASSERT_FALSE(screen.display.isEmpty());
    ASSERT_TRUE(screen.managed) << "openbox did not take the screen: " << screen.failures.constData();
    vx::test::TestSandbox sandbox;
    QProcessEnvironment env = vx::test::sandboxedUserEnvironment(sandbox, screen.display);
    env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    if (dialogs == Dialogs::Gtk) {
        env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    }
    QSettings(sandbox.path(QStringLiteral("home/.config/")) + identifier() + QLatin1Char('/') + identifier()
            + QStringLiteral(".ini"),
        QSettings::IniFormat)
        .setValue(QStringLiteral("settingsAppearanceMode"), appearance);
    const QString logs = sandbox.path(QStringLiteral("home/.cache/")) + identifier() + QStringLiteral("/Logs");
    const auto countInLogs = [&](const QByteArray& text) { return int(logText(logs).count(text)); };

    // The panel's swarm preview and the download both come from 127.0.0.1.
    lt::settings_pack seederSettings = vx::test::loopbackSettings();
    seederSettings.set_bool(lt::settings_pack::allow_multiple_connections_per_ip, true);
    vx::test::LoopbackSeeder seeder(seederSettings);
    lt::torrent_handle seeding;
    // The tracker tells both sides, as one does to peers that announce at
    // different times: the downloader gets the seeder as its peer, and the
    // seeder reaches out to every downloader that announces.
    vx::test::LoopbackHttpServer tracker([&](const vx::test::LoopbackHttpServer::Request& request) {
        const QUrlQuery query(QUrl::fromEncoded(request.target).query(QUrl::FullyEncoded));
        const int port = query.queryItemValue(QStringLiteral("port")).toInt();
        if (seeding.is_valid() && query.queryItemValue(QStringLiteral("left")) != QLatin1String("0") && port > 0)
            seeding.connect_peer({ lt::make_address_v4("127.0.0.1"), std::uint16_t(port) });
        return vx::test::LoopbackHttpServer::reply(200, announceReply(seeder.listenPort()));
    });
    // A torrent of two files made now (this run's own info-hash), announced to the tracker.
    const vx::test::MadeTorrent torrent = [&] {
        vx::test::TorrentSpec spec;
        spec.name = "chooser-" + QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
        spec.files = { { "a.bin", 200 * 1024 + 17 }, { "b.bin", 90 * 1024 } };
        spec.layout = vx::test::TorrentLayout::v1;
        spec.pieceSize = 32 * 1024;
        spec.trackers = { tracker.url(QStringLiteral("/announce")).toString().toStdString() };
        return vx::test::makeTorrent(sandbox.makeDir(QStringLiteral("seed")).toStdString(), spec);
    }();
    seeding = seeder.seed(torrent);
    // Where the user keeps .torrent files and where they want this download.
    const QString torrentFile = sandbox.makeDir(QStringLiteral("home/Desktop")) + QStringLiteral("/holiday.torrent");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(torrent.torrentFile.string()), torrentFile));
    const QString chosen = sandbox.makeDir(QStringLiteral("home/Films/Holiday Pack"));

    Launch app(QStringLiteral(VX_APP_EXECUTABLE), env);
    const qint64 pid = app.process.processId();
    ASSERT_TRUE(
        vx::test::waitUntil([&] { return countInLogs(" - [App] Menu bar status item configured\n") == 1; }, 60s))
        << app.errors().constData();
    QStringList known;
    ASSERT_TRUE(vx::test::waitUntil([&] { return !(known = screen.windowsOf(pid)).isEmpty(); }, 20s));
    screen.activate(known.first());

    // File > Add Torrent… (Ctrl+O): the add sheet, whose primary button is Browse.
    screen.key(QStringLiteral("ctrl+o"));
    QString sheet;
    ASSERT_TRUE(vx::test::waitUntil([&] { return !(sheet = newWindow(screen, pid, known)).isEmpty(); }, 20s))
        << "Ctrl+O opened no add sheet";
    known.append(sheet);
    vx::test::spinEventLoop(500ms);
    screen.shoot(QStringLiteral("app-chooser-sheet-%1.png").arg(tag), sheet);
    screen.activate(sheet);
    screen.key(QStringLiteral("ctrl+Return"));
    QString fileDialog;
    ASSERT_TRUE(vx::test::waitUntil([&] { return !(fileDialog = newWindow(screen, pid, known)).isEmpty(); }, 20s))
        << "Browse opened no file dialog";
    vx::test::spinEventLoop(1s);
    screen.activate(fileDialog);
    screen.shoot(QStringLiteral("app-chooser-file-dialog-%1.png").arg(tag));
    typePath(screen, dialogs, torrentFile);

    QString panel;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            panel = screen
                        .xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                            QLatin1Char('^') + kPanelTitle + QLatin1Char('$') })
                        .trimmed();
            return !panel.isEmpty();
        },
        30s))
        << "the chosen .torrent opened no panel\n"
        << logText(logs).constData();
    known = screen.windowsOf(pid);
    vx::test::spinEventLoop(1s);

    // "Download to", clicked where the panel shows it.
    std::optional<QPoint> field;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            field = folderField(screen.shoot(QStringLiteral("app-chooser-panel-before-%1.png").arg(tag), panel));
            return field.has_value();
        },
        20s))
        << "no folder field in the panel";
    screen.activate(panel);
    screen.clickIn(panel, *field);
    QString folderDialog;
    ASSERT_TRUE(vx::test::waitUntil([&] { return !(folderDialog = newWindow(screen, pid, known)).isEmpty(); }, 20s))
        << "the folder field opened no folder dialog";
    vx::test::spinEventLoop(1s);
    screen.activate(folderDialog);
    screen.shoot(QStringLiteral("app-chooser-folder-dialog-%1.png").arg(tag));
    typePath(screen, dialogs, chosen);
    ASSERT_TRUE(vx::test::waitUntil([&] { return !screen.windowsOf(pid).contains(folderDialog); }, 20s))
        << "the folder dialog stayed open";
    vx::test::spinEventLoop(1s);
    screen.shoot(QStringLiteral("app-chooser-panel-%1.png").arg(tag), panel);

    screen.activate(panel);
    screen.key(QStringLiteral("ctrl+Return"));
    EXPECT_TRUE(vx::test::waitUntil([&] { return !screen.windowsOf(pid).contains(panel); }, 20s))
        << "the panel stayed open after Ctrl+Return";

    const std::filesystem::path landed = std::filesystem::path(chosen.toStdString()) / torrent.name;
    const auto landedWhole = [&] {
        return vx::test::filesEqual(torrent.payloadRoot / torrent.name / "a.bin", landed / "a.bin")
            && vx::test::filesEqual(torrent.payloadRoot / torrent.name / "b.bin", landed / "b.bin");
    };
    if (!vx::test::waitUntil(landedWhole, 120s))
        screen.shoot(QStringLiteral("app-chooser-not-landed-%1.png").arg(tag));
    for (const char* file : { "a.bin", "b.bin" }) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(vx::test::filesEqual(torrent.payloadRoot / torrent.name / file, landed / file))
            << tracker.requests().size() << " announces, the seeder has " << seeding.status().num_peers << " peers\n"
            << app.errors().constData() << logText(logs).constData();
    }
    EXPECT_FALSE(
        QFileInfo::exists(sandbox.path(QStringLiteral("home/Downloads/")) + QString::fromStdString(torrent.name)));
    QDirIterator stores(sandbox.path(QStringLiteral("home/.local/share")), { QStringLiteral("VendrelStore.sqlite") },
        QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(stores.hasNext());
    const QString storeFile = stores.next();
    EXPECT_TRUE(vx::test::waitUntil([&] { return storedSavePaths(storeFile) == QStringList { chosen }; }, 20s))
        << storedSavePaths(storeFile).join(u'|').toStdString();

    ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(app.endedWith(0, 30'000)) << app.errors().constData();
}

} // namespace

TEST(AppFileChoosers, QtsOwnDialogsPickTheTorrentAndTheDownloadFolder)
{
    vx::test::runInNetworkNamespace(kInsideVariable,
        { QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("openbox"), QStringLiteral("xprop") },
        QStringLiteral("AppFileChoosers.QtsOwnDialogsPickTheTorrentAndTheDownloadFolder"), 300'000,
        [] { aTorrentAndAFolderAreChosenInTheDialogs(Dialogs::Qt, QStringLiteral("light")); });
}

TEST(AppFileChoosers, GtkDialogsPickTheTorrentAndTheDownloadFolder)
{
    if (!gtkThemeInstalled())
        GTEST_SKIP() << "the gtk3 platform theme is not installed";
    vx::test::runInNetworkNamespace(kInsideVariable,
        { QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("openbox"), QStringLiteral("xprop") },
        QStringLiteral("AppFileChoosers.GtkDialogsPickTheTorrentAndTheDownloadFolder"), 300'000,
        [] { aTorrentAndAFolderAreChosenInTheDialogs(Dialogs::Gtk, QStringLiteral("dark")); });
}
