/*
 * Checks the per-task event log: entries go into memory through append() or
 * recordStateTransitions(), are listed newest first by entries(), and end up in one JSON file per
 * task, oldest first. Writing happens apart from appending, so tests wait on flush() before they
 * look at a file, and build a second store on the same folder to check loading. The fixture
 * supplies the folder, a sink that records log lines and a clock the test can move. Tests that
 * need a particular file content write it before the store is made. The last tests cover the
 * default store, display texts and the file format on its own.
 */
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "../Files/RecordingLogSink.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TaskLogFileFormat.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "support/TestSandbox.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>

namespace vx {
namespace {

    const TorrentTaskID kA(QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
    // Longer than kA and kC, so ids of both lengths are used as file names and pass through
    // isValidKey.
    const TorrentTaskID kB(QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"));
    const TorrentTaskID kC(QStringLiteral("cccccccccccccccccccccccccccccccccccccccc"));

    // Fixed UTC times between 08:00 and 09:00 on one day, so expected file contents do not depend
    // on the zone of the machine.
    QDateTime at(int minute, int second, int ms = 0)
    {
        return QDateTime(QDate(2025, 3, 1), QTime(8, minute, second, ms), Qt::UTC);
    }

    // Keeps the order it is given: newest first for what a store lists, oldest first for what is
    // decoded from a file.
    QStringList messagesOf(const TorrentTaskLogEntries& entries)
    {
        QStringList messages;
        for (const auto& entry : entries)
            messages.append(entry.message);
        return messages;
    }

    // A file that cannot be opened reads as empty, so tests that care whether a file exists ask
    // QFileInfo instead.
    QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    class TaskLogs : public ::testing::Test {
    protected:
        TaskLogs() { folder = sandbox.makeDir(QStringLiteral("TaskLogs")); }

        std::unique_ptr<TorrentTaskLogStore> makeStore(
            TorrentTaskLogWriter::WriteData writeData = {}, std::shared_ptr<SerialQueue> queue = nullptr)
        {
            // The clock lambda reads the fixture's `now` at each call, so a test can move time on
            // after the store is built. It captures `this`, so the store must not outlive the
            // fixture.
            return std::make_unique<TorrentTaskLogStore>(
                folder, std::move(queue), std::move(writeData), log.sink(), [this] { return now; });
        }
        QString fileOf(const TorrentTaskID& id) const { return folder + QLatin1Char('/') + id.rawValue + ".json"; }
        QStringList persistenceErrors() const
        {
            // Only errors of the persistence category are collected, so other log lines do not
            // disturb the counts in the tests.
            QStringList found;
            for (const auto& line : log.lines()) {
                if (line.category == LogCategory::Persistence && line.level == LogLevel::Error)
                    found.append(line.message);
            }
            return found;
        }

        test::TestSandbox sandbox;
        test::RecordingLogSink log;
        QString folder;
        QDateTime now = at(30, 0);
    };

    TEST_F(TaskLogs, AFileIsWrittenInTheExactFormatAndLoadsBack)
    {
        {
            auto store = makeStore();
            store->append(QStringLiteral("Task created"), kA, at(15, 30, 250));
            store->append(QStringLiteral("Tracker added"), kA, at(15, 31));
            QCoro::waitFor(store->flush());
        }
        // The comparison is byte for byte, so indentation, key order and escaping are all part of
        // the format, not just the parsed values.
        EXPECT_EQ(readFile(fileOf(kA)),
            readFile(QStringLiteral(VX_TEST_SOURCE_DIR)
                + QStringLiteral("/tests/Features/Torrents/Infrastructure/TaskLogs/golden/two-entries.json")));

        auto reloaded = makeStore();
        const TorrentTaskLogEntries entries = reloaded->entries(kA);
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0].message, QStringLiteral("Tracker added")); // newest first
        EXPECT_EQ(entries[0].timestamp, at(15, 31));
        EXPECT_EQ(entries[1].timestamp, at(15, 30)); // whole seconds on disk
        // The file holds only message and timestamp, so ids are not restored from it and the
        // loaded entries must still get distinct ones.
        EXPECT_NE(entries[0].id, entries[1].id);
        EXPECT_TRUE(reloaded->entries(kC).isEmpty());
        EXPECT_TRUE(log.lines().isEmpty());
    }

