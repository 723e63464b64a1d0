// The store's adds over the real use-case container: the engine client on a
// loopback bridge session, the SQLite task store in a sandbox. The store's
// ticks are driven by hand; nothing waits for the wall clock.

#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "Shared/Diagnostics/MemoryMonitor.h"

#include "UseCaseFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace vx::test {
namespace {

    namespace fs = std::filesystem;

    QString qs(const fs::path& path) { return QString::fromStdString(path.string()); }

    // Fixture for adds through a store that each test builds itself, either stopped with
    // makeStore() or running with startedStore(). The store's callbacks point back into the
    // fixture, so a store must not outlive it; the tests keep theirs in local variables.
    class StoreAddTest : public UseCaseFixture {
    protected:
        // Overridden empty so that no inherited SetUp runs; each test chooses for itself whether
        // the session is started.
        void SetUp() override { }

        std::unique_ptr<TorrentStore> makeStore()
        {
            TorrentStore::Dependencies dependencies;
            dependencies.memoryMonitor = &memoryMonitor;
            dependencies.runtimeBreadcrumb = [this](const QString& message, const QVariantMap& data) {
                breadcrumbs.append({ message, data });
            };
            // The store reads time from the fixture's clock, so a test can pass a start date that
            // is measured against the same time source.
            dependencies.clock = [this] { return now(); };
            // Drops the callback it is given, so work the store asks to have done after a delay
            // does not run in these tests. With the refresh timer off as well, a refresh comes
            // only when something asks for one.
            dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
            dependencies.runsRefreshTimer = false;
            return std::make_unique<TorrentStore>(makeContainer(), std::move(dependencies));
        }
        // Starts the session and runs the store until idle, then clears the breadcrumbs so that a
        // test counts only those of its own adds. The check is an EXPECT because googletest's
        // ASSERT macros return without a value and cannot be used in a function that returns one.
        std::unique_ptr<TorrentStore> startedStore()
        {
            auto store = makeStore();
            store->initializeSession();
            settle(*store);
            EXPECT_TRUE(store->isSessionRunning());
            breadcrumbs.clear();
            return store;
        }
        void settle(TorrentStore& store) { runToEnd(store.waitForIdle()); }

        // Builds one row of a file selection. The name is the part after the last slash, so
        // "album/1.bin" gives "1.bin".
        static TorrentImportFileEntry entry(const QString& path, qint64 size, bool selected)
        {
            TorrentImportFileEntry file;
            file.path = path;
            file.name = path.section(u'/', -1);
            file.size = size;
            file.isSelected = selected;
            return file;
        }

        // The snapshot reader returns nothing, so no memory reading of the test process reaches
        // the store. It is a fixture member because the store is handed only a pointer to it.
        MemoryMonitor memoryMonitor { {}, nullptr, [] { return std::optional<ProcessMemorySnapshot>(); },
            QStringLiteral("vendrel") };
        // Message and data of each breadcrumb, in the order the store reported them.
        QList<std::pair<QString, QVariantMap>> breadcrumbs;
    };

