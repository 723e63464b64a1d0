/*
 * Gives a test live collaborators and the means to drive coroutines from plain test code. The
 * constructor lays out the trash folders, opens the store and starts the engine session; a test
 * then passes the members to a use case, waits for its coroutine through run or runVoid, and reads
 * the outcome back from the engine status, the stored rows, the task log, the recorded analytics
 * and the captured log. openStore and restartEngine replace their objects while the sandbox files
 * stay, so a reference or a use case made before such a call must not be used after it.
 * Declaration order of the members matters, because later ones are built from earlier ones.
 */
#pragma once

// The collaborators of the add, restore, edit, verify, reveal and retry use
// cases as the application wires them, in one test's sandbox: the real engine
// client over a loopback session (with a loopback tracker and seeder), a real
// SQLite store, the real file manager with its trash in the sandbox, an
// in-memory task log, and analytics that only record.

#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"
#include "Features/Torrents/Infrastructure/Persistence/UserDefaultsTorrentPreferencesRepository.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Persistence/PersistenceController.h"

#include "EngineBridge/LibtorrentWrapper.h"

#include "LoopbackSwarm.h"
#include "LoopbackTracker.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace vx::test {

// Records every analytics fact as "name arg arg …".
class RecordingAnalytics final : public TorrentAnalyticsTracking {
public:
    // Facts in the order they were tracked, from the start of the test. Nothing clears the list,
    // so an empty one proves that no step so far reported anything.
    QStringList events;
    // Matches the name as a whole first word: the added space keeps "trackTorrent" from matching
    // "trackTorrentAdded magnet". The equality test is needed for facts without arguments, such as
    // "trackTorrentPaused", which have no space after the name.
    QStringList named(const QString& name) const
    {
        QStringList found;
        for (const QString& event : events) {
            if (event == name || event.startsWith(name + u' '))
                found << event;
        }
        return found;
    }

