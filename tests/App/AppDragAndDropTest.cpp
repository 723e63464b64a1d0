// The real application on a private X screen, in a network namespace of its
// own, receiving `.torrent` files dragged from another program through the
// X11 drag-and-drop protocol (XDND). The pointer is moved by xdotool (XTEST)
// as a hand would move it; the drops reach the import flow, whose "Add New
// Task" panels open, and clicking a panel's Add button stores its task. Drops
// land on the task area (one file, a selection with a file that is no
// torrent, a magnet link from a web page) and on the add sheet's zone.

#include "LoopbackSwarm.h"
#include "Shared/Config/AppBrand.h"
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
#include <QRect>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using Launch = vx::test::LaunchedProgram;
using vx::test::logText;

// Set in the copy of this test that runs inside the network namespace.
constexpr const char* kInsideVariable = "VX_DND_IN_NETWORK_NAMESPACE";

// Where the two programs' windows sit on the 1280×800 screen. No window
// manager runs, so a window stays where it asks to be: the main window
// (1000×700) at the top left, the drag source clear of it at the bottom right.
const QPoint kSourceTopLeft(1060, 610);
const QPoint kSourceCentre = kSourceTopLeft + QPoint(100, 80);
const QString kPanelTitle = QStringLiteral("Add New Task");

QString identifier()
{
    return vx::InfoBundle::main().bundleIdentifier().value_or(QString());
}

// A private X server (displays from 800, apart from the other suites that
// start the real binary).
struct DragScreen : vx::test::VirtualScreen {
    DragScreen()
        : VirtualScreen(800)
    {
    }

    QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));

    QByteArray pointer(const QStringList& arguments) { return VirtualScreen::run(xdotool, arguments); }
    void moveTo(QPoint at)
    {
        pointer({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
    }

    // The id of the first visible window with exactly `title`, empty if none.
    QString windowTitled(const QString& title)
    {
        const QByteArray found = pointer({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$') });
        return QString::fromLatin1(found).section(QLatin1Char('\n'), 0, 0).trimmed();
    }

    // The window's frame on the screen, empty when it is gone.
    QRect geometry(const QString& window)
    {
        const QByteArray shell = pointer({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window });
        QHash<QString, int> values;
        for (const QByteArray& line : shell.split('\n')) {
            const int equals = line.indexOf('=');
            if (equals > 0)
                values.insert(QString::fromLatin1(line.left(equals)), line.mid(equals + 1).toInt());
        }
        if (!values.contains(QStringLiteral("WIDTH")))
            return {};
        return { values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
            values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")) };
    }

    // A picture of the whole screen (or one window), saved beside the test's
    // executable for a person to look at.
    QImage shoot(const QString& name, const QString& window = QStringLiteral("root"))
    {
        const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
        const QString shot = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        QFile::remove(shot);
        VirtualScreen::run(import, { QStringLiteral("-window"), window, shot });
        return QImage(shot);
    }
};

// Standard output of the drag source, kept as it comes.
struct SourceOutput {
    QProcess& process;
    QByteArray seen;

    bool waitFor(const QByteArray& text, std::chrono::milliseconds timeout = 20s)
    {
        return vx::test::waitUntil(
            [&] {
                seen += process.readAllStandardOutput();
                return seen.contains(text);
            },
            timeout);
    }
};

// The info-hashes of the task table in the store the application wrote.
QStringList storedHashes(const QString& storeFile)
{
    QStringList hashes;
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(storeFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT infoHash FROM TorrentTaskEntity"))) {
                while (query.next())
                    hashes.append(query.value(0).toString().toLower());
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return hashes;
}

QString storeFileUnder(const QString& folder)
{
    QDirIterator stores(folder, { QStringLiteral("VendrelStore.sqlite") }, QDir::Files, QDirIterator::Subdirectories);
    return stores.hasNext() ? stores.next() : QString();
}

// The filled (strongly coloured) button nearest the bottom right of a panel
// picture: the Add button, right of Cancel in the panel's last row. Its
// centre in the picture's coordinates, or none.
std::optional<QPoint> filledButtonAtTheBottomRight(const QImage& panel)
{
    if (panel.isNull())
        return std::nullopt;
    const auto coloured = [&](int x, int y) {
        const QColor c = panel.pixelColor(x, y);
        return c.saturation() > 120 && c.value() > 90;
    };
    // From the bottom up, the first row with a run of coloured pixels in the
    // right half; then up along the run's middle to the button's top.
    for (int y = panel.height() - 1; y >= panel.height() / 2; --y) {
        int right = -1;
        int left = -1;
        for (int x = panel.width() - 1; x >= panel.width() / 2; --x) {
            if (coloured(x, y)) {
                if (right < 0)
                    right = x;
                left = x;
            } else if (right >= 0) {
                break;
            }
        }
        if (right - left < 30)
            continue;
        int top = y;
        while (top > 0 && coloured((left + right) / 2, top - 1))
            --top;
        return QPoint((left + right) / 2, (top + y) / 2);
    }
    return std::nullopt;
}

// The application started as a user starts it, on its own X screen, with
// what a test needs to drag files onto it and to answer its windows.
struct RunningApp {
    DragScreen screen;
    vx::test::TestSandbox sandbox;
    QProcessEnvironment env = vx::test::sandboxedUserEnvironment(sandbox, screen.display);
    QString logs = sandbox.path(QStringLiteral("home/.cache/")) + identifier() + QStringLiteral("/Logs");
    std::unique_ptr<Launch> app;
    // The last drag's source. It lives on after its drag, as a file manager
    // does: the target reads the dropped data from it once the drop is in.
    std::unique_ptr<Launch> dragSource;
    QRect mainFrame;

    int countInLogs(const QByteArray& text) const { return int(logText(logs).count(text)); }

    // Launches it and waits for its main window.
    void start()
    {
        ASSERT_FALSE(screen.display.isEmpty());
        app = std::make_unique<Launch>(QStringLiteral(VX_APP_EXECUTABLE), env);
        ASSERT_TRUE(
            vx::test::waitUntil([&] { return countInLogs(" - [App] Menu bar status item configured\n") == 1; }, 60s))
            << app->errors().constData();
        QString mainWindow;
        ASSERT_TRUE(vx::test::waitUntil(
            [&] {
                mainWindow = screen.windowTitled(vx::AppBrand::displayName());
                return !mainWindow.isEmpty();
            },
            20s));
        mainFrame = screen.geometry(mainWindow);
        ASSERT_FALSE(mainFrame.isEmpty());
    }

    // The middle of the task area, below the empty list's link field.
    QPoint dropPoint() const { return mainFrame.topLeft() + QPoint(mainFrame.width() / 2, mainFrame.height() * 3 / 4); }

    // A torrent made now, so its info-hash is this run's own, in a folder a
    // file manager would show.
    vx::test::MadeTorrent makeTorrent(const std::string& prefix)
    {
        vx::test::TorrentSpec spec;
        spec.name = prefix + "-" + QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString() + ".bin";
        spec.files = { { spec.name, 96 * 1024 + 7 } };
        spec.singleFile = true;
        spec.layout = vx::test::TorrentLayout::v1;
        spec.pieceSize = 32 * 1024;
        return vx::test::makeTorrent(sandbox.makeDir(QStringLiteral("made")).toStdString(), spec);
    }

    // Presses on a drag source offering `files` and travels to `target` in
    // steps, as a hand does: the target sees its enter and position messages
    // on the way and the drop where the button comes up. Pictures of the
    // screen before and during the drag are saved as "<shots>-before.png" and
    // "<shots>-dragging.png". With `preferMove` the source proposes a move,
    // as a file manager does while Shift is held. The source's output, its
    // last line "drag ended action=<n>" (1 copy, 2 move); empty when the drag
    // never ended.
    QByteArray drag(const QStringList& files, QPoint target, const QString& shots, bool preferMove = false)
    {
        dragSource.reset();
        dragSource = std::make_unique<Launch>(QStringLiteral(VX_DRAG_SOURCE_EXECUTABLE), env,
            QStringList {
                QStringLiteral("--at"), QString::number(kSourceTopLeft.x()), QString::number(kSourceTopLeft.y()) }
                + (preferMove ? QStringList { QStringLiteral("--prefer-move") } : QStringList {}) + files);
        Launch& source = *dragSource;
        SourceOutput output { source.process, {} };
        EXPECT_TRUE(output.waitFor("ready")) << source.errors().constData();
        QString sourceWindow;
        EXPECT_TRUE(vx::test::waitUntil(
            [&] {
                sourceWindow = screen.windowTitled(QStringLiteral("Drag Source"));
                return !sourceWindow.isEmpty();
            },
            20s));
        EXPECT_TRUE(screen.geometry(sourceWindow).contains(kSourceCentre))
            << "the source window is not where it asked to be";
        EXPECT_FALSE(mainFrame.contains(kSourceCentre)) << "the main window covers the drag source";
        screen.shoot(shots + QStringLiteral("-before.png"));

        screen.moveTo(kSourceCentre);
        vx::test::spinEventLoop(200ms);
        screen.pointer({ QStringLiteral("mousedown"), QStringLiteral("1") });
        if (!output.waitFor("drag started")) {
            ADD_FAILURE() << "the press started no drag " << source.errors().constData();
            return {};
        }
        vx::test::spinEventLoop(300ms);
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            screen.moveTo(kSourceCentre + (target - kSourceCentre) * i / steps);
            vx::test::spinEventLoop(120ms);
        }
        // Once more on the spot: the target answers the last position before the drop.
        screen.moveTo(target + QPoint(1, 1));
        vx::test::spinEventLoop(300ms);
        screen.shoot(shots + QStringLiteral("-dragging.png"));
        screen.pointer({ QStringLiteral("mouseup"), QStringLiteral("1") });
        if (!output.waitFor("drag ended action=")) {
            ADD_FAILURE() << "the drag never ended: " << output.seen.constData() << source.errors().constData();
            return {};
        }
        vx::test::waitUntil([&] { return output.seen.endsWith('\n'); }, 5s);
        return output.seen;
    }

    // The ids of the visible windows titled `title`, in no set order.
    QStringList windowsTitled(const QString& title)
    {
        const QByteArray found = screen.pointer({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$') });
        QStringList ids;
        for (const QByteArray& line : found.split('\n')) {
            if (!line.trimmed().isEmpty())
                ids.append(QString::fromLatin1(line.trimmed()));
        }
        return ids;
    }

    // The ids of the application's visible windows.
    QStringList windowsOfTheApp()
    {
        const QByteArray found = screen.pointer({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--pid"), QString::number(app->process.processId()) });
        QStringList ids;
        for (const QByteArray& line : found.split('\n')) {
            if (!line.trimmed().isEmpty())
                ids.append(QString::fromLatin1(line.trimmed()));
        }
        return ids;
    }

    // Clicks the Add button of the panel `panel` where the screen shows it,
    // once the panel has painted it. Another panel in the same place may be
    // the one on top: the click then goes to that one.
    void clickAdd(const QString& panel, const QString& shot)
    {
        const QRect panelFrame = screen.geometry(panel);
        ASSERT_FALSE(panelFrame.isEmpty());
        std::optional<QPoint> add;
        ASSERT_TRUE(vx::test::waitUntil(
            [&] {
                add = filledButtonAtTheBottomRight(screen.shoot(shot).copy(panelFrame));
                return add.has_value();
            },
            20s))
            << "no filled Add button in " << shot.toStdString();
        screen.moveTo(panelFrame.topLeft() + *add);
        vx::test::spinEventLoop(200ms);
        screen.pointer({ QStringLiteral("click"), QStringLiteral("1") });
    }

    // The first "Add New Task" panel to open; empty when none opens.
    QString waitForPanel()
    {
        QString panel;
        vx::test::waitUntil(
            [&] {
                panel = screen.windowTitled(kPanelTitle);
                return !panel.isEmpty();
            },
            30s);
        return panel;
    }

    // Whether the store comes to hold `torrent`'s task and no other.
    bool storesOnly(const vx::test::MadeTorrent& torrent)
    {
        const QString infoHash = QString::fromStdString(torrent.v1Hex).toLower();
        return vx::test::waitUntil([&] { return storedTasks() == QStringList { infoHash }; }, 20s);
    }

    QStringList storedTasks()
    {
        const QString storeFile = storeFileUnder(sandbox.path(QStringLiteral("home/.local/share")));
        return storeFile.isEmpty() ? QStringList() : storedHashes(storeFile);
    }

    void quit()
    {
        ::kill(pid_t(app->process.processId()), SIGTERM);
        EXPECT_TRUE(app->endedWith(0, 10'000)) << app->errors().constData();
    }
};

void aTorrentFileIsDroppedAndAdded()
{
    RunningApp running;
    ASSERT_NO_FATAL_FAILURE(running.start());
    const vx::test::MadeTorrent torrent = running.makeTorrent("dnd");
    const QString dragged = QString::fromStdString(torrent.torrentFile.string());

    // The file manager would move the file: the window takes a copy instead,
    // or the file it reads in place would be deleted behind it.
    const QByteArray outcome
        = running.drag({ dragged }, running.dropPoint(), QStringLiteral("app-dnd"), /*preferMove=*/true);
    EXPECT_TRUE(outcome.contains("drag ended action=1\n"))
        << "the drop was not taken as a copy: " << outcome.constData();

    const QString panel = running.waitForPanel();
    ASSERT_FALSE(panel.isEmpty()) << "the drop never reached the import flow\n" << logText(running.logs).constData();
    EXPECT_EQ(running.countInLogs("[AddTorrent][UI] dropped file rejected"), 0);
    // A file URL is read where it lies: no copy under the user's folders.
    EXPECT_TRUE(QFileInfo::exists(dragged));
    QDirIterator copies(running.sandbox.path(QStringLiteral("home")), { QStringLiteral("*.torrent") }, QDir::Files,
        QDirIterator::Subdirectories);
    EXPECT_FALSE(copies.hasNext()) << "a dragged file was copied to " << copies.next().toStdString();

    running.screen.shoot(QStringLiteral("app-dnd-confirmation.png"));
    ASSERT_NO_FATAL_FAILURE(running.clickAdd(panel, QStringLiteral("app-dnd-panel.png")));
    EXPECT_TRUE(vx::test::waitUntil([&] { return running.screen.windowTitled(kPanelTitle).isEmpty(); }, 20s))
        << "the panel stayed open after its Add button was clicked";
    ASSERT_TRUE(running.storesOnly(torrent)) << logText(running.logs).constData();
    vx::test::spinEventLoop(1s);
    running.screen.shoot(QStringLiteral("app-dnd-added.png"));
    running.quit();
}

// A file manager's selection of two `.torrent` files and a text file: the
// text file is refused with the "Unsupported file" alert, which does not stop
// the other two; each torrent opens a panel of its own and both are added.
void aSelectionWithAnotherFileIsSortedOut()
{
    RunningApp running;
    ASSERT_NO_FATAL_FAILURE(running.start());
    const vx::test::MadeTorrent one = running.makeTorrent("one");
    const vx::test::MadeTorrent two = running.makeTorrent("two");
    const QString notes = running.sandbox.writeFile(QStringLiteral("made/notes.txt"), "not a torrent\n");

    const QByteArray outcome = running.drag(
        { QString::fromStdString(one.torrentFile.string()), notes, QString::fromStdString(two.torrentFile.string()) },
        running.dropPoint(), QStringLiteral("app-dnd-selection"));
    EXPECT_TRUE(outcome.contains("drag ended action=1\n"))
        << "the drop was not taken as a copy: " << outcome.constData();

    const QString unsupported = QStringLiteral("Unsupported file");
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            return running.windowsTitled(kPanelTitle).size() == 2 && running.windowsTitled(unsupported).size() == 1;
        },
        30s))
        << "panels " << running.windowsTitled(kPanelTitle).size() << ", alerts "
        << running.windowsTitled(unsupported).size() << "\n"
        << logText(running.logs).constData();
    // The log is written behind the screen: wait for its line.
    EXPECT_TRUE(vx::test::waitUntil(
        [&] { return running.countInLogs("[AddTorrent][UI] dropped file rejected extension=txt\n") > 0; }, 20s));
    EXPECT_EQ(running.countInLogs("[AddTorrent][UI] dropped file rejected"), 1);
    running.screen.shoot(QStringLiteral("app-dnd-selection-dropped.png"));

    // The panels lie one on the other: Add on the top one, then on the next.
    for (int open = 2; open > 0; --open) {
        const QStringList panels = running.windowsTitled(kPanelTitle);
        ASSERT_EQ(panels.size(), open);
        ASSERT_NO_FATAL_FAILURE(
            running.clickAdd(panels.first(), QStringLiteral("app-dnd-selection-panel-%1.png").arg(3 - open)));
        EXPECT_TRUE(vx::test::waitUntil([&] { return running.windowsTitled(kPanelTitle).size() == open - 1; }, 20s))
            << "a panel stayed open after its Add button was clicked";
    }
    const QStringList expected { QString::fromStdString(one.v1Hex).toLower(),
        QString::fromStdString(two.v1Hex).toLower() };
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            QStringList stored = running.storedTasks();
            stored.sort();
            QStringList wanted = expected;
            wanted.sort();
            return stored == wanted;
        },
        20s))
        << running.storedTasks().join(u' ').toStdString() << "\n"
        << logText(running.logs).constData();

    // The alert is answered with the keyboard, as no window manager gives it focus.
    const QString alert = running.windowsTitled(unsupported).value(0);
    ASSERT_FALSE(alert.isEmpty());
    running.screen.pointer({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), alert });
    running.screen.pointer({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return") });
    EXPECT_TRUE(vx::test::waitUntil([&] { return running.windowsTitled(unsupported).isEmpty(); }, 20s));
    vx::test::spinEventLoop(1s);
    running.screen.shoot(QStringLiteral("app-dnd-selection-added.png"));
    running.quit();
}

// The add sheet (Ctrl+O) takes a drop on its zone: the sheet closes and the
// file's panel opens in its place.
void aFileDroppedOnTheAddSheetClosesItForThePanel()
{
    RunningApp running;
    ASSERT_NO_FATAL_FAILURE(running.start());
    const vx::test::MadeTorrent torrent = running.makeTorrent("sheet");
    const QString title = vx::AppBrand::displayName();
    const QString mainWindow = running.screen.windowTitled(title);
    running.screen.pointer({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow });
    running.screen.pointer({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+o") });
    // The sheet is a window of its own, without a title.
    QString sheet;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            for (const QString& window : running.windowsOfTheApp()) {
                if (window != mainWindow)
                    sheet = window;
            }
            return !sheet.isEmpty();
        },
        20s))
        << "Ctrl+O opened no add sheet";
    const QRect sheetFrame = running.screen.geometry(sheet);
    ASSERT_FALSE(sheetFrame.isEmpty());

    // Proposed as a move, taken as a copy, as on the task area.
    const QByteArray outcome = running.drag({ QString::fromStdString(torrent.torrentFile.string()) },
        sheetFrame.center(), QStringLiteral("app-dnd-sheet"), /*preferMove=*/true);
    EXPECT_TRUE(outcome.contains("drag ended action=1\n"))
        << "the drop was not taken as a copy: " << outcome.constData();

    const QString panel = running.waitForPanel();
    ASSERT_FALSE(panel.isEmpty()) << "the drop on the sheet never reached the import flow\n" << logText(running.logs).constData();
    EXPECT_FALSE(running.windowsOfTheApp().contains(sheet)) << "the add sheet stayed open";
    running.screen.shoot(QStringLiteral("app-dnd-sheet-confirmation.png"));
    ASSERT_NO_FATAL_FAILURE(running.clickAdd(panel, QStringLiteral("app-dnd-sheet-panel.png")));
    EXPECT_TRUE(running.storesOnly(torrent)) << logText(running.logs).constData();
    running.quit();
}

// A magnet link dragged from a web page: the link's panel opens, fetches the
// file list from the loopback seeder the link names (Add is filled only once
// it has it), and the task is stored. The download itself is the end-to-end
// suite's.
void aMagnetLinkDraggedFromAPageIsAdded()
{
    RunningApp running;
    ASSERT_NO_FATAL_FAILURE(running.start());
    const vx::test::MadeTorrent torrent = running.makeTorrent("magnet");
    vx::test::LoopbackSeeder seeder;
    seeder.seed(torrent);
    const QString magnet = QStringLiteral("magnet:?xt=urn:btih:%1&dn=%2&x.pe=127.0.0.1:%3")
                               .arg(QString::fromStdString(torrent.v1Hex), QString::fromStdString(torrent.name))
                               .arg(seeder.listenPort());

    const QByteArray outcome = running.drag({ magnet }, running.dropPoint(), QStringLiteral("app-dnd-magnet"));
    EXPECT_TRUE(outcome.contains("drag ended action=1\n"))
        << "the drop was not taken as a copy: " << outcome.constData();
    const QString panel = running.waitForPanel();
    ASSERT_FALSE(panel.isEmpty()) << "the dropped link never reached the import flow\n" << logText(running.logs).constData();
    ASSERT_NO_FATAL_FAILURE(running.clickAdd(panel, QStringLiteral("app-dnd-magnet-panel.png")));
    EXPECT_TRUE(running.storesOnly(torrent)) << logText(running.logs).constData();
    running.screen.shoot(QStringLiteral("app-dnd-magnet-added.png"));
    running.quit();
}

// Runs `scenario` again, by itself, inside a network namespace: the
// application, the drag source and the X server see nothing beyond this
// machine's loopback. ImageMagick's `import` takes the pictures the Add button
// is found in.
void inNetworkNamespace(const char* testName, const std::function<void()>& scenario)
{
    vx::test::runInNetworkNamespace(kInsideVariable,
        { QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("import") },
        QStringLiteral("AppDragAndDrop.") + QString::fromLatin1(testName), 150'000, scenario);
}

} // namespace

TEST(AppDragAndDrop, ATorrentFileDraggedFromAnotherProgramOpensTheAddPanelAndAddsTheTask)
{
    inNetworkNamespace(
        "ATorrentFileDraggedFromAnotherProgramOpensTheAddPanelAndAddsTheTask", aTorrentFileIsDroppedAndAdded);
}

TEST(AppDragAndDrop, ADraggedSelectionWithAnotherFileIsSortedOut)
{
    inNetworkNamespace("ADraggedSelectionWithAnotherFileIsSortedOut", aSelectionWithAnotherFileIsSortedOut);
}

TEST(AppDragAndDrop, AFileDroppedOnTheAddSheetClosesItForThePanel)
{
    inNetworkNamespace("AFileDroppedOnTheAddSheetClosesItForThePanel", aFileDroppedOnTheAddSheetClosesItForThePanel);
}

TEST(AppDragAndDrop, AMagnetLinkDraggedFromAPageIsAdded)
{
    inNetworkNamespace("AMagnetLinkDraggedFromAPageIsAdded", aMagnetLinkDraggedFromAPageIsAdded);
}