    TEST_F(StoreAddTest, AFileAddIsPublishedByItsRefreshWithThePreviewsSizeAndOneBreadcrumb)
    {
        auto store = startedStore();
        const MadeTorrent torrent = makeTorrent({ .name = "show", .files = { { "a.bin", 70'000 }, { "b.bin", 50'000 } } });
        const QString save = savePath(QStringLiteral("show"));

        // The labels hold Red twice and None once, and the stored set checked below is just Red:
        // repeats fold together and None is left out. No file entries are passed, so size and
        // priorities have to come from elsewhere.
        const TorrentAddResult result = runToEnd(store->addTorrent(qs(torrent.torrentFile), save,
            TorrentTaskCreationSource::TorrentFile, { TorrentFinderLabel::Red, TorrentFinderLabel::None,
                TorrentFinderLabel::Red }, std::nullopt, TorrentImportStartMode::AddPaused, std::nullopt));
        // The streamed text is evaluated only when the assertion fails. On success the variant
        // holds an id, and std::get for the failure would throw.
        ASSERT_TRUE(std::holds_alternative<TorrentTaskID>(result)) << std::get<TorrentAddFailure>(result).description().toStdString();
        const TorrentTaskID id = std::get<TorrentTaskID>(result);

        // The refresh the add asked for publishes the row.
        settle(*store);
        ASSERT_TRUE(find(store->tasks(), id));
        const auto record = storedRecord(id);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->name, QStringLiteral("show.torrent")) << "a file add is named after its file";
        // 70'000 and 50'000 bytes make 120'000. Since no selection was given, no file priorities
        // are stored either.
        EXPECT_EQ(record->totalSize, 120'000) << "without entries the preview's files make the size";
        EXPECT_FALSE(record->filePriorities);
        EXPECT_EQ(storedControl(id)->finderLabels, (TorrentFinderLabels { TorrentFinderLabel::Red }));
        ASSERT_EQ(breadcrumbs.size(), 1);
        EXPECT_EQ(breadcrumbs[0].first, QStringLiteral("torrent_added"));
        EXPECT_EQ(breadcrumbs[0].second.value(QStringLiteral("source")).toString(), QStringLiteral("torrent_file"));
        // The torrent was added paused and is counted all the same.
        EXPECT_EQ(breadcrumbs[0].second.value(QStringLiteral("active_torrents")).toInt(), 1);
        EXPECT_FALSE(store->isMutatingTasks());
    }