    // Arguments follow the order of the parameters, so a test can search for a run of them, such
    // as " remoteURL startNow ", without knowing the ID before it or the date after it.
    void trackTaskCreated(const QString& taskID, TorrentTaskSource::Kind source, TorrentImportStartMode startMode,
        const QDateTime& createdAt) override
    {
        record(QStringLiteral("trackTaskCreated"),
            u' ' + show(taskID) + u' ' + show(source) + u' ' + show(startMode) + u' ' + show(createdAt));
    }
    void trackTorrentAdded(TorrentTaskSource::Kind source) override
    {
        record(QStringLiteral("trackTorrentAdded"), u' ' + show(source));
    }
    // A delay of 3600 and a size of 220000 become "trackScheduledTaskCreated 3600 220000", which
    // tests compare as a whole string.
    void trackScheduledTaskCreated(qint64 delaySeconds, qint64 sizeBytes) override
    {
        record(QStringLiteral("trackScheduledTaskCreated"), u' ' + show(delaySeconds) + u' ' + show(sizeBytes));
    }
    // The fields are joined by commas, not spaces, so the list stays one argument as long as no
    // field name holds a space.
    void trackEditDownloadApplied(const QStringList& changedFields) override
    {
        record(QStringLiteral("trackEditDownloadApplied"), u' ' + show(changedFields));
    }
    void trackMoveLocationStarted(TorrentState taskState, qint64 sizeBytes) override
    {
        record(QStringLiteral("trackMoveLocationStarted"), u' ' + show(taskState) + u' ' + show(sizeBytes));
    }
    void trackMoveLocationCompleted(qint64 durationSeconds, qint64 sizeBytes) override
    {
        record(QStringLiteral("trackMoveLocationCompleted"), u' ' + show(durationSeconds) + u' ' + show(sizeBytes));
    }
    void trackMoveLocationFailed(const QString& errorType) override
    {
        record(QStringLiteral("trackMoveLocationFailed"), u' ' + show(errorType));
    }
    void trackTorrentPaused() override { record(QStringLiteral("trackTorrentPaused"), QString()); }
    void trackTorrentResumed() override { record(QStringLiteral("trackTorrentResumed"), QString()); }
    void trackTorrentRemoved(bool deleteFiles) override
    {
        record(QStringLiteral("trackTorrentRemoved"), u' ' + show(deleteFiles));
    }
    void trackStopSeedingRatioChanged(const QString& value) override
    {
        record(QStringLiteral("trackStopSeedingRatioChanged"), u' ' + show(value));
    }
    void trackRetryConnectionClicked(TorrentState taskState, const QString& healthState) override
    {
        record(QStringLiteral("trackRetryConnectionClicked"), u' ' + show(taskState) + u' ' + show(healthState));
    }
    void trackScheduledTaskStarted(qint64 delayedSeconds, const QString& startResult) override
    {
        record(QStringLiteral("trackScheduledTaskStarted"), u' ' + show(delayedSeconds) + u' ' + show(startResult));
    }
    // Either end may be missing and is then written as "none", which keeps the two positions
    // apart: an absent earliest date cannot be mistaken for an absent latest one.
    void trackStoredTasksInspected(
        const std::optional<QDateTime>& earliest, const std::optional<QDateTime>& latest) override
    {
        record(QStringLiteral("trackStoredTasksInspected"), u' ' + show(earliest) + u' ' + show(latest));
    }
    void trackSeedingDailyActivity(const QStringList& taskIDs, const QDateTime& now) override
    {
        record(QStringLiteral("trackSeedingDailyActivity"), u' ' + show(taskIDs) + u' ' + show(now));
    }
    void trackDownloadPayloadActivity(const QString& taskID, const QDateTime& now) override
    {
        record(QStringLiteral("trackDownloadPayloadActivity"), u' ' + show(taskID) + u' ' + show(now));
    }
    void trackDownloadStarted(const QString& taskID, qint64 metadataLoadTimeSeconds, qint64 initialPeerCount,
        qint64 initialSeedCount) override
    {
        record(QStringLiteral("trackDownloadStarted"),
            u' ' + show(taskID) + u' ' + show(metadataLoadTimeSeconds) + u' ' + show(initialPeerCount) + u' '
                + show(initialSeedCount));
    }
    // The progress goes through the double overload of show, so 33.333333 is recorded as "33.3333"
    // and 50.0 as "50".
    void trackDownloadPaused(const QString& taskID, const QString& pauseReason, double progressPercent) override
    {
        record(QStringLiteral("trackDownloadPaused"),
            u' ' + show(taskID) + u' ' + show(pauseReason) + u' ' + show(progressPercent));
    }
    void trackDownloadResumed(const QString& taskID, qint64 pausedDurationSeconds) override
    {
        record(QStringLiteral("trackDownloadResumed"), u' ' + show(taskID) + u' ' + show(pausedDurationSeconds));
    }
    void trackSeedingStarted(const QString& taskID, const QString& trigger) override
    {
        record(QStringLiteral("trackSeedingStarted"), u' ' + show(taskID) + u' ' + show(trigger));
    }
    void trackSeedingCompleted(const QString& taskID, qint64 seedingDurationSeconds, double finalShareRatio,
        const QString& stopReason) override
    {
        record(QStringLiteral("trackSeedingCompleted"),
            u' ' + show(taskID) + u' ' + show(seedingDurationSeconds) + u' ' + show(finalShareRatio) + u' '
                + show(stopReason));
    }
    void trackTorrentCompleted(qint64 totalSizeBytes) override
    {
        record(QStringLiteral("trackTorrentCompleted"), u' ' + show(totalSizeBytes));
    }
    void trackDownloadCompleted(const QString& taskID, qint64 totalDownloadTimeSeconds, qint64 averageSpeedKiBps,
        qint64 downloadedBytes, qint64 uploadedBytes) override
    {
        record(QStringLiteral("trackDownloadCompleted"),
            u' ' + show(taskID) + u' ' + show(totalDownloadTimeSeconds) + u' ' + show(averageSpeedKiBps) + u' '
                + show(downloadedBytes) + u' ' + show(uploadedBytes));
    }
    void trackTorrentStats(qint64 totalCount, qint64 downloadingCount, qint64 seedingCount, qint64 completedCount,
        qint64 pausedCount, qint64 unknownCount) override
    {
        record(QStringLiteral("trackTorrentStats"),
            u' ' + show(totalCount) + u' ' + show(downloadingCount) + u' ' + show(seedingCount) + u' '
                + show(completedCount) + u' ' + show(pausedCount) + u' ' + show(unknownCount));
    }
    void trackSecurityScanStarted(const QString& source, TorrentState taskState, qint64 fileCount) override
    {
        record(QStringLiteral("trackSecurityScanStarted"),
            u' ' + show(source) + u' ' + show(taskState) + u' ' + show(fileCount));
    }
    void trackSecurityScanCompleted(const QString& result, qint64 durationSeconds, qint64 fileCount) override
    {
        record(QStringLiteral("trackSecurityScanCompleted"),
            u' ' + show(result) + u' ' + show(durationSeconds) + u' ' + show(fileCount));
    }
    void trackSessionStarted() override { record(QStringLiteral("trackSessionStarted"), QString()); }
    void trackSessionStopped(qint64 torrentCount) override
    {
        record(QStringLiteral("trackSessionStopped"), u' ' + show(torrentCount));
    }
    void trackStartAll(qint64 torrentCount) override
    {
        record(QStringLiteral("trackStartAll"), u' ' + show(torrentCount));
    }
    void trackStopAll(qint64 torrentCount) override
    {
        record(QStringLiteral("trackStopAll"), u' ' + show(torrentCount));
    }
    void trackRateLimitChanged(const QString& scope, const QString& kind, qint64 bytesPerSecond) override
    {
        record(QStringLiteral("trackRateLimitChanged"),
            u' ' + show(scope) + u' ' + show(kind) + u' ' + show(bytesPerSecond));
    }
    void trackRevealInFinder(bool success) override
    {
        record(QStringLiteral("trackRevealInFinder"), u' ' + show(success));
    }
    void trackVerifyFilesStarted(TorrentState taskState) override
    {
        record(QStringLiteral("trackVerifyFilesStarted"), u' ' + show(taskState));
    }
    void trackVerifyFilesCompleted(const QString& result, qint64 durationSeconds) override
    {
        record(QStringLiteral("trackVerifyFilesCompleted"), u' ' + show(result) + u' ' + show(durationSeconds));
    }
    void trackEditDownloadOpened(TorrentState taskState) override
    {
        record(QStringLiteral("trackEditDownloadOpened"), u' ' + show(taskState));
    }

private:
    // The caller passes args either empty or with a leading space, and named() depends on it:
    // without that space the first argument would run into the name and the fact would no longer
    // be found.
    void record(const QString& name, const QString& args) { events << name + args; }
    // Text is written as it is, without quotes, so a value with spaces spreads over several words
    // of the event.
    static QString show(const QString& v) { return v; }
    static QString show(qint64 v) { return QString::number(v); }
    // QString::number keeps six significant digits by default and switches to an exponent for
    // large values: 1234567.0 becomes "1.23457e+06". Expected strings in tests have to allow for
    // that.
    static QString show(double v) { return QString::number(v); }
    // A plain string literal passed to show would land here and print "true", since the conversion
    // from pointer to bool outranks the one to QString. Wrap literals in QStringLiteral.
    static QString show(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static QString show(TorrentTaskSource::Kind v) { return TorrentTaskSource::kindName(v); }
    static QString show(TorrentImportStartMode v) { return toString(v); }
    static QString show(TorrentState v) { return toString(v); }
    // Milliseconds are kept, so an expected date must be formatted with the same Qt::ISODateWithMs
    // to compare equal.
    static QString show(const QDateTime& v) { return v.toString(Qt::ISODateWithMs); }
    static QString show(const std::optional<QDateTime>& v) { return v ? show(*v) : QStringLiteral("none"); }
    static QString show(const QStringList& v) { return v.join(u','); }
};

// Runs a coroutine to its end on the main thread's event loop.
template <class T> T run(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(120))
{
    // Doubles as the completion flag, and spares T the need for a default constructor.
    std::optional<T> result;
    // The lambda needs a name that lives as long as the wait: a coroutine lambda reaches its
    // captures through the closure object, not through the coroutine frame, so calling a temporary
    // one would leave them dangling after the first suspension.
    auto driver = [&]() -> QCoro::Task<> {
        T value = co_await task;
        result = std::move(value);
    };
    // QCoro tasks start eagerly, so this runs the driver to its first suspension. A task that
    // never suspends has already set the result before the wait begins.
    auto running = driver();
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, timeout)) << "the use case never answered";
    return std::move(*result);
}