    TEST_F(TaskLogs, TheHundredAndFirstEntryDropsTheOldest)
    {
        auto store = makeStore();
        // This message may repeat back to back, so none of the 101 appends is swallowed. They fall
        // on seconds 0 to 100; the cap of 100 drops second 0, which leaves 08:00:01 as the oldest.
        for (int i = 0; i < 101; ++i)
            store->append(QStringLiteral("File verification failed"), kA, at(0, 0).addSecs(i));
        QCoro::waitFor(store->flush());
        const TorrentTaskLogEntries entries = store->entries(kA);
        ASSERT_EQ(entries.size(), 100);
        EXPECT_EQ(entries.last().timestamp, at(0, 1));
        QSet<QUuid> ids; // every entry told apart, each a well-formed random id
        for (const TorrentTaskLogEntry& entry : entries) {
            EXPECT_EQ(entry.id.version(), QUuid::Random);
            EXPECT_EQ(entry.id.variant(), QUuid::DCE);
            ids.insert(entry.id);
        }
        EXPECT_EQ(ids.size(), 100);
        const auto onDisk = tasklogfile::decode(readFile(fileOf(kA)), nullptr);
        ASSERT_TRUE(onDisk.has_value());
        EXPECT_EQ(onDisk->size(), 100);
        // The file runs oldest first, so its first entry is the one the store lists last.
        EXPECT_EQ(onDisk->first().timestamp, at(0, 1));
    }

    // A file longer than the cap (written by hand or by another build) loads
    // only its newest entries.
    TEST_F(TaskLogs, ALongFileLoadsOnlyItsNewestHundred)
    {
        QList<PersistedTorrentTaskLogEntry> written;
        // The entries are written oldest first, as the store does it. Of seconds 0 to 249 the
        // newest hundred are 150 to 249.
        for (int i = 0; i < 250; ++i)
            written.append({ at(0, 0).addSecs(i), QStringLiteral("File verification failed") });
        sandbox.writeFile(QStringLiteral("TaskLogs/") + kA.rawValue + ".json", tasklogfile::encode(written));

        auto store = makeStore();
        const TorrentTaskLogEntries entries = store->entries(kA);
        ASSERT_EQ(entries.size(), TorrentTaskLogStore::maximumEntryCount);
        EXPECT_EQ(entries.first().timestamp, at(0, 0).addSecs(249)); // newest first
        EXPECT_EQ(entries.last().timestamp, at(0, 0).addSecs(150));

        // The next entry keeps the cap and the file follows it.
        store->append(QStringLiteral("Task stopped"), kA, at(30, 0));
        QCoro::waitFor(store->flush());
        EXPECT_EQ(store->entries(kA).size(), TorrentTaskLogStore::maximumEntryCount);
        const auto onDisk = tasklogfile::decode(readFile(fileOf(kA)), nullptr);
        ASSERT_TRUE(onDisk.has_value());
        EXPECT_EQ(onDisk->size(), TorrentTaskLogStore::maximumEntryCount);
        // The appended entry pushes out second 150, so the file now starts at 151. The 150 older
        // entries that were not loaded are gone from the file after this write.
        EXPECT_EQ(onDisk->first().timestamp, at(0, 0).addSecs(151));
    }

    TEST_F(TaskLogs, StateMessagesAreNotRepeatedBackToBack)
    {
        auto store = makeStore();
        store->append(QStringLiteral("Task stopped"), kA, at(1, 0));
        // Only a direct repeat is dropped. Once "Tracker added" stands between them, the same
        // state message is recorded again, which makes three entries. A failed verification is an
        // event rather than a state, so both of kB's entries stay.
        store->append(QStringLiteral("Task stopped"), kA, at(1, 1));
        EXPECT_EQ(messagesOf(store->entries(kA)), QStringList { QStringLiteral("Task stopped") });
        store->append(QStringLiteral("Tracker added"), kA, at(1, 2));
        store->append(QStringLiteral("Task stopped"), kA, at(1, 3));
        EXPECT_EQ(store->entries(kA).size(), 3);

        store->append(QStringLiteral("File verification failed"), kB, at(1, 0));
        store->append(QStringLiteral("File verification failed"), kB, at(1, 1));
        EXPECT_EQ(store->entries(kB).size(), 2);
    }