    TEST_F(StoreAddTest, AMagnetAddTakesItsNameFromTheLinkWhenGivenBlanksAndKeepsTheSelection)
    {
        auto store = startedStore();
        const MadeTorrent torrent
            = makeTorrent({ .name = "album", .files = { { "1.bin", 40'000 }, { "2.bin", 30'000 }, { "3.bin", 20'000 } } });
        // Files 1 and 3 are selected and file 2 is not. The stored size therefore counts 40'000 +
        // 20'000 = 60'000, and the priorities, in file order, are 4 for a selected file and 0 for
        // one left out.
        const TorrentImportFileEntries entries { entry(QStringLiteral("album/1.bin"), 40'000, true),
            entry(QStringLiteral("album/2.bin"), 30'000, false), entry(QStringLiteral("album/3.bin"), 20'000, true) };

        // The name passed in is only spaces and a newline, which counts as no name, so the record
        // ends up with "album" from the link.
        const TorrentAddResult result = runToEnd(store->addMagnet(QString::fromStdString(torrent.magnetLink()),
            savePath(QStringLiteral("album")), {}, entries, QStringLiteral("  \n"), TorrentImportStartMode::AddPaused,
            std::nullopt));
        ASSERT_TRUE(std::holds_alternative<TorrentTaskID>(result));
        const TorrentTaskID id = std::get<TorrentTaskID>(result);
        // Read without settling the store first: the record is already saved when the add returns,
        // and does not wait for a refresh.
        const auto record = storedRecord(id);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->name, QStringLiteral("album"));
        EXPECT_EQ(record->totalSize, 60'000);
        EXPECT_EQ(record->filePriorities, (QList<qint64> { 4, 0, 4 }));
        EXPECT_TRUE(storedControl(id)->finderLabels.isEmpty());
        ASSERT_EQ(breadcrumbs.size(), 1);
        EXPECT_EQ(breadcrumbs[0].second.value(QStringLiteral("source")).toString(), QStringLiteral("magnet"));
    }

    TEST_F(StoreAddTest, AMagnetConfirmedBeforeItsFileListLeavesASameNamedFileAsItWas)
    {
        auto store = startedStore();
        const MadeTorrent torrent
            = makeSeeded({ .name = "clip.bin", .files = { { "clip.bin", 150'000 } }, .singleFile = true });
        const QString save = savePath(QStringLiteral("early"));
        {
            // The inner scope closes the file, which writes its content to disk before the add
            // begins.
            QFile mine(save + QStringLiteral("/clip.bin"));
            ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
            mine.write("the user's own clip");
        }
        const QString link = QString::fromStdString(torrent.magnetLink());

        // Without file entries the add cannot know that the torrent will bring a "clip.bin" of its
        // own. The clash with the file on disk comes to light only once the file list has arrived.
        const TorrentAddResult result = runToEnd(store->addMagnet(
            link, save, {}, std::nullopt, QString(), TorrentImportStartMode::StartNow, std::nullopt));
        ASSERT_TRUE(std::holds_alternative<TorrentTaskID>(result));
        const TorrentTaskID id = std::get<TorrentTaskID>(result);
        // Being finished is not enough: the size must be known too, so a status from before the
        // file list arrived cannot end the wait.
        ASSERT_TRUE(waitForEngine(id, [](const TorrentEngineStatus& status) {
            return status.isFinished && status.totalSize > 0;
        })) << "never finished";
        QFile mine(save + QStringLiteral("/clip.bin"));
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
        EXPECT_EQ(mine.readAll(), QByteArray("the user's own clip"));
        // The download went beside the existing file as "clip (2).bin". Comparing it with the
        // seeded payload shows that the data is complete, not just that the name was changed.
        EXPECT_TRUE(filesEqual(torrent.payloadRoot / "clip.bin", fs::path(save.toStdString()) / "clip (2).bin"));
    }

    TEST_F(StoreAddTest, RefusedAddsTouchNeitherEngineNorStore)
    {
        const MadeTorrent torrent = makeTorrent({ .name = "refused", .files = { { "r.bin", 30'000 } } });
        const QString file = qs(torrent.torrentFile);
        const QString link = QString::fromStdString(torrent.magnetLink());
        const QString save = savePath(QStringLiteral("refused"));

        // One reason for refusal, tried on both a file add and a magnet add, which must fail
        // alike. Null log texts mean that the session message must not appear for that case.
        struct Case {
            const char* name;
            bool sessionRunning;
            bool cancelled;
            TorrentImportStartMode mode;
            std::optional<QDateTime> date;
            TorrentAddFailure expected;
            const char* fileLog;
            const char* magnetLog;
        };
        // The cancelled case runs with a started session, so its failure can come only from the
        // token. In the last case the date is taken from the fixture's clock when the table is
        // built, so it is not in the future; a scheduled start has to be later than now.
        const Case cases[] = {
            { "session stopped", false, false, TorrentImportStartMode::StartNow, std::nullopt,
                TorrentAddFailure::sessionUnavailable(),
                "[TorrentStore] Add-from-file request ignored because the session is not running",
                "[TorrentStore] Add-magnet request ignored because the session is not running" },
            { "cancelled caller", true, true, TorrentImportStartMode::StartNow, std::nullopt,
                TorrentAddFailure::cancelled(), nullptr, nullptr },
            { "schedule without date", true, false, TorrentImportStartMode::ScheduleDownload, std::nullopt,
                TorrentAddFailure::invalidScheduledStartDate(), nullptr, nullptr },
            { "schedule now", true, false, TorrentImportStartMode::ScheduleDownload, now(),
                TorrentAddFailure::invalidScheduledStartDate(), nullptr, nullptr },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case gets a new store, but the repository belongs to the fixture and is shared,
            // so a record left behind by one case would fail that case's own check at the end of
            // the loop.
            auto store = c.sessionRunning ? startedStore() : makeStore();
            logs.clear();
            CancellationSource source;
            if (c.cancelled)
                source.cancel();
            // The engine's counters run on through all the cases, so the sum is taken before the
            // adds and compared afterwards. It covers the three calls by which an add could reach
            // the engine.
            const int engineAdds = countingEngine.count(QStringLiteral("addTorrentFromFile"))
                + countingEngine.count(QStringLiteral("addTorrentFromMagnet"))
                + countingEngine.count(QStringLiteral("addMagnetKeepingSaveFolderItems"));

            const TorrentAddResult fileResult = runToEnd(store->addTorrent(file, save,
                TorrentTaskCreationSource::TorrentFile, {}, std::nullopt, c.mode, c.date, source.token()));
            const TorrentAddResult magnetResult = runToEnd(
                store->addMagnet(link, save, {}, std::nullopt, QString(), c.mode, c.date, source.token()));

            ASSERT_TRUE(std::holds_alternative<TorrentAddFailure>(fileResult));
            ASSERT_TRUE(std::holds_alternative<TorrentAddFailure>(magnetResult));
            EXPECT_EQ(std::get<TorrentAddFailure>(fileResult), c.expected);
            EXPECT_EQ(std::get<TorrentAddFailure>(magnetResult), c.expected);
            EXPECT_EQ(countingEngine.count(QStringLiteral("addTorrentFromFile"))
                    + countingEngine.count(QStringLiteral("addTorrentFromMagnet"))
                    + countingEngine.count(QStringLiteral("addMagnetKeepingSaveFolderItems")),
                engineAdds);
            // Counts the ending that both messages share: one from the file add and one from the
            // magnet add make 2.
            EXPECT_EQ(logs.count(QStringLiteral("request ignored because the session is not running")),
                c.fileLog ? 2 : 0);
            if (c.fileLog) {
                EXPECT_TRUE(logs.contains(QString::fromUtf8(c.fileLog)));
                EXPECT_TRUE(logs.contains(QString::fromUtf8(c.magnetLog)));
            }
            EXPECT_TRUE(breadcrumbs.isEmpty());
            EXPECT_FALSE(store->isMutatingTasks()) << "a refused add still ends its mutation";
            auto stored = repository.loadAll();
            // Checks that loading worked before looking at the content, so a failed read cannot
            // pass for an empty store.
            ASSERT_TRUE(stored);
            EXPECT_TRUE(stored->isEmpty());
        }
    }

    TEST_F(StoreAddTest, CancellingAnAddThatWaitsForTheStoreAddsNothing)
    {
        auto store = startedStore();
        const MadeTorrent torrent = makeTorrent({ .name = "waiting", .files = { { "w.bin", 30'000 } } });
        // Holds the store's task mutation, so the add below has to queue behind it.
        TaskMutationHold other = runToEnd(store->beginTaskMutation());
        ASSERT_TRUE(other.isHeld());

        CancellationSource source;
        std::optional<TorrentAddResult> result;
        // The add cannot simply be run to its end here, since it would wait for a hold that this
        // same test releases later. The coroutine lets it start and wait while the test goes on,
        // and result stays empty until the add is over. The lambda captures by reference, so it
        // and the locals it uses must live until then.
        auto driver = [&]() -> QCoro::Task<> {
            auto adding = store->addTorrent(qs(torrent.torrentFile), savePath(QStringLiteral("waiting")),
                TorrentTaskCreationSource::TorrentFile, {}, std::nullopt, TorrentImportStartMode::StartNow,
                std::nullopt, source.token());
            result = co_await adding;
        };
        auto running = driver();
        // Gives the add a chance to move on; an empty result afterwards shows that it is waiting.
        QCoreApplication::processEvents();
        EXPECT_FALSE(result) << "the add ran past a held mutation";
        // Cancelled before the hold is released, so the add finds its token already cancelled when
        // its turn comes. In the other order it could go ahead and reach the engine.
        source.cancel();
        other.end();
        // The 30 seconds are only an upper limit; the wait ends as soon as the add has its result.
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, std::chrono::seconds(30)));
        ASSERT_TRUE(std::holds_alternative<TorrentAddFailure>(*result));
        EXPECT_EQ(std::get<TorrentAddFailure>(*result), TorrentAddFailure::cancelled());
        EXPECT_EQ(countingEngine.count(QStringLiteral("addTorrentFromFile")), 0);
        EXPECT_FALSE(store->isMutatingTasks());
    }

    TEST_F(StoreAddTest, ARemoteAddChecksTheSessionBeforeTheDownloaderWhichRefusesEveryLink)
    {
        // The query carries a passkey so that the end of the test can check that its value stays
        // out of the log.
        const QUrl web(QStringLiteral("https://tracker.example/file.torrent?passkey=secret"));
        {
            auto stopped = makeStore();
            logs.clear();
            const TorrentRemoteAddResult result = runToEnd(stopped->addTorrentFromRemoteURL(
                web, savePath(QStringLiteral("remote")), {}, TorrentImportStartMode::StartNow, std::nullopt));
            // An empty download error together with a failed add tells a refusal by the store
            // apart from one by the downloader, which fills in the error instead.
            EXPECT_FALSE(result.downloadError);
            EXPECT_EQ(result.add, TorrentAddResult(TorrentAddFailure::sessionUnavailable()));
            EXPECT_TRUE(logs.contains(
                QStringLiteral("[TorrentStore] Add-from-remote request ignored because the session is not running")));
            EXPECT_FALSE(logs.contains(QStringLiteral("Remote torrent import rejected"))) << "the downloader was asked";
        }
        auto store = startedStore();
        logs.clear();
        const TorrentRemoteAddResult result = runToEnd(store->addTorrentFromRemoteURL(
            web, savePath(QStringLiteral("remote")), {}, TorrentImportStartMode::StartNow, std::nullopt));
        // With the session running the request gets as far as the downloader, which refuses this
        // ordinary web link as unsupported.
        EXPECT_EQ(result.downloadError, RemoteTorrentImportError::UnsupportedLink);
        EXPECT_TRUE(logs.contains(QStringLiteral("[AddTorrent][Store] Remote torrent import rejected host=tracker.example")));
        // Searches the whole log, not just the rejection line, which names the host and leaves out
        // the query.
        EXPECT_FALSE(logs.joined().contains(QStringLiteral("secret")));
        EXPECT_FALSE(store->isMutatingTasks());
    }

    TEST_F(StoreAddTest, TheDuplicateLookupMatchesHashesAndAliasesWhateverTheirCaseOrBlanks)
    {
        auto store = startedStore();
        const MadeTorrent listed = makeTorrent({ .name = "listed", .files = { { "l.bin", 30'000 } } });
        const TorrentAddResult added = runToEnd(store->addTorrent(qs(listed.torrentFile),
            savePath(QStringLiteral("listed")), TorrentTaskCreationSource::TorrentFile, {}, std::nullopt,
            TorrentImportStartMode::AddPaused, std::nullopt));
        ASSERT_TRUE(std::holds_alternative<TorrentTaskID>(added));
        settle(*store);
        // The task's id serves as its info hash in the drafts below.
        const QString id = std::get<TorrentTaskID>(added).rawValue;
        ASSERT_EQ(store->tasks().size(), 1);

        struct Case {
            const char* name;
            TorrentImportDraft draft;
            bool found;
        };
        // Fills only the three fields that the lookup is tried on and leaves the rest of the draft
        // at its defaults.
        auto draftWith = [](std::optional<QString> hash, QStringList aliases, TorrentImportSource source) {
            TorrentImportDraft draft;
            draft.infoHash = std::move(hash);
            draft.infoHashAliases = std::move(aliases);
            draft.source = std::move(source);
            return draft;
        };
        // Has the 40-character length of a hex info hash but differs from the listed one, so a
        // match in the alias case can come only from the alias.
        const QString other = QString(40, u'a');
        // Each row offers the hash in one place only. The magnet row has no hash field at all, so
        // the lookup has to take the hash from the link and ignore its upper case. The file row
        // has nothing to compare and must find no task, although one is listed.
        const Case cases[] = {
            { "upper case with a newline", draftWith(id.toUpper() + u'\n', {}, {}), true },
            { "as an alias", draftWith(other, { QStringLiteral(" ") + id + QStringLiteral(" ") }, {}), true },
            { "another hash", draftWith(other, {}, {}), false },
            { "only in the magnet link",
                draftWith(std::nullopt, {}, TorrentImportSource::magnet(QStringLiteral("magnet:?xt=urn:btih:") + id.toUpper())),
                true },
            { "a file draft without hashes", draftWith(std::nullopt, {}, TorrentImportSource::torrentFile(QUrl())), false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const auto found = store->existingTask(c.draft);
            EXPECT_EQ(found.has_value(), c.found);
            if (found) {
                // The task found carries its id as listed, not in the spelling the draft used.
                EXPECT_EQ(found->id, id);
            }
        }
    }

} // namespace
} // namespace vx::test
