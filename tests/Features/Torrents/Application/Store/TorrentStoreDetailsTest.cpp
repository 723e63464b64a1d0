// Share links, task details and file verification of the task store, over the
// real use-case container: the engine client on a loopback bridge session, the
// SQLite task store in a sandbox. Refresh ticks are driven by hand and the
// store's clock is the test's, so no test waits for the wall clock to decide.

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "support/ScopedEnv.h"

#include "Shared/Diagnostics/MemoryMonitor.h"

#include "UseCaseFixture.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace vx::test {
namespace {

    namespace fs = std::filesystem;
    using Result = TorrentFileVerificationResult;

    QString qs(const fs::path& path)
    {
        return QString::fromStdString(path.string());
    }

    // The magnet link a share URL carries, decoded back from its "m" value.
    QString carriedMagnet(const QUrl& url)
    {
        const QString query = url.toString(QUrl::FullyEncoded).section(QLatin1Char('?'), 1);
        for (const QString& item : query.split(QLatin1Char('&'))) {
            if (item.startsWith(QLatin1String("m=")))
                return QString::fromUtf8(
                    QByteArray::fromBase64(QByteArray::fromPercentEncoding(item.mid(2).toLatin1())));
        }
        return {};
    }

    // Puts a blocking job on every thread of the global pool, where the engine
    // client runs its calls, until released: an engine call made meanwhile is
    // queued behind them, so a load started now is sure to wait for its answer
    // and what happens during that wait is up to the test. Jobs that find their
    // thread still busy with earlier work are queued first all the same.
    class EngineCallHold {
    public:
        EngineCallHold()
            : threads_(QThreadPool::globalInstance()->maxThreadCount())
        {
            for (int i = 0; i < threads_; ++i)
                QThreadPool::globalInstance()->start([gate = gate_] { gate->acquire(); });
        }
        ~EngineCallHold() { release(); }
        void release()
        {
            if (!std::exchange(released_, true))
                gate_->release(threads_);
        }

    private:
        int threads_;
        bool released_ = false;
        std::shared_ptr<QSemaphore> gate_ = std::make_shared<QSemaphore>();
    };

    // Completions handed to the store, with what each received.
    struct CompletionLog {
        QList<Result> results;
        std::function<void(Result)> recorder()
        {
            return [this](Result result) { results.append(result); };
        }
    };

    // A refresh still running when its store goes would resume into the store's
    // destroyed use cases: every store of these tests is let go only once idle.
    struct SettlingDelete {
        void operator()(TorrentStore* store) const
        {
            runToEnd(store->waitForIdle());
            delete store;
        }
    };
    using StoreHandle = std::unique_ptr<TorrentStore, SettlingDelete>;

    class TorrentStoreDetailsTest : public UseCaseFixture {
    protected:
        // The store starts the engine session itself.
        void SetUp() override { }

        // `minimumVerificationSeconds`: how long a session shows at least, on the test's clock.
        StoreHandle makeStore(double minimumVerificationSeconds = 0)
        {
            TorrentStore::Dependencies dependencies;
            dependencies.minimumVerificationPresentationDuration = minimumVerificationSeconds;
            dependencies.memoryMonitor = &memoryMonitor;
            dependencies.clock = [this] { return now(); };
            // Delayed calls wait for the test (the quit's wait for a mutation among them).
            dependencies.delayScheduler
                = [this](QObject*, std::chrono::milliseconds delay, std::function<void()> callback) {
                      scheduled.append({ delay, std::move(callback) });
                  };
            dependencies.runsRefreshTimer = false;
            return StoreHandle(new TorrentStore(makeContainer(), std::move(dependencies)));
        }