    TEST_F(TaskLogs, ASecondTaskCreatedIsStoredButNeverListed)
    {
        auto store = makeStore();
        store->append(QStringLiteral("Task created"), kA, at(1, 0));
        store->append(QStringLiteral("Tracker added"), kA, at(1, 1));
        store->append(QStringLiteral("Task created"), kA, at(1, 2));
        QCoro::waitFor(store->flush());
        // The repeat is filtered out when entries are listed, not when they are appended: the list
        // keeps the earlier creation, while the file below still has both.
        EXPECT_EQ(messagesOf(store->entries(kA)),
            (QStringList { QStringLiteral("Tracker added"), QStringLiteral("Task created") }));
        const auto onDisk = tasklogfile::decode(readFile(fileOf(kA)), nullptr);
        ASSERT_TRUE(onDisk.has_value());
        EXPECT_EQ(messagesOf(*onDisk),
            (QStringList {
                QStringLiteral("Task created"), QStringLiteral("Tracker added"), QStringLiteral("Task created") }));
    }

    TEST_F(TaskLogs, RetiredAndRenamedMessagesAreNormalizedOnLoadOnly)
    {
        // Of these five entries two survive loading. "Batch action applied" and "Download location
        // updated" are dropped, "Connection retry requested" is renamed, and the second "Task
        // created" is left out as a repeat.
        const QByteArray old = tasklogfile::encode({
            { at(1, 0), QStringLiteral("Task created") },
            { at(1, 1), QStringLiteral("Batch action applied") },
            { at(1, 2), QStringLiteral("Connection retry requested") },
            { at(1, 3), QStringLiteral("Task created") },
            { at(1, 3), QStringLiteral("Download location updated") },
        });
        sandbox.writeFile(QStringLiteral("TaskLogs/") + kA.rawValue + ".json", old);

        auto store = makeStore();
        const TorrentTaskLogEntries entries = store->entries(kA);
        EXPECT_EQ(messagesOf(entries),
            (QStringList { QStringLiteral("Connection retry started"), QStringLiteral("Task created") }));
        EXPECT_EQ(entries[0].timestamp, at(1, 2));
        // Loading normalized messages must not count as a change; otherwise this flush would
        // rewrite the file and the bytes would differ.
        QCoro::waitFor(store->flush());
        EXPECT_EQ(readFile(fileOf(kA)), old); // until the task's next write
    }

    TEST_F(TaskLogs, EntriesOfOneSecondReloadInTheirFileOrder)
    {
        {
            auto store = makeStore();
            // All three times become 08:02:00 on disk, so after a reload the timestamps can no
            // longer order them. Equal times keep the file order, which is why the expected list
            // is not reversed as a newest-first list would otherwise be.
            store->append(QStringLiteral("Connection retry started"), kA, at(2, 0, 100));
            store->append(QStringLiteral("Trackers refreshed"), kA, at(2, 0, 500));
            store->append(QStringLiteral("Tracker re-announced"), kA, at(2, 0, 900));
            QCoro::waitFor(store->flush());
        }
        auto reloaded = makeStore();
        EXPECT_EQ(messagesOf(reloaded->entries(kA)),
            (QStringList { QStringLiteral("Connection retry started"), QStringLiteral("Trackers refreshed"),
                QStringLiteral("Tracker re-announced") }));
    }

    TEST_F(TaskLogs, ACorruptFileIsSetAsideWhileTheOthersLoad)
    {
        sandbox.writeFile(QStringLiteral("TaskLogs/") + kA.rawValue + ".json",
            tasklogfile::encode({ { at(1, 0), QStringLiteral("Task created") } }));
        // The two bad files fail in different ways: kB is cut off in the middle of a string, while
        // kC is well-formed JSON whose timestamp has fractional seconds, which the format does not
        // accept.
        sandbox.writeFile(QStringLiteral("TaskLogs/") + kB.rawValue + ".json", "[{\"message\": \"Task cr");
        sandbox.writeFile(QStringLiteral("TaskLogs/") + kC.rawValue + ".json",
            "[{\"message\":\"Task created\",\"timestamp\":\"2025-03-01T08:01:00.250Z\"}]");

        auto store = makeStore();
        EXPECT_EQ(store->entries(kA).size(), 1);
        EXPECT_TRUE(store->entries(kB).isEmpty());
        EXPECT_TRUE(store->entries(kC).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(fileOf(kB) + ".corrupt"));
        EXPECT_TRUE(QFileInfo::exists(fileOf(kC) + ".corrupt"));
        const QStringList errors = persistenceErrors();
        ASSERT_EQ(errors.size(), 2);
        // Only the start is compared, because the reason after "error=" differs between the two
        // files.
        for (const QString& error : errors)
            EXPECT_TRUE(error.startsWith(
                QStringLiteral("[Persistence][TorrentStore] Failed to load persisted task event logs error=")));

        // The task's next write starts a new file; the unreadable one stays aside.
        store->append(QStringLiteral("Tracker added"), kB, at(2, 0));
        QCoro::waitFor(store->flush());
        EXPECT_EQ(tasklogfile::decode(readFile(fileOf(kB)), nullptr)->size(), 1);
        EXPECT_EQ(readFile(fileOf(kB) + ".corrupt"), QByteArray("[{\"message\": \"Task cr"));
    }

