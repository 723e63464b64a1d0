/*
 * Builds the sandboxed surroundings for tests that control torrents: environment, engine session,
 * task store, file manager, settings and logs. The constructor wires the parts, SetUp starts the
 * session and the destructor stops it. addTask puts one torrent into both the engine and the
 * store, and viewOf joins the two sides again into the state a list would show. The reading
 * helpers go to `store` and `client` directly, past the `repository` and `engine` layers, so a
 * failure switched on for the code under test does not disturb the checks.
 */
#include "ControlUseCaseFixture.h"

#include "Features/Torrents/Infrastructure/Files/FreedesktopTrash.h"
#include "Features/Torrents/Model/TorrentStateReducer.h"
#include "Features/Torrents/Model/TorrentTaskPresentationOverlay.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QUuid>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace vx::test {

// The old state is read in the initialisers, before the body overwrites it. Only the pointer to
// the name is kept, so the name must outlive the object, as a string literal does.
ControlScopedEnv::ControlScopedEnv(const char* name, const QByteArray& value)
    : name_(name)
    , had_(qEnvironmentVariableIsSet(name))
    , old_(qgetenv(name))
{
    qputenv(name, value);
}

// An unset variable and an empty one both read as an empty value, so `had_` decides whether to
// restore the variable or remove it.
ControlScopedEnv::~ControlScopedEnv()
{
    if (had_)
        qputenv(name_, old_);
    else
        qunsetenv(name_);
}

// Members are initialised in the order the header declares them. The sandbox comes first and the
// two variables next, so HOME and XDG_DATA_HOME already point into the sandbox when the session
// and the file manager are created.
ControlUseCaseFixture::ControlUseCaseFixture()
    : home_("HOME", QFile::encodeName(sandbox.makeDir(QStringLiteral("home"))))
    , dataHome_("XDG_DATA_HOME", QFile::encodeName(sandbox.makeDir(QStringLiteral("home/.local/share"))))
    , work(sandbox.makeDir(QStringLiteral("work")).toStdString())
    , save(sandbox.makeDir(QStringLiteral("save")))
    , mountParent(sandbox.makeDir(QStringLiteral("media/user")))
    , wrapper(LibtorrentSessionProfile::loopbackTesting())
    , client(wrapper, { .storageMove = 30, .savePathReset = 30, .filePriorities = 5, .resumeData = 5 })
    , storePath(sandbox.path(QStringLiteral("CoreData/VendrelStore.sqlite")))
{
    // Each of these three is built on the one before it, and the header declares them in the same
    // order, so they are destroyed from the outermost inwards.
    persistence = std::make_unique<PersistenceController>(storePath);
    store = std::make_unique<CoreDataTorrentTaskRepository>(*persistence);
    repository = std::make_unique<ControlFailingRepository>(*store);

    spaceCache = std::make_unique<TorrentAvailableSpaceCache>(
        [this](const QString& path) -> std::optional<qint64> {
            // The optional has two levels. An empty outer one asks the volume, while an outer one
            // holding an empty inner value makes the free space unknown.
            if (freeSpace)
                return *freeSpace;
            const QStorageInfo volume(path);
            return volume.isValid() ? std::optional<qint64>(volume.bytesAvailable()) : std::nullopt;
        },
        [] { return QDateTime::currentDateTimeUtc(); }, -1.0); // never fresh: each test sets its own figure
    LocalTorrentFileManager::Dependencies deps;
    deps.availableSpaceCache = spaceCache.get();
    deps.directoryOpener = [](QString) -> QCoro::Task<bool> { co_return false; };
    deps.fileRevealer = [](const QString&) {};
    // `trashMover` is looked up at the time of each move, so a test can replace it after the file
    // manager has been built, and even between two removals.
    deps.trashMover = [this](const QString& path) { return trashMover ? trashMover(path) : trash::moveToTrash(path); };
    deps.fileSystemEnvironment.volumeMountParents = [parent = mountParent] { return QStringList { parent }; };
    deps.fileSystemEnvironment.trashLocations = &trash::TrashLocations::current;
    fileManager = std::make_unique<LocalTorrentFileManager>(std::move(deps));

    defaults = std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("settings/defaults.ini")));
    preferences = std::make_unique<UserDefaultsTorrentPreferencesRepository>(defaults);
    statistics = std::make_unique<TorrentStatisticsStore>(defaults, QStringLiteral("torrentLifetimeStatistics"));
    taskLogs = std::make_unique<TorrentTaskLogStore>(sandbox.makeDir(QStringLiteral("TaskLogs")));
}

ControlUseCaseFixture::~ControlUseCaseFixture()
{
    // The body runs before any member is destroyed, so the client and its wrapper still exist and
    // the environment still points into the sandbox.
    run(client.stopSession());
}