        void startAndSettle(TorrentStore& store)
        {
            store.initializeSession();
            settle(store);
        }
        void settle(TorrentStore& store) { runToEnd(store.waitForIdle()); }
        // One maintenance pass, waited for to its end.
        void refreshOnce(TorrentStore& store)
        {
            store.requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, false }, false);
            settle(store);
        }
        // Refreshes (the clock moving on) until `done` holds.
        bool refreshUntil(TorrentStore& store, const std::function<bool()>& done)
        {
            return waitUntil(
                [&] {
                    advanceClock(1);
                    refreshOnce(store);
                    return done();
                },
                std::chrono::seconds(60));
        }

        // A task stored as finished from its `.torrent` file, with the payload
        // in its save folder; `seeded`: a loopback seeder serves it too.
        struct StoredTask {
            TorrentTaskID id;
            MadeTorrent torrent;
            QString save;
        };
        StoredTask storeFinishedTask(const std::string& name, std::optional<TorrentPauseReason> pauseReason,
            bool withTracker = false, qint64 size = 120'000)
        {
            TorrentSpec spec { .name = name, .files = { { "a.bin", size } }, .layout = TorrentLayout::v1 };
            if (withTracker)
                spec.trackers = { tracker.announceURL() };
            const MadeTorrent torrent = makeTorrent(spec);
            const QString save = savePath(QString::fromStdString(name));
            copyPayload(torrent, save);
            const TorrentTaskID id(QString::fromStdString(torrent.nativeId));
            TorrentTaskRecord record = recordFor(id, QString::fromStdString(name), save);
            record.source = TorrentTaskSource::torrentFile(qs(torrent.torrentFile));
            record.completedDate = now().addSecs(-30);
            record.seedingDate = now().addSecs(-30);
            record.totalSize = size;
            record.totalDownloaded = size;
            TorrentTaskControlState control;
            control.id = id;
            control.pauseReason = pauseReason;
            EXPECT_TRUE(repository.upsert(record, control).ok());
            return { id, torrent, save };
        }

        TorrentTaskViewState viewState(const QString& id, const QString& name, TorrentTaskSource source) const
        {
            TorrentTaskViewState task;
            task.id = id;
            task.name = name;
            task.source = std::move(source);
            task.savePath = QStringLiteral("/downloads");
            task.addedDate = now().addSecs(-120);
            return task;
        }

        QList<Result> verify(TorrentStore& store, const TorrentTaskID& id, bool context, CompletionLog& log,
            std::optional<QString> preferred = std::nullopt, bool requiresResolved = false)
        {
            const bool opened = runToEnd(
                store.verifyDownloadedFiles(id, std::move(preferred), requiresResolved, context, log.recorder()));
            lastVerificationOpened = opened;
            return log.results;
        }

        // Starts the store's quit; `terminated` turns true when it has ended.
        QCoro::Task<> terminate(TorrentStore& store, bool& terminated)
        {
            co_await store.prepareForApplicationTermination();
            terminated = true;
        }
        // Runs the delayed call the store asked for with this delay; false when there is none.
        bool fireScheduled(std::chrono::milliseconds delay)
        {
            for (qsizetype i = 0; i < scheduled.size(); ++i) {
                if (scheduled[i].first == delay) {
                    std::function<void()> callback = scheduled.takeAt(i).second;
                    callback();
                    return true;
                }
            }
            return false;
        }
        // Lines of the store's log and of the task's own log that end a verification.
        int completionLogLines(const TorrentTaskID& id) const
        {
            return logs.count(QStringLiteral(" File verification failed infoHash=") + id.rawValue)
                + logs.count(QStringLiteral(" File verification completed infoHash=") + id.rawValue)
                + logs.count(QStringLiteral(" File verification completed with missing downloaded file infoHash=")
                    + id.rawValue);
        }
        int taskLogLines(const TorrentTaskID& id, const QString& message) const
        {
            int count = 0;
            for (const TorrentTaskLogEntry& entry : taskLogStore.entries(id))
                count += entry.message == message ? 1 : 0;
            return count;
        }

        MemoryMonitor memoryMonitor { {}, nullptr, [] { return std::optional<ProcessMemorySnapshot>(); },
            QStringLiteral("vendrel") };
        bool lastVerificationOpened = false;
        QList<std::pair<std::chrono::milliseconds, std::function<void()>>> scheduled;
    };

    // --- share links ---------------------------------------------------------------------------

    TEST_F(TorrentStoreDetailsTest, ShareLinksCarryTheTasksMagnetLink)
    {
        auto store = makeStore();
        const QString v1 = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        const QString v2 = QString(64, QLatin1Char('e'));
        const QString ownLink = QStringLiteral("magnet:?xt=urn:btih:") + v1
            + QStringLiteral("&dn=Own&tr=udp%3A%2F%2Ftracker.example%3A80");
        TorrentTaskViewStates tasks {
            viewState(QStringLiteral("1111111111111111111111111111111111111111"), QStringLiteral("By link"),
                TorrentTaskSource::magnet(QStringLiteral("  ") + ownLink + QStringLiteral("\n"))),
            viewState(v1, QStringLiteral("My Show"), TorrentTaskSource::torrentFile(QStringLiteral("/t/a.torrent"))),
            viewState(QStringLiteral("2222222222222222222222222222222222222222"), QStringLiteral("Loading..."),
                TorrentTaskSource::torrentFile(QStringLiteral("/t/b.torrent"))),
            viewState(v2, QStringLiteral("V2"), TorrentTaskSource::torrentFile(QStringLiteral("/t/c.torrent"))),
        };
        store->publishTasks(tasks);

        struct Case {
            QString id;
            QString magnet;
        };
        const QList<Case> cases {
            { QStringLiteral("1111111111111111111111111111111111111111"), ownLink },
            { v1, QStringLiteral("magnet:?xt=urn:btih:") + v1 + QStringLiteral("&dn=My%20Show") },
            { QStringLiteral("2222222222222222222222222222222222222222"),
                QStringLiteral("magnet:?xt=urn:btih:2222222222222222222222222222222222222222") },
            { v2, QStringLiteral("magnet:?xt=urn:btmh:1220") + v2 + QStringLiteral("&dn=V2") },
            // Not listed: made from the id alone.
            { QStringLiteral("3333333333333333333333333333333333333333"),
                QStringLiteral("magnet:?xt=urn:btih:3333333333333333333333333333333333333333") },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id.toStdString());
            EXPECT_EQ(store->magnetLink(TorrentTaskID(c.id)), c.magnet);
            const auto url = store->shareURL(TorrentTaskID(c.id));
            ASSERT_TRUE(url);
            EXPECT_EQ(url->scheme(), "https");
            EXPECT_EQ(url->host(), "player.vendrel.example");
            EXPECT_EQ(url->path(), "/player");
            EXPECT_EQ(carriedMagnet(*url), c.magnet);
            EXPECT_TRUE(url->toString(QUrl::FullyEncoded)
                            .endsWith("&utm_source=vxc&utm_medium=popup&utm_campaign=beta_promo&utm_id=1"));
            EXPECT_EQ(store->taskInfo(TorrentTaskID(c.id)).value_or(TorrentTaskInfo {}).magnetLink,
                find(store->tasks(), TorrentTaskID(c.id)) ? std::optional<QString>(c.magnet) : std::nullopt);
        }

        EXPECT_FALSE(store->magnetLink(TorrentTaskID()));
        EXPECT_FALSE(store->shareURL(TorrentTaskID()));
        EXPECT_TRUE(logs.contains(
            QStringLiteral("[TorrentStore] Share URL unavailable because required torrent data is missing infoHash=")));
        EXPECT_FALSE(store->shareMessage().isEmpty());
    }

    TEST_F(TorrentStoreDetailsTest, ShareValueEncodingAndBrands)
    {
        // "+" would read as a space in a query; "/" and the padding are safe.
        EXPECT_EQ(TorrentStore::encodedShareValue(QStringLiteral(">>>?")), "Pj4%2BPw==");
        EXPECT_EQ(TorrentStore::encodedShareValue(QStringLiteral(" ?>?>\n")), "Pz4/Pg==");

        const QString tail = QStringLiteral("&utm_medium=popup&utm_campaign=beta_promo&utm_id=1");
        const auto vendrel
            = TorrentStore::webPlayerShareURL(QStringLiteral("Pj4%2BPw=="), BrandCatalog::ProductFamily::Vendrel);
        const auto pallix
            = TorrentStore::webPlayerShareURL(QStringLiteral("Pj4%2BPw=="), BrandCatalog::ProductFamily::Pallix);
        ASSERT_TRUE(vendrel && pallix);
        EXPECT_EQ(vendrel->toString(QUrl::FullyEncoded),
            "https://player.vendrel.example/player?m=Pj4%2BPw==&utm_source=vxc" + tail);
        EXPECT_EQ(pallix->toString(QUrl::FullyEncoded),
            "https://player.vendrel.example/player?m=Pj4%2BPw==&utm_source=kzc" + tail);

        // Both brands' builds name the same web-player host.
        for (const char* brand : { "vendrel", "pallix" }) {
            const auto bundle = InfoBundle::fromJsonFile(
                QStringLiteral(VX_TEST_SOURCE_DIR "/resources/brands/") + brand + QStringLiteral("/Info.json.in"));
            ASSERT_TRUE(bundle) << brand;
            EXPECT_EQ(bundle->string(QStringLiteral("VXWebPlayerHost")), "player.vendrel.example") << brand;
        }

        // No host, or one that is not a plain host name: no link.
        for (const QString& host :
            { QString(), QStringLiteral("  "), QStringLiteral("evil.example/x?"), QStringLiteral("user@evil.example"),
                QStringLiteral("a b.example"), QStringLiteral("h.example:8080") }) {
            SCOPED_TRACE(host.toStdString());
            const InfoBundle bundle(QVariantMap { { QStringLiteral("VXWebPlayerHost"), host } });
            EXPECT_FALSE(TorrentStore::webPlayerShareURL(QStringLiteral("QQ=="), std::nullopt, bundle));
        }
    }

    TEST_F(TorrentStoreDetailsTest, SharedLinksLeavePasskeyTrackersOut)
    {
        const QString head = QStringLiteral("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=x");
        struct Case {
            QString tracker;
            bool kept;
        };
        const QList<Case> cases {
            { QStringLiteral("udp%3A%2F%2Ftracker.example%3A1337%2Fannounce"), true },
            { QStringLiteral("http://tracker.example/announce"), true },
            { QStringLiteral("https%3A%2F%2Ftracker.example%2Fa1b2c3d4e5f6a7b8c9d0%2Fannounce"), false },
            { QStringLiteral("https%3A%2F%2Ftracker.example%2Fannounce%3Fpasskey%3Dabc"), false },
            { QStringLiteral("https%3A%2F%2Fme%3Asecret%40tracker.example%2Fannounce"), false },
            { QStringLiteral("http://tracker.example/announce.php?uid=5"), false },
            // 15 characters is a name, not a key.
            { QStringLiteral("http%3A%2F%2Ftracker.example%2Fabcdefghijklmno%2Fannounce"), true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tracker.toStdString());
            const QString link = head + QStringLiteral("&tr=") + c.tracker + QStringLiteral("&x.pe=127.0.0.1:1");
            const QString shared = TorrentStore::shareableMagnetLink(link);
            EXPECT_EQ(shared, c.kept ? link : head + QStringLiteral("&x.pe=127.0.0.1:1"));
        }

        // "Copy Magnet Link" stays the user's own link; only the shared page drops it.
        auto store = makeStore();
        const QString own = head + QStringLiteral("&tr=https%3A%2F%2Ftracker.example%2Fannounce%3Fpasskey%3Dabc");
        store->publishTasks({ viewState(QStringLiteral("0123456789abcdef0123456789abcdef01234567"), QStringLiteral("x"),
            TorrentTaskSource::magnet(own)) });
        const TorrentTaskID id(QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
        EXPECT_EQ(store->magnetLink(id), own);
        const auto url = store->shareURL(id);
        ASSERT_TRUE(url);
        EXPECT_EQ(carriedMagnet(*url), head);
    }

    // --- details --------------------------------------------------------------------------------

    TEST_F(TorrentStoreDetailsTest, FileDetailsLoadOncePerTaskAndNeverLandOnAReaddedTask)
    {
        const StoredTask stored = storeFinishedTask("details", TorrentPauseReason::Manual);
        auto store = makeStore();

        // Without a session: nothing to load or observe.
        EXPECT_TRUE(runToEnd(store->loadFileDetails(stored.id, true)).isEmpty());
        store->observeFileDetails(stored.id, std::chrono::seconds(1))(); // does nothing, harmlessly

        startAndSettle(*store);
        ASSERT_TRUE(find(store->tasks(), stored.id));
        // Quiet: no refresh asks the engine while the loads are counted.
        ASSERT_TRUE(
            refreshUntil(*store, [&] { return find(store->tasks(), stored.id)->state != TorrentState::Checking; }));
        settle(*store);
        ASSERT_FALSE(store->isRefreshRunning());

        // Two windows at once: one engine query, both get the list, and the task shows it.
        const int before = countingEngine.count(QStringLiteral("status"));
        TorrentImportFileEntries a;
        TorrentImportFileEntries b;
        {
            EngineCallHold hold;
            auto first = store->loadFileDetails(stored.id, true);
            auto second = store->loadFileDetails(stored.id, true);
            EXPECT_FALSE(first.isReady());
            hold.release();
            a = runToEnd(std::move(first));
            b = runToEnd(std::move(second));
        }
        EXPECT_EQ(countingEngine.count(QStringLiteral("status")) - before, 1);
        ASSERT_EQ(a.size(), 1);
        EXPECT_EQ(a, b);
        EXPECT_EQ(find(store->tasks(), stored.id)->files, a);
        // Not forced: the published list, no engine query.
        EXPECT_EQ(runToEnd(store->loadFileDetails(stored.id, false)), a);
        EXPECT_EQ(countingEngine.count(QStringLiteral("status")) - before, 1);

        // A task re-added under the same id while the load waits is left alone.
        TorrentTaskViewStates readded = store->tasks();
        for (TorrentTaskViewState& task : readded) {
            task.files.clear();
            task.addedDate = task.addedDate.addSecs(5);
        }
        {
            EngineCallHold hold;
            auto late = store->loadFileDetails(stored.id, true);
            store->publishTasks(readded);
            const TorrentTaskViewState replacement = *find(store->tasks(), stored.id);
            hold.release();
            EXPECT_TRUE(runToEnd(std::move(late)).isEmpty());
            EXPECT_EQ(*find(store->tasks(), stored.id), replacement);
        }

        // An observation loads at once and keeps the list fresh until ended.
        int changes = 0;
        QObject::connect(store.get(), &TorrentStore::tasksChanged, store.get(), [&] { ++changes; });
        const std::function<void()> stop = store->observeFileDetails(stored.id, std::chrono::milliseconds(20));
        EXPECT_TRUE(waitUntil([&] { return !find(store->tasks(), stored.id)->files.isEmpty(); }));
        stop();
        const int queries = countingEngine.count(QStringLiteral("status"));
        waitUntil([] { return false; }, std::chrono::milliseconds(100)); // lets a stray loop run
        EXPECT_LE(countingEngine.count(QStringLiteral("status")) - queries, 1) << "the observation went on";

        // Texts and the draft of the windows.
        const auto info = store->taskInfo(stored.id);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->name, "details");
        EXPECT_FALSE(store->taskInfo(TorrentTaskID(QStringLiteral("ffff"))));
        const auto draft = store->editDownloadDraft(stored.id);
        ASSERT_TRUE(draft);
        EXPECT_EQ(draft->savePath, stored.save);
        EXPECT_EQ(fileSelectionKeys(draft->files), fileSelectionKeys(a));
        store->trackEditDownloadOpened(stored.id);
        store->trackEditDownloadOpened(TorrentTaskID(QStringLiteral("ffff")));
        EXPECT_EQ(analytics.count(QStringLiteral("edit_download_opened")), 1);
    }

    TEST_F(TorrentStoreDetailsTest, ApplyingAnEditMovesTheTaskAndShowsTheDraftAtOnce)
    {
        const StoredTask stored = storeFinishedTask("edited", TorrentPauseReason::Manual);
        auto store = makeStore();
        startAndSettle(*store);
        ASSERT_TRUE(!runToEnd(store->loadFileDetails(stored.id, true)).isEmpty());

        // No changes: the use case answers so, and nothing moves.
        std::optional<TorrentEditDownloadApplyResult> result;
        auto record = [&](TorrentEditDownloadApplyResult r) { result = r; };
        TorrentEditDownloadDraft draft = *store->editDownloadDraft(stored.id);
        runToEnd(store->applyEditDownload(draft, record));
        EXPECT_EQ(result, TorrentEditDownloadApplyResult::NoChanges);

        const QString target = savePath(QStringLiteral("elsewhere"));
        draft.savePath = target;
        std::optional<TorrentTaskViewState> shownAtCompletion;
        runToEnd(store->applyEditDownload(draft, [&](TorrentEditDownloadApplyResult r) {
            result = r;
            shownAtCompletion = store->findTask(stored.id);
        }));
        EXPECT_EQ(result, TorrentEditDownloadApplyResult::Updated);
        ASSERT_TRUE(shownAtCompletion);
        EXPECT_EQ(shownAtCompletion->files, draft.files);
        EXPECT_TRUE(QFile::exists(target + QStringLiteral("/edited/a.bin")));
        settle(*store);
        EXPECT_EQ(storedRecord(stored.id)->savePath, target);

        // A removed task: failed.
        store->publishTasks({});
        result.reset();
        runToEnd(store->applyEditDownload(draft, record));
        EXPECT_EQ(result, TorrentEditDownloadApplyResult::Failed);
    }

    // --- verification ---------------------------------------------------------------------------

    TEST_F(TorrentStoreDetailsTest, APausedTaskIsVerifiedAndEndsPausedWithItsOldReason)
    {
        const StoredTask stored = storeFinishedTask("held", TorrentPauseReason::Scheduled);
        {
            TorrentTaskControlState control = *storedControl(stored.id);
            control.scheduledStartDate = now().addDays(1);
            ASSERT_TRUE(repository.saveControlState(control).ok());
        }
        auto store = makeStore();
        startAndSettle(*store);
        // The engine may still be looking at the restored files.
        ASSERT_TRUE(
            refreshUntil(*store, [&] { return find(store->tasks(), stored.id)->state != TorrentState::Checking; }));
        const TorrentTaskViewState before = *find(store->tasks(), stored.id);
        ASSERT_TRUE(before.isPaused) << toString(before.state).toStdString();
        ASSERT_TRUE(store->canVerifyDownloadedFiles(stored.id, true));

        CompletionLog completions;
        verify(*store, stored.id, true, completions);
        ASSERT_TRUE(lastVerificationOpened);
        EXPECT_TRUE(completions.results.isEmpty()) << "completed before the recheck ended";
        EXPECT_EQ(find(store->tasks(), stored.id)->state, TorrentState::Checking);
        EXPECT_FALSE(store->canVerifyDownloadedFiles(stored.id, true));
        const auto row = storedRecord(stored.id);
        ASSERT_TRUE(row && row->verificationStartedAt);
        EXPECT_TRUE(row->verificationShouldPauseAfterCompletion);
        EXPECT_EQ(analytics.count(QStringLiteral("verify_files_started")), 1);

        ASSERT_TRUE(refreshUntil(*store, [&] { return !completions.results.isEmpty(); }));
        EXPECT_EQ(completions.results, QList<Result> { Result::Completed });
        EXPECT_FALSE(storedRecord(stored.id)->verificationStartedAt);
        EXPECT_EQ(storedControl(stored.id)->pauseReason, TorrentPauseReason::Scheduled);
        EXPECT_TRUE(storedControl(stored.id)->scheduledStartDate);
        EXPECT_TRUE(waitForEngine(stored.id, [](const TorrentEngineStatus& s) { return s.isPaused && s.isFinished; }));
        const TorrentTaskViewState after = *find(store->tasks(), stored.id);
        EXPECT_NE(after.state, TorrentState::Checking);
        EXPECT_FALSE(after.verificationStartedAt);
        const auto completed = analytics.named(QStringLiteral("verify_files_completed"));
        ASSERT_EQ(completed.size(), 1);
        EXPECT_EQ(completed[0].parameters.value("result"), "completed");
        bool logged = false;
        for (const TorrentTaskLogEntry& entry : taskLogStore.entries(stored.id))
            logged = logged || entry.message == "File verification completed";
        EXPECT_TRUE(logged);
    }

    TEST_F(TorrentStoreDetailsTest, RequestsAreRefusedByStateAndWhileOneIsPrepared)
    {
        const StoredTask stored = storeFinishedTask("seeding", std::nullopt);
        // Sessions stay open for an hour of the test's clock, however fast the recheck.
        auto store = makeStore(3600);
        startAndSettle(*store);
        ASSERT_TRUE(
            refreshUntil(*store, [&] { return find(store->tasks(), stored.id)->state == TorrentState::Seeding; }));

        CompletionLog refused;
        verify(*store, stored.id, false, refused);
        EXPECT_FALSE(lastVerificationOpened);
        EXPECT_EQ(refused.results, QList<Result> { Result::Failed });
        EXPECT_TRUE(logs.contains(
            QStringLiteral("[TorrentStore] File verification skipped because task state is not eligible infoHash=")
            + stored.id.rawValue + QStringLiteral(" state=Seeding")));
        EXPECT_FALSE(storedRecord(stored.id)->verificationStartedAt);

        CompletionLog unknown;
        verify(*store, TorrentTaskID(QStringLiteral("ffff")), true, unknown);
        EXPECT_EQ(unknown.results, QList<Result> { Result::Failed });

        // Two at once: the second waits for the first and is refused.
        CompletionLog first;
        CompletionLog second;
        auto one = store->verifyDownloadedFiles(stored.id, std::nullopt, false, true, first.recorder());
        auto two = store->verifyDownloadedFiles(stored.id, std::nullopt, false, true, second.recorder());
        EXPECT_TRUE(runToEnd(std::move(one)));
        EXPECT_FALSE(runToEnd(std::move(two)));
        EXPECT_EQ(second.results, QList<Result> { Result::Failed });
        EXPECT_TRUE(first.results.isEmpty());
        refreshOnce(*store);
        EXPECT_TRUE(first.results.isEmpty()) << "ended before its minimum time";
        EXPECT_EQ(find(store->tasks(), stored.id)->state, TorrentState::Checking);

        // A seeding task's session checks its target afterwards and completes.
        advanceClock(3600);
        ASSERT_TRUE(refreshUntil(*store, [&] { return !first.results.isEmpty(); }));
        EXPECT_EQ(first.results, QList<Result> { Result::Completed });

        // A quit completes an open session as failed and clears the row.
        CompletionLog quitting;
        verify(*store, stored.id, true, quitting);
        ASSERT_TRUE(lastVerificationOpened);
        store->failOpenVerificationSessionsForTermination();
        EXPECT_EQ(quitting.results, QList<Result> { Result::Failed });
        EXPECT_FALSE(storedRecord(stored.id)->verificationStartedAt);
        EXPECT_FALSE(store->hasOpenVerificationSession(stored.id));
    }

    // What happens while the engine is asked to recheck: a pause (or stop,
    // removal) cancels the preparation; a task that left the list meanwhile
    // gets no session either. Both end failed with nothing stored.
    TEST_F(TorrentStoreDetailsTest, APreparationCutShortOpensNoSession)
    {
        struct Case {
            std::string name;
            bool cancels; // else the task leaves the list
            bool storeWarns;
        };
        const std::vector<Case> cases {
            { "cancelled", true, false },
            { "task-gone", false, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            logs.clear();
            const StoredTask stored = storeFinishedTask("cut-" + c.name, TorrentPauseReason::Manual);
            auto store = makeStore();
            startAndSettle(*store);
            ASSERT_TRUE(
                refreshUntil(*store, [&] { return find(store->tasks(), stored.id)->state != TorrentState::Checking; }));

            CompletionLog completions;
            std::optional<bool> opened;
            {
                EngineCallHold hold;
                auto request
                    = store->verifyDownloadedFiles(stored.id, std::nullopt, false, true, completions.recorder());
                // Preparing: refused to others, no session yet.
                ASSERT_TRUE(waitUntil([&] {
                    return !store->canVerifyDownloadedFiles(stored.id, true) && completions.results.isEmpty();
                }));
                EXPECT_FALSE(store->hasOpenVerificationSession(stored.id));
                if (c.cancels)
                    store->cancelVerificationPreparation(stored.id);
                else
                    store->publishTasks({});
                hold.release();
                opened = runToEnd(std::move(request));
            }
            EXPECT_EQ(opened, false);
            EXPECT_EQ(completions.results, QList<Result> { Result::Failed });
            EXPECT_FALSE(store->hasOpenVerificationSession(stored.id));
            EXPECT_FALSE(storedRecord(stored.id)->verificationStartedAt);
            EXPECT_EQ(logs.contains(QStringLiteral(
                          "[TorrentStore] File verification preparation finished after the task or session stopped")),
                c.storeWarns);
            EXPECT_TRUE(analytics.named(QStringLiteral("verify_files_completed")).isEmpty());
            store.reset();
            runToEnd(engine.removeTorrent(stored.id, false));
        }
    }

    // A quit while a verification is being prepared (its save-path reset held
    // by a slow disk): the quit waits for it, and the session it then opens is
    // ended by the quit as failed, once, and cleared from the task's row, so
    // the next start does not take it up again.
    TEST_F(TorrentStoreDetailsTest, AQuitEndsTheSessionAVerificationBeingPreparedOpens)
    {
        const StoredTask stored = storeFinishedTask("prepared-at-quit", TorrentPauseReason::Manual);
        // Shown for an hour of the test's clock: a refresh racing the quit on a
        // loaded machine cannot complete the session, however fast the recheck.
        auto store = makeStore(3600);
        startAndSettle(*store);
        ASSERT_TRUE(
            refreshUntil(*store, [&] { return find(store->tasks(), stored.id)->state != TorrentState::Checking; }));
        const QString elsewhere = savePath(QStringLiteral("elsewhere"));
        fs::rename(QString(stored.save + QStringLiteral("/prepared-at-quit")).toStdString(),
            QString(elsewhere + QStringLiteral("/prepared-at-quit")).toStdString());

        countingEngine.hold(QStringLiteral("resetSavePathForRecheck"));
        CompletionLog completions;
        auto request = store->verifyDownloadedFiles(stored.id, elsewhere, true, true, completions.recorder());
        ASSERT_TRUE(waitUntil([&] { return countingEngine.waiting(QStringLiteral("resetSavePathForRecheck")) == 1; }));

        bool terminated = false;
        auto termination = terminate(*store, terminated);
        spinEventLoop(std::chrono::milliseconds(50));
        EXPECT_FALSE(terminated) << "the quit did not wait for the verification's mutation";
        countingEngine.release(QStringLiteral("resetSavePathForRecheck"));
        EXPECT_TRUE(runToEnd(std::move(request))) << "the verification opened no session";
        ASSERT_TRUE(waitUntil([&] { return terminated; }));

        EXPECT_EQ(completions.results, QList<Result> { Result::Failed });
        EXPECT_FALSE(store->hasOpenVerificationSession(stored.id));
        EXPECT_FALSE(storedRecord(stored.id)->verificationStartedAt) << "an open session was left stored";
        EXPECT_TRUE(storedRecord(stored.id)->resumeData) << "no final checkpoint";
        EXPECT_EQ(completionLogLines(stored.id), 1);
        EXPECT_EQ(taskLogLines(stored.id, QStringLiteral("File verification failed")), 1);
        const auto ended = analytics.named(QStringLiteral("verify_files_completed"));
        ASSERT_EQ(ended.size(), 1);
        EXPECT_EQ(ended[0].parameters.value("result").toString(), "failed");

        // The next start: nothing to take up.
        store.reset();
        runToEnd(engine.stopSession());
        auto next = makeStore();
        startAndSettle(*next);
        advanceClock(5);
        refreshOnce(*next);
        EXPECT_FALSE(next->hasOpenVerificationSession(stored.id));
        EXPECT_FALSE(logs.contains(QStringLiteral("Resumed interrupted file verification")));
        EXPECT_EQ(analytics.count(QStringLiteral("verify_files_completed")), 1);
        EXPECT_EQ(completionLogLines(stored.id), 1);
    }

    // A refresh pass is completing a session (waiting for the engine's answer
    // on the task) when the quit comes, gives up waiting for the refresh,
    // saves and ends the session as failed: the pass, answered afterwards,
    // does not complete it a second time.
    TEST_F(TorrentStoreDetailsTest, ASessionIsCompletedOnceWhenAQuitMeetsTheRefreshCompletingIt)
    {
        const StoredTask stored = storeFinishedTask("completes-once", TorrentPauseReason::Manual);
        // Shown for three seconds of the test's clock: the refresh the request
        // itself asks for does not end it, however fast the recheck.
        auto store = makeStore(3);
        startAndSettle(*store);
        ASSERT_TRUE(
            refreshUntil(*store, [&] { return find(store->tasks(), stored.id)->state != TorrentState::Checking; }));
        CompletionLog completions;
        verify(*store, stored.id, true, completions);
        ASSERT_TRUE(lastVerificationOpened);

        // Once the recheck has ended, the pass that completes the session waits
        // for the engine's status of the task.
        countingEngine.hold(QStringLiteral("status"));
        ASSERT_TRUE(waitUntil([&] {
            if (countingEngine.waiting(QStringLiteral("status")) == 1)
                return true;
            if (!store->isRefreshRunning()) {
                advanceClock(1);
                store->requestStatusRefresh({ TorrentStatusRefreshScope::Maintenance, true, false }, false);
            }
            return false;
        }));
        ASSERT_TRUE(store->hasOpenVerificationSession(stored.id));

        bool terminated = false;
        auto termination = terminate(*store, terminated);
        ASSERT_TRUE(fireScheduled(TorrentStore::terminationMutationWait)); // the wait for the refresh times out
        ASSERT_TRUE(waitUntil([&] { return terminated; }));
        EXPECT_EQ(completions.results, QList<Result> { Result::Failed });
        EXPECT_TRUE(storedRecord(stored.id)->resumeData) << "no final checkpoint";

        countingEngine.release(QStringLiteral("status"));
        ASSERT_TRUE(waitUntil([&] { return countingEngine.waiting(QStringLiteral("status")) == 0; }));
        spinEventLoop(std::chrono::milliseconds(500)); // the pass's own end
        EXPECT_EQ(completions.results, QList<Result> { Result::Failed }) << "completed twice";
        EXPECT_EQ(completionLogLines(stored.id), 1);
        EXPECT_EQ(taskLogLines(stored.id, QStringLiteral("File verification failed")), 1);
        EXPECT_EQ(taskLogLines(stored.id, QStringLiteral("File verification completed")), 0);
        EXPECT_EQ(analytics.count(QStringLiteral("verify_files_completed")), 1);
        EXPECT_FALSE(storedRecord(stored.id)->verificationStartedAt);
    }

    TEST_F(TorrentStoreDetailsTest, ACorruptedPieceClearsTheCompletedStateAndDownloadsAgain)
    {
        const StoredTask stored = storeFinishedTask("corrupt", std::nullopt, true, 600'000);
        auto store = makeStore();
        startAndSettle(*store);
        ASSERT_TRUE(
            refreshUntil(*store, [&] { return find(store->tasks(), stored.id)->state == TorrentState::Seeding; }));

        {
            std::fstream file(QString(stored.save + QStringLiteral("/corrupt/a.bin")).toStdString(),
                std::ios::in | std::ios::out | std::ios::binary);
            ASSERT_TRUE(file.good());
            file.seekp(1000);
            const std::string junk(4096, 'Z');
            file.write(junk.data(), std::streamsize(junk.size()));
        }

        CompletionLog completions;
        verify(*store, stored.id, true, completions);
        ASSERT_TRUE(lastVerificationOpened);
        ASSERT_TRUE(refreshUntil(*store, [&] { return !completions.results.isEmpty(); }));
        EXPECT_EQ(completions.results, QList<Result> { Result::Completed });
        const auto row = storedRecord(stored.id);
        ASSERT_TRUE(row);
        EXPECT_FALSE(row->completedDate);
        EXPECT_FALSE(row->seedingDate);
        EXPECT_LT(row->totalDownloaded, 600'000);
        EXPECT_NE(find(store->tasks(), stored.id)->state, TorrentState::Completed);

        // A seeder appears: the bad piece is downloaded again.
        seeder.seed(stored.torrent);
        runToEnd(engine.retryConnection(stored.id));
        EXPECT_TRUE(waitForEngine(stored.id, [](const TorrentEngineStatus& s) { return s.isFinished; }));
        EXPECT_TRUE(filesEqual(stored.torrent.payloadRoot / "corrupt" / "a.bin",
            QString(stored.save + QStringLiteral("/corrupt/a.bin")).toStdString()));
    }

    TEST_F(TorrentStoreDetailsTest, AMovedFolderIsFoundWhereTheUserPointsAndRecheckedInPlace)
    {
        const StoredTask stored = storeFinishedTask("moved", TorrentPauseReason::Manual);
        auto store = makeStore();
        startAndSettle(*store);
        ASSERT_TRUE(
            refreshUntil(*store, [&] { return find(store->tasks(), stored.id)->state != TorrentState::Checking; }));

        const QString elsewhere = savePath(QStringLiteral("elsewhere"));
        fs::rename(QString(stored.save + QStringLiteral("/moved")).toStdString(),
            QString(elsewhere + QStringLiteral("/moved")).toStdString());

        // A required target that is not where the user points refuses the request.
        CompletionLog refused;
        verify(*store, stored.id, true, refused, savePath(QStringLiteral("empty")), true);
        EXPECT_FALSE(lastVerificationOpened);
        EXPECT_EQ(refused.results, QList<Result> { Result::Failed });
        EXPECT_TRUE(logs.contains(
            QStringLiteral("File verification skipped because no relocated download target was found infoHash=")));
        EXPECT_EQ(storedRecord(stored.id)->savePath, stored.save);

        // The folder the user points at, written with a trailing slash and spaces.
        CompletionLog completions;
        verify(*store, stored.id, true, completions, QStringLiteral(" ") + elsewhere + QStringLiteral("/ "), true);
        ASSERT_TRUE(lastVerificationOpened);
        const auto row = storedRecord(stored.id);
        EXPECT_EQ(row->savePath, elsewhere);
        EXPECT_TRUE(row->downloadTargetBookmarkData);
        EXPECT_EQ(find(store->tasks(), stored.id)->savePath, elsewhere);
        EXPECT_EQ(find(store->tasks(), stored.id)->state, TorrentState::Checking);
        ASSERT_TRUE(refreshUntil(*store, [&] { return !completions.results.isEmpty(); }));
        EXPECT_EQ(completions.results, QList<Result> { Result::Completed });
        // Nobody seeds it: finishing means the data was found where it now lies.
        EXPECT_TRUE(waitForEngine(stored.id, [](const TorrentEngineStatus& s) { return s.isFinished; }));
        EXPECT_FALSE(QFile::exists(stored.save + QStringLiteral("/moved")));
        EXPECT_TRUE(filesEqual(stored.torrent.payloadRoot / "moved" / "a.bin",
            QString(elsewhere + QStringLiteral("/moved/a.bin")).toStdString()));
    }

    // A stored bookmark that no longer resolves, without the requirement: the
    // task keeps its folder, loses the dead bookmark, and is rechecked through
    // the engine's save-path reset.
    TEST_F(TorrentStoreDetailsTest, ADeadBookmarkIsDroppedAndTheFolderRecheckedAsItIs)
    {
        const StoredTask stored = storeFinishedTask("dead-bookmark", TorrentPauseReason::Manual);
        const QString gone = sandbox.makeDir(QStringLiteral("gone"));
        const auto bookmark
            = runToEnd(fileManager->createBookmark(QUrl::fromLocalFile(gone + QStringLiteral("/")), stored.id));
        ASSERT_TRUE(bookmark);
        fs::remove_all(gone.toStdString());
        ASSERT_TRUE(repository.updateDownloadLocation(stored.id.rawValue, stored.save, bookmark).ok());
        auto store = makeStore();
        startAndSettle(*store);
        ASSERT_TRUE(
            refreshUntil(*store, [&] { return find(store->tasks(), stored.id)->state != TorrentState::Checking; }));

        CompletionLog completions;
        verify(*store, stored.id, true, completions);
        ASSERT_TRUE(lastVerificationOpened);
        const auto row = storedRecord(stored.id);
        EXPECT_EQ(row->savePath, stored.save);
        // Dropped; a refresh that ran meanwhile may already have bookmarked the
        // files where they are, but never the dead folder again.
        if (row->downloadTargetBookmarkData) {
            const auto resolved
                = runToEnd(fileManager->resolveBookmark(*row->downloadTargetBookmarkData, stored.id));
            ASSERT_TRUE(resolved);
            EXPECT_NE(QDir::cleanPath(resolved->toLocalFile()), QDir::cleanPath(gone));
        }
        ASSERT_TRUE(refreshUntil(*store, [&] { return !completions.results.isEmpty(); }));
        EXPECT_EQ(completions.results, QList<Result> { Result::Completed });
        EXPECT_TRUE(waitForEngine(stored.id, [](const TorrentEngineStatus& s) { return s.isFinished && s.isPaused; }));
        settle(*store);
    }

    // The downloaded-file check follows a folder the record lost track of
    // through its bookmark: the task is not missing and the record is mended.
    TEST_F(TorrentStoreDetailsTest, TheFileCheckFollowsTheBookmarkToAFolderTheRecordLostTrackOf)
    {
        const StoredTask stored = storeFinishedTask("followed", TorrentPauseReason::Manual);
        const auto bookmark = runToEnd(
            fileManager->createBookmark(QUrl::fromLocalFile(stored.save + QStringLiteral("/followed")), stored.id));
        ASSERT_TRUE(bookmark);
        const QString stale = sandbox.makeDir(QStringLiteral("stale"));
        ASSERT_TRUE(repository.updateDownloadLocation(stored.id.rawValue, stale, bookmark).ok());
        auto store = makeStore();
        startAndSettle(*store);

        auto checking = store->reconcileDownloadedFileAvailability({ *find(store->tasks(), stored.id) }, { stored.id });
        const TorrentTaskViewStates checked = runToEnd(std::move(checking));
        ASSERT_EQ(checked.size(), 1);
        EXPECT_FALSE(checked[0].downloadedFileMissing);
        EXPECT_FALSE(store->isDownloadedFileMissing(stored.id));
        EXPECT_EQ(storedRecord(stored.id)->savePath, stored.save);
        EXPECT_FALSE(logs.contains(QStringLiteral("Downloaded file is missing infoHash=") + stored.id.toString()));
        settle(*store);
    }

    TEST_F(TorrentStoreDetailsTest, ATargetFoundInTheTrashIsNoRelocation)
    {
        // The user's trash lives in the sandbox for this test.
        const ScopedEnv dataHome(
            "XDG_DATA_HOME", QFile::encodeName(sandbox.makeDir(QStringLiteral("home/.local/share"))));

        const StoredTask stored = storeFinishedTask("trashed", TorrentPauseReason::Manual);
        auto store = makeStore();
        startAndSettle(*store);
        ASSERT_TRUE(
            refreshUntil(*store, [&] { return find(store->tasks(), stored.id)->state != TorrentState::Checking; }));

        // Moved to the Trash; the stored bookmark leads there.
        const QString trashed
            = sandbox.makeDir(QStringLiteral("home/.local/share/Trash/files")) + QStringLiteral("/trashed");
        fs::rename(QString(stored.save + QStringLiteral("/trashed")).toStdString(), trashed.toStdString());
        const auto bookmark
            = runToEnd(fileManager->createBookmark(QUrl::fromLocalFile(trashed + QStringLiteral("/")), stored.id));
        ASSERT_TRUE(bookmark);
        ASSERT_TRUE(repository.updateDownloadLocation(stored.id.rawValue, stored.save, bookmark).ok());

        CompletionLog completions;
        verify(*store, stored.id, true, completions, std::nullopt, true);
        EXPECT_FALSE(lastVerificationOpened);
        EXPECT_EQ(completions.results, QList<Result> { Result::Failed });
        EXPECT_TRUE(logs.contains(
            QStringLiteral("File verification skipped because no relocated download target was found infoHash=")));
        const auto row = storedRecord(stored.id);
        EXPECT_EQ(row->savePath, stored.save);
        EXPECT_EQ(row->downloadTargetBookmarkData, bookmark);
        EXPECT_FALSE(row->verificationStartedAt);
        settle(*store);
    }

    // A row that still carries a verification start, as a process killed during
    // a recheck leaves it, is taken up by the next refresh. This torrent is not
    // checking: nothing verified its files, so the session ends failed.
    TEST_F(TorrentStoreDetailsTest, AnInterruptedSessionThatNeverChecksEndsFailed)
    {
        const StoredTask stored = storeFinishedTask("interrupted", TorrentPauseReason::Manual);
        auto store = makeStore();
        startAndSettle(*store);
        ASSERT_TRUE(
            refreshUntil(*store, [&] { return find(store->tasks(), stored.id)->state != TorrentState::Checking; }));
        ASSERT_TRUE(repository.updateVerificationSession(stored.id.rawValue, now().addSecs(-40), true).ok());

        ASSERT_TRUE(
            refreshUntil(*store, [&] { return !analytics.named(QStringLiteral("verify_files_completed")).isEmpty(); }));
        EXPECT_FALSE(store->hasOpenVerificationSession(stored.id));
        EXPECT_FALSE(logs.contains(QStringLiteral("Resumed interrupted file verification")));
        EXPECT_FALSE(storedRecord(stored.id)->verificationStartedAt);
        const auto completed = analytics.named(QStringLiteral("verify_files_completed"));
        ASSERT_EQ(completed.size(), 1);
        EXPECT_EQ(completed[0].parameters.value("result").toString(), "failed");
        // Reopened and ended by the same pass, one second of the clock later.
        EXPECT_EQ(completed[0].parameters.value("duration").toLongLong(), 41);
        QStringList lines;
        for (const TorrentTaskLogEntry& entry : taskLogStore.entries(stored.id))
            lines.append(entry.message);
        EXPECT_TRUE(lines.contains("File verification failed")) << lines.join(" | ").toStdString();
        EXPECT_FALSE(lines.contains("File verification completed"));
        // Paused before, paused after, for the reason it had.
        EXPECT_EQ(storedControl(stored.id)->pauseReason, TorrentPauseReason::Manual);
        EXPECT_TRUE(waitForEngine(stored.id, [](const TorrentEngineStatus& s) { return s.isPaused; }));
        EXPECT_FALSE(find(store->tasks(), stored.id)->verificationStartedAt);
    }

} // namespace
} // namespace vx::test