    TEST_F(TaskLogs, RemovalsAndWritesOfOneTaskCoalesce)
    {
        auto store = makeStore();
        store->append(QStringLiteral("Task created"), kA, at(1, 0));
        QCoro::waitFor(store->flush());
        ASSERT_TRUE(QFileInfo::exists(fileOf(kA)));

        // Removal and append are both pending when flush runs. The result must be a file with only
        // the new entry: the old one must not come back, and the removal must not delete what was
        // appended after it.
        store->removeEntries(kA);
        store->append(QStringLiteral("Tracker added"), kA, at(2, 0));
        QCoro::waitFor(store->flush());
        EXPECT_EQ(messagesOf(*tasklogfile::decode(readFile(fileOf(kA)), nullptr)),
            QStringList { QStringLiteral("Tracker added") });

        store->removeEntries(kA);
        QCoro::waitFor(store->flush());
        EXPECT_FALSE(QFileInfo::exists(fileOf(kA)));

        // A file already deleted by hand is no failure.
        store->append(QStringLiteral("Task created"), kC, at(1, 0));
        QCoro::waitFor(store->flush());
        QFile::remove(fileOf(kC));
        // The log was written and the file then deleted behind the store's back, so the writer is
        // asked to remove a path that no longer exists.
        store->removeEntries(kC);
        QCoro::waitFor(store->flush());
        QCoro::waitFor(store->flush()); // nothing pending: an empty drain
        // An error line may arrive after flush has returned. Running the event loop for a moment
        // keeps the check for no errors from passing too early.
        test::spinEventLoop(std::chrono::milliseconds(20));
        EXPECT_TRUE(persistenceErrors().isEmpty());
    }

    TEST_F(TaskLogs, AFailedWriteIsLoggedAndRetriedByTheNextFlush)
    {
        // The flag is shared with the write function, which the store holds on to, and it is
        // atomic because that function may run on the writer's queue while the test changes the
        // flag.
        auto failing = std::make_shared<std::atomic<bool>>(true);
        // The write function returns the error text on failure and nullopt on success.
        auto store = makeStore([failing](const QByteArray& data, const QString& path) -> std::optional<QString> {
            if (*failing)
                return QStringLiteral("No space left on device");
            return TorrentTaskLogWriter::atomicWrite(data, path);
        });
        store->append(QStringLiteral("Task created"), kA, at(1, 0));
        QCoro::waitFor(store->flush());
        // The failure does not make flush itself fail; it shows up as a log line, which may come
        // after flush returns, hence the wait.
        ASSERT_TRUE(test::waitUntil([this] { return !persistenceErrors().isEmpty(); }));
        EXPECT_EQ(persistenceErrors(),
            QStringList { QStringLiteral("[Persistence][TorrentStore] Failed to persist task event logs "
                                         "error=No space left on device") });
        EXPECT_FALSE(QFileInfo::exists(fileOf(kA)));

        *failing = false;
        // Nothing was appended in between, so the file can only appear if the failed write stayed
        // pending.
        QCoro::waitFor(store->flush());
        EXPECT_TRUE(QFileInfo::exists(fileOf(kA)));
    }