// The counterpart of run for tasks without a value: there is nothing to store in an optional, so a
// separate flag marks the end.
inline void runVoid(QCoro::Task<> task, std::chrono::milliseconds timeout = std::chrono::seconds(120))
{
    bool done = false;
    auto driver = [&]() -> QCoro::Task<> {
        co_await task;
        done = true;
    };
    auto running = driver();
    EXPECT_TRUE(waitUntil([&] { return done; }, timeout)) << "the call never answered";
}

// Takes the path's bytes and reads them as UTF-8, the form in which the Qt-based interfaces expect
// paths.
inline QString qs(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// GoogleTest builds a new object for each test, so sandbox, store, engine session and recorded
// lists are not shared between tests.
class UseCaseFixture : public ::testing::Test {
protected:
    UseCaseFixture()
    {
        // The two folders of a freedesktop.org trash can: files takes the trashed items and info
        // the record of where each came from.
        QDir().mkpath(trashRoot + QStringLiteral("/files"));
        QDir().mkpath(trashRoot + QStringLiteral("/info"));
        LocalTorrentFileManager::Dependencies dependencies;
        // Records the folder and reports success without launching anything. The folder is taken
        // by value because a coroutine copies its parameters into its frame, whereas a reference
        // could outlive the caller's string.
        dependencies.directoryOpener = [this](QString folder) -> QCoro::Task<bool> {
            openedFolders << folder;
            co_return true;
        };
        dependencies.fileRevealer = [this](const QString& item) { selectedItems << item; };
        // Pairs the sandbox trash with the real user ID, so trashed files stay out of the trash of
        // whoever runs the tests. The root is copied into the closure, which therefore does not
        // depend on the fixture.
        dependencies.fileSystemEnvironment.trashLocations = [root = trashRoot] {
            return trash::TrashLocations { root, uint(::getuid()) };
        };
        fileManager = std::make_unique<LocalTorrentFileManager>(std::move(dependencies));
        openStore();
        startEngine();
    }

    // The client goes first because it was built on a reference to the wrapper. Ending both here,
    // before the members are destroyed, means that the tracker, the seeder and the sandbox folder
    // still exist while the session goes down.
    ~UseCaseFixture() override
    {
        client.reset();
        wrapper.reset();
    }

    // Can be called again to reopen the same file, as an application start would. The repository
    // refers to the persistence controller, so it is dropped first, and both are gone before a new
    // controller opens the path.
    void openStore()
    {
        repository.reset();
        persistence.reset();
        persistence = std::make_unique<PersistenceController>(storePath);
        repository = std::make_unique<CoreDataTorrentTaskRepository>(*persistence);
    }

    // Expects client and wrapper to be empty. The wrapper is assigned first, so with a live client
    // still in place the object it refers to would be destroyed under it; restartEngine therefore
    // clears both beforehand.
    void startEngine()
    {
        wrapper = std::make_unique<LibtorrentWrapper>(LibtorrentSessionProfile::loopbackTesting());
        client = std::make_unique<LibtorrentEngineClient>(*wrapper,
            LibtorrentEngineClient::Timeouts {
                .storageMove = 30, .savePathReset = 30, .filePriorities = 10, .resumeData = 10 });
        // A failed assertion leaves only this method, not the constructor that called it.
        // GoogleTest then skips the test body, because a fatal failure was recorded during
        // construction.
        ASSERT_TRUE(run(client->startSession()));
    }

    // A new engine session with nothing in it, as after a restart.
    void restartEngine()
    {
        // The session is stopped while client and wrapper still exist, and only then are they
        // dropped in order of dependence. The store and the downloaded files are left as they are,
        // so a test can restore from them.
        runVoid(client->stopSession());
        client.reset();
        wrapper.reset();
        startEngine();
    }

    // A torrent made in the work folder, announced to the tracker and seeded.
    MadeTorrent makeSeeded(TorrentSpec spec)
    {
        // Replaces any trackers the caller put in the spec; spec is a copy, so the caller's own
        // stays unchanged.
        spec.trackers = { tracker.announceURL() };
        MadeTorrent torrent = makeTorrent(work / "made", spec);
        seeder.seed(torrent);
        // The sum covers v1, v2 and hybrid torrents, since the seeder may show up under either
        // hash. Without this wait a download could announce first, get an empty peer list and sit
        // idle until its next announce.
        EXPECT_TRUE(pollUntil([&] {
            return tracker.peerCount(torrent.v1Hex) + tracker.peerCount(torrent.v2TruncatedHex) > 0;
        })) << "the seeder never announced";
        return torrent;
    }

    // The callers' view of the client, with the interface's default arguments.
    TorrentEngineClient& engine() { return *client; }

    std::optional<TorrentEngineStatus> status(const TorrentTaskID& id) { return run(engine().status(id)); }

    // A torrent the engine does not report, or one still being checked, counts as unfinished. A
    // wrong ID thus waits out the whole timeout and gives false; no failure is recorded here, so
    // callers must assert the result.
    bool waitFinished(const TorrentTaskID& id, std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        return waitUntil(
            [&] {
                const auto current = status(id);
                return current && current->isFinished && !current->isChecking;
            },
            timeout);
    }

    // The load result wraps an optional, so there are two ways to get nothing: a missing row gives
    // nullopt quietly, while a failed load gives nullopt and also records a test failure.
    std::optional<TorrentTaskRecord> storedRecord(const TorrentTaskID& id)
    {
        auto loaded = repository->loadRecord(id.rawValue);
        EXPECT_TRUE(loaded.ok());
        return loaded ? *loaded : std::nullopt;
    }
    // Reads the pause reason, scheduled start and labels, which the repository loads separately
    // from the record. A missing row and a failed load differ as in storedRecord.
    std::optional<TorrentTaskControlState> storedControl(const TorrentTaskID& id)
    {
        auto loaded = repository->loadControlState(id.rawValue);
        EXPECT_TRUE(loaded.ok());
        return loaded ? *loaded : std::nullopt;
    }

    // Runs SQL on a second connection to the same store file (triggers that fail writes).
    void execOnStore(const QString& sql)
    {
        // Qt looks connections up by name, and adding one under a name in use replaces the old
        // one, so the counter makes a new name for each call.
        const QString name = QStringLiteral("raw-") + QString::number(++rawConnections_);
        {
            // The inner block ends the query and the database handle before removeDatabase runs;
            // Qt warns and leaves the connection's queries unusable if either is still alive at
            // that point.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(storePath);
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(sql)) << qPrintable(query.lastError().text());
        }
        QSqlDatabase::removeDatabase(name);
    }

    QStringList logLines(const TorrentTaskID& id) const
    {
        // Oldest first; lines of one timestamp keep the order they were written in.
        auto entries = taskLog.entries(id);
        std::stable_sort(
            entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
        QStringList lines;
        for (const auto& entry : entries)
            lines << entry.message;
        return lines;
    }

    // Must stay the first member: the initialisers below ask it for paths, and being destroyed
    // last it keeps the folder in place until the others have let go of their files.
    TestSandbox sandbox;
    std::filesystem::path work = sandbox.root().toStdString();
    QString trashRoot = sandbox.path(QStringLiteral("data/Trash"));
    QString storePath = sandbox.path(QStringLiteral("CoreData/VendrelStore.sqlite"));
    // Declared ahead of the tracker, the seeder and the engine, so it is already in place when
    // they start and still there when they are destroyed.
    LogCapture log;
    LoopbackTracker tracker;
    LoopbackSeeder seeder;
    std::unique_ptr<LibtorrentWrapper> wrapper;
    std::unique_ptr<LibtorrentEngineClient> client;
    // Declared before the repository that refers to it, so that members destroyed in reverse order
    // take the repository down first.
    std::unique_ptr<PersistenceController> persistence;
    std::unique_ptr<CoreDataTorrentTaskRepository> repository;
    // One settings object shared by the preferences and the statistics below, so both work on the
    // same file in the sandbox and see each other's writes.
    std::shared_ptr<UserDefaults> defaults
        = std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("settings/defaults.ini")));
    UserDefaultsTorrentPreferencesRepository preferences { defaults };
    TorrentStatisticsStore statistics { defaults, QStringLiteral("torrentLifetimeStatistics") };
    QStringList openedFolders;
    QStringList selectedItems;
    std::unique_ptr<LocalTorrentFileManager> fileManager;
    TorrentTaskLogStore taskLog { std::nullopt };
    RecordingAnalytics analytics;

private:
    int rawConnections_ = 0;
};

} // namespace vx::test