void ControlUseCaseFixture::SetUp()
{
    // A fatal failure here keeps the test body from running without a session. ASSERT macros
    // return from the function, so they cannot be used in the constructor.
    ASSERT_TRUE(run(client.startSession()));
}

ControlUseCaseFixture::Added ControlUseCaseFixture::addTask(
    const std::string& name, bool complete, const QString& savePath, int fileCount, std::int64_t fileSize)
{
    TorrentSpec spec { .name = name };
    for (int i = 0; i < fileCount; ++i)
        spec.files.emplace_back("part" + std::to_string(i) + ".bin", fileSize);
    MadeTorrent torrent = makeTorrent(work, spec);
    const QString folder = savePath.isEmpty() ? save : savePath;
    // The payload has to be in place before the torrent is added and started, so that checking
    // finds it complete. Overwriting allows a second copy into a folder that already holds the
    // files.
    if (complete)
        fs::copy(torrent.payloadRoot, folder.toStdString(),
            fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    const auto added = run(engine.addTorrentFromFile(
        QString::fromStdString(torrent.torrentFile.string()), folder, std::nullopt, std::nullopt));
    EXPECT_TRUE(added.has_value());
    // A failed add is reported but does not stop the helper, which goes on with an empty id.
    const TorrentTaskID id = added ? added->id : TorrentTaskID();

    TorrentTaskRecord record;
    record.id = id;
    record.guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    record.name = QString::fromStdString(name);
    record.source = TorrentTaskSource::torrentFile(QString::fromStdString(torrent.torrentFile.string()));
    record.savePath = folder;
    record.addedDate = now.addSecs(-3600);
    record.totalSize = std::int64_t(fileCount) * fileSize;
    TorrentTaskControlState control;
    control.id = id;
    EXPECT_TRUE(store->upsert(record, control).ok());

    if (complete) {
        run(engine.resumeTorrent(id));
        EXPECT_TRUE(waitForStatus(id, [](const TorrentEngineStatus& s) { return s.isFinished && s.isSeeding; }));
    }
    // Drops the calls made while setting up. Adding a second task also clears what was recorded
    // for the first.
    engine.calls.clear();
    return { id, std::move(torrent), folder };
}

bool ControlUseCaseFixture::waitForStatus(
    const TorrentTaskID& id, const std::function<bool(const TorrentEngineStatus&)>& done)
{
    // A torrent the engine does not know counts as not ready yet, so the wait goes on until the 30
    // seconds are over.
    return waitUntil(
        [&] {
            const auto status = statusOf(id);
            return status && done(*status);
        },
        30s);
}

std::optional<TorrentEngineStatus> ControlUseCaseFixture::statusOf(const TorrentTaskID& id)
{
    return run(client.status(id));
}

TorrentTaskControlState ControlUseCaseFixture::storedControl(const TorrentTaskID& id)
{
    // The read can fail, and it can succeed without finding anything. Both are reported as a test
    // failure and give a default control.
    auto control = store->loadControlState(id.rawValue);
    EXPECT_TRUE(control.ok() && control->has_value());
    return control && *control ? **control : TorrentTaskControlState {};
}

// A missing record is a normal answer here, which lets tests check that a task is gone. Only a
// failed read counts as a test failure.
std::optional<TorrentTaskRecord> ControlUseCaseFixture::storedRecord(const TorrentTaskID& id)
{
    auto record = store->loadRecord(id.rawValue);
    EXPECT_TRUE(record.ok());
    return record ? *record : std::nullopt;
}

void ControlUseCaseFixture::storeControl(const TorrentTaskControlState& control)
{
    ASSERT_TRUE(store->saveControlState(control).ok());
}

TorrentTaskViewState ControlUseCaseFixture::viewOf(const TorrentTaskID& id)
{
    const auto record = storedRecord(id);
    EXPECT_TRUE(record.has_value());
    return TorrentStateReducer::reduce(record.value_or(TorrentTaskRecord {}), storedControl(id), statusOf(id),
        std::nullopt, TorrentTaskPresentationOverlay::empty(), now);
}

QList<TorrentTaskViewState> ControlUseCaseFixture::viewsOf(const QList<TorrentTaskID>& ids)
{
    QList<TorrentTaskViewState> views;
    for (const TorrentTaskID& id : ids)
        views << viewOf(id);
    return views;
}

void ControlUseCaseFixture::execOnStore(const QString& sql)
{
    // A fresh name for each call keeps this connection apart from those already registered with
    // Qt.
    const QString name = QStringLiteral("control-test-") + QUuid::createUuid().toString();
    {
        // The block ends the life of `query` and `db` before removeDatabase, because Qt expects no
        // handle to use a connection that is being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(storePath);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(sql)) << qPrintable(query.lastError().text());
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace vx::test