    TEST_F(TaskLogs, OnlyTaskIdsNameFiles)
    {
        // None of the three files may be loaded: "abc" is no valid id, the second has its
        // extension in capitals, and the third has a dot before the id.
        sandbox.writeFile(
            QStringLiteral("TaskLogs/abc.json"), tasklogfile::encode({ { at(1, 0), QStringLiteral("Task created") } }));
        sandbox.writeFile(QStringLiteral("TaskLogs/") + kA.rawValue + ".JSON",
            tasklogfile::encode({ { at(1, 0), QStringLiteral("Task created") } }));
        sandbox.writeFile(QStringLiteral("TaskLogs/.") + kC.rawValue + ".json",
            tasklogfile::encode({ { at(1, 0), QStringLiteral("Task created") } }));
        auto store = makeStore();
        EXPECT_TRUE(store->entries(TorrentTaskID(QStringLiteral("abc"))).isEmpty());
        EXPECT_TRUE(store->entries(kA).isEmpty());
        EXPECT_TRUE(store->entries(kC).isEmpty());

        // An id containing path separators still works as a key in memory but must not become part
        // of a path. The flush writes no file for it and reports one persistence error.
        const TorrentTaskID hostile(QStringLiteral("../../escaped"));
        store->append(QStringLiteral("Task created"), hostile, at(1, 0));
        QCoro::waitFor(store->flush());
        EXPECT_EQ(store->entries(hostile).size(), 1); // kept in memory
        EXPECT_FALSE(QFileInfo::exists(sandbox.path(QStringLiteral("escaped.json"))));
        EXPECT_EQ(persistenceErrors().size(), 1);

        // These fail for different reasons: capital letters, too few characters, an empty key, a
        // path separator, and a letter outside the hexadecimal digits.
        for (const char* key : { "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "aaaa", "", "a/b",
                 "gggggggggggggggggggggggggggggggggggggggg" })
            EXPECT_FALSE(tasklogfile::isValidKey(QString::fromLatin1(key))) << key;
        EXPECT_TRUE(tasklogfile::isValidKey(kA.rawValue));
        EXPECT_TRUE(tasklogfile::isValidKey(kB.rawValue));
    }

    TEST_F(TaskLogs, WithoutAFolderLogsStayInMemory)
    {
        // With no folder there is nothing to write, yet flush must still complete. The fixture's
        // folder is checked to show that the store does not fall back to it.
        TorrentTaskLogStore store(std::nullopt, nullptr, {}, log.sink());
        store.append(QStringLiteral("Task created"), kA, at(1, 0));
        QCoro::waitFor(store.flush());
        EXPECT_EQ(store.entries(kA).size(), 1);
        EXPECT_TRUE(QDir(folder).isEmpty());
    }

    TEST_F(TaskLogs, StateTransitionsBecomeEntries)
    {
        auto store = makeStore();
        const auto list = [](std::initializer_list<std::pair<TorrentTaskID, TorrentState>> tasks) {
            QList<TorrentTaskViewState> states;
            for (const auto& [id, state] : tasks) {
                TorrentTaskViewState t;
                t.id = id.rawValue;
                t.state = state;
                states.append(t);
            }
            return states;
        };
        using S = TorrentState;
        store->append(QStringLiteral("Task created"), kC, at(0, 0)); // added by the add use case

        // Each row is the full task list at one moment, and entries come from comparing
        // neighbouring rows. kA changes in rows 1, 2 and 4. kB's move from checking to seeding
        // adds nothing, but going back to checking in row 2 starts a verification. kC completes in
        // row 2 and then leaves the list, which adds no entry.
        const QList<QList<TorrentTaskViewState>> publications {
            list({ { kA, S::Downloading }, { kB, S::Checking }, { kC, S::Downloading } }),
            list({ { kA, S::Paused }, { kB, S::Seeding }, { kC, S::Downloading } }),
            list({ { kA, S::Downloading }, { kB, S::Checking }, { kC, S::Completed } }),
            list({ { kA, S::Downloading }, { kB, S::Checking } }),
            list({ { kA, S::Unknown }, { kB, S::Seeding } }),
        };
        // With an empty previous list all three tasks count as new. kC already has its creation
        // entry, and the list must still show just one.
        store->recordStateTransitions({}, publications[0]);
        for (qsizetype i = 1; i < publications.size(); ++i) {
            // Moves the store's clock on between steps, so that entries from different steps do
            // not share a timestamp and their order is certain.
            now = now.addSecs(1);
            store->recordStateTransitions(publications[i - 1], publications[i]);
        }
        const auto oldestFirst = [&store](const TorrentTaskID& id) {
            QStringList messages = messagesOf(store->entries(id));
            std::reverse(messages.begin(), messages.end());
            return messages;
        };
        EXPECT_EQ(oldestFirst(kA),
            (QStringList { QStringLiteral("Task created"), QStringLiteral("Task stopped"),
                QStringLiteral("Task state changed to downloading"),
                QStringLiteral("Task state changed to unknown") }));
        EXPECT_EQ(oldestFirst(kB),
            (QStringList { QStringLiteral("Task created"), QStringLiteral("File verification started") }));
        EXPECT_EQ(oldestFirst(kC), (QStringList { QStringLiteral("Task created"), QStringLiteral("Task completed") }));
    }

    TEST(TaskLogDefaultStore, UnderTestEveryStoreStartsEmptyInAFolderOfItsOwn)
    {
        test::TestSandbox sandbox;
        // The variable must be set before the shared environment is first used and can be cleared
        // right after, since the reference already holds its paths.
        qputenv("VENDREL_TEST_DATA_ROOT", QFile::encodeName(sandbox.root()));
        const AppRuntimeEnvironment& environment = AppRuntimeEnvironment::shared();
        qunsetenv("VENDREL_TEST_DATA_ROOT");
        // If another test in the same process used the shared environment earlier, its paths lie
        // outside this sandbox and the checks below would say nothing.
        if (!environment.taskLogDirectoryPath.startsWith(sandbox.root()))
            GTEST_SKIP() << "the runtime environment was set up before this test";

        auto first = TorrentTaskLogStore::makeDefault();
        first->append(QStringLiteral("Task created"), kA, at(1, 0));
        QCoro::waitFor(first->flush());
        // Made after the first store has flushed, so a shared folder would show up as a loaded
        // entry for kA.
        auto second = TorrentTaskLogStore::makeDefault();
        ASSERT_TRUE(first->storageDirectoryPath() && second->storageDirectoryPath());
        EXPECT_NE(*first->storageDirectoryPath(), *second->storageDirectoryPath());
        // Each store's own folder lies directly below the configured log directory, not in place
        // of it.
        EXPECT_EQ(QFileInfo(*first->storageDirectoryPath()).path(), environment.taskLogDirectoryPath);
        EXPECT_TRUE(second->entries(kA).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(*first->storageDirectoryPath() + QLatin1Char('/') + kA.rawValue + ".json"));
    }

    TEST(TaskLogDisplay, TranslatedMessagesAndTheFixedTimeFormat)
    {
        const auto entry = [](const char* message) {
            return TorrentTaskLogEntry::make(QDateTime::currentDateTimeUtc(), QString::fromUtf8(message));
        };
        EXPECT_EQ(entry("Task completed").localizedMessageKey(), QStringLiteral("Task completed"));
        // No key means there is no translation for the message, and displayMessage() then returns
        // the stored text as it is.
        EXPECT_EQ(entry("Downloaded file not found").localizedMessageKey(), std::nullopt);
        EXPECT_EQ(entry("File verification cancelled").localizedMessageKey(), std::nullopt);
        EXPECT_EQ(entry("Downloaded file not found").displayMessage(), QStringLiteral("Downloaded file not found"));

        // Built in local time, so the expected text is the same in any zone. Single-digit parts
        // are padded with zeros.
        const QDateTime local(QDate(2025, 3, 1), QTime(9, 5, 3), Qt::LocalTime);
        EXPECT_EQ(TorrentTaskLogEntry::displayText(local), QStringLiteral("2025-03-01 09:05:03"));
    }

    TEST(TaskLogFile, TextIsEscapedAsJson)
    {
        // The slash and the control character are escaped, but the accented letter stays as its
        // two UTF-8 bytes. The time 08:15:30.999 is cut to whole seconds, not rounded up to 31.
        EXPECT_EQ(tasklogfile::encode({ { QDateTime(QDate(2025, 3, 1), QTime(8, 15, 30, 999), Qt::UTC),
                      QStringLiteral("a/b \"c\"\\\n\x01é") } }),
            QByteArray("[\n  {\n    \"message\" : \"a\\/b \\\"c\\\"\\\\\\n\\u0001\xc3\xa9\",\n"
                       "    \"timestamp\" : \"2025-03-01T08:15:30Z\"\n  }\n]"));
        QString error;
        // The top level must be an array. An error text is given when the caller asks for one, and
        // a null pointer is accepted when it does not, as in the next call.
        EXPECT_FALSE(tasklogfile::decode("{}", &error).has_value());
        EXPECT_FALSE(error.isEmpty());
        // A message that is a number makes the whole file invalid; it is neither converted to text
        // nor skipped.
        EXPECT_FALSE(tasklogfile::decode("[{\"message\":1,\"timestamp\":\"2025-03-01T08:15:30Z\"}]", nullptr));
        // Offsets other than Z are accepted and compared as instants: 09:15:30 at +01:00 is
        // 08:15:30 UTC.
        const auto offset
            = tasklogfile::decode("[{\"message\":\"m\",\"timestamp\":\"2025-03-01T09:15:30+01:00\"}]", nullptr);
        ASSERT_TRUE(offset.has_value());
        EXPECT_EQ(offset->first().timestamp, QDateTime(QDate(2025, 3, 1), QTime(8, 15, 30), Qt::UTC));
    }

} // namespace
} // namespace vx
