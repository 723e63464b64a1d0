// The per-row answer to "which complete files are on disk": the real check
// in a sandbox folder, and the rules of one read at a time, exact requests
// and cancelled callers with a check that the test holds open.

#include "Features/Torrents/Playback/TorrentPlaybackFileAvailability.h"

#include "support/TestSandbox.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vx::test {
namespace {

    using Request = TorrentPlaybackFileAvailabilityRequest;

    // A check that blocks on the worker until the test opens it, and records
    // the requests it saw.
    struct Gate {
        // Guards `open` and `savePaths`; `calls` is atomic and can be read without it.
        std::mutex mutex;
        std::condition_variable opened;
        // Never goes back to false, so one release lets the blocked check through and lets later
        // checks pass without stopping.
        bool open = false;
        // The test polls this from its own thread while the worker raises it, hence the atomic.
        std::atomic<int> calls { 0 };
        QList<QString> savePaths; // guarded by mutex

        // The flag is set under the lock so that a worker which has just seen `open` as false, but
        // is not asleep yet, cannot miss the notification.
        void release()
        {
            std::lock_guard lock(mutex);
            open = true;
            opened.notify_all();
        }
    };

    // The returned function holds its own reference to the gate, so the mutex and condition
    // variable live as long as any copy of it. It never touches the disk: every requested path is
    // reported as found, which lets the tests use folders such as "/s" that need not exist.
    TorrentPlaybackFileAvailability::Read gatedRead(std::shared_ptr<Gate> gate)
    {
        return [gate](const Request& request) {
            std::unique_lock lock(gate->mutex);
            // Recorded before the counter goes up, so once a test sees `calls == 1` the matching
            // save path is already in the list.
            gate->savePaths.append(request.savePath);
            ++gate->calls;
            // Waiting gives up the mutex, otherwise release() could never take it. The predicate
            // handles spurious wakeups and a gate that was opened before this check arrived.
            gate->opened.wait(lock, [&] { return gate->open; });
            return QSet<QString>(request.completedPaths.cbegin(), request.completedPaths.cend());
        };
    }

    // The request and token are taken by value, so they live in the coroutine frame and a
    // temporary request survives the suspension. The two pointers are not owned: the service and
    // the flag must outlive the coroutine. The flag is set only if refresh() returns normally,
    // which the tests expect of a cancelled caller too.
    QCoro::Task<> refreshThenMark(
        TorrentPlaybackFileAvailability* availability, Request request, CancellationToken token, bool* done)
    {
        co_await availability->refresh(std::move(request), std::move(token));
        *done = true;
    }

    TEST(TorrentPlaybackFileAvailabilityTest, DefaultCheckResolvesEntriesAndReportsThemAsWritten)
    {
        TestSandbox sandbox;
        const QString save = sandbox.makeDir("downloads");
        sandbox.writeFile("downloads/Show/a.mp4", "x");
        // A folder with a video-like name: the check asks whether the path exists, not whether it
        // is a regular file.
        sandbox.makeDir("downloads/Show/folder.mkv");
        // Really on disk, so when a case does not find it the reason is the path rule and not a
        // missing file.
        const QString absolute = sandbox.writeFile("elsewhere/b.mkv", "x");
        // "downloads2" begins with "downloads", so a plain string prefix test without a separator
        // would wrongly accept it as inside the save folder.
        sandbox.writeFile("downloads2/c.mp4", "x");
        const QString inside = save + "/Show/a.mp4";

        // `found` lists entries in the spelling they were requested with, not as resolved paths.
        struct Case {
            const char* label;
            QString savePath;
            QStringList entries;
            QSet<QString> found;
        };
        // Entries are resolved against the save path and must end up strictly below it.
        // "Other/../Show/a.mp4" becomes "Show/a.mp4" and counts although no "Other" folder exists,
        // while "Show/.." and the empty entry land on the save folder itself and do not count.
        const Case cases[] = {
            { "file and folder under the save path, one missing", save,
                { "Show/a.mp4", "Show/folder.mkv", "Show/missing.mp4" }, { "Show/a.mp4", "Show/folder.mkv" } },
            { "'..' resolved before the test, entry kept as written", save, { "Other/../Show/a.mp4" },
                { "Other/../Show/a.mp4" } },
            { "the save path standardised first", save + "/./Show/../", { "Show/a.mp4" }, { "Show/a.mp4" } },
            { "a save path with a trailing slash", save + "/", { "Show/a.mp4" }, { "Show/a.mp4" } },
            { "an absolute entry is not found, even inside the save folder", save, { absolute, inside }, {} },
            { "an empty save path finds nothing", QString(), { absolute, "Show/a.mp4", inside }, {} },
            { "'..' out of the save folder", save, { "../elsewhere/b.mkv", "Show/../../elsewhere/b.mkv" }, {} },
            { "a sibling folder sharing the save folder's name as a prefix", save, { "../downloads2/c.mp4" }, {} },
            { "an entry resolving to the save folder itself", save, { ".", "Show/..", "" }, {} },
            { "nothing to check", save, {}, {} },
        };
        for (const Case& c : cases)
            EXPECT_EQ(TorrentPlaybackFileAvailability::readExistingPaths(Request(c.savePath, c.entries)), c.found)
                << c.label;
    }

    TEST(TorrentPlaybackFileAvailabilityTest, AnswersOnlyTheExactRequestAndPublishesOnlyChanges)
    {
        TestSandbox sandbox;
        const QString save = sandbox.makeDir("downloads");
        sandbox.writeFile("downloads/a.mp4", "x");
        sandbox.writeFile("downloads/b.mkv", "x");
        TorrentPlaybackFileAvailability availability;
        QSignalSpy published(&availability, &TorrentPlaybackFileAvailability::snapshotChanged);
        const Request request(save, QStringList { "a.mp4", "b.mkv" });

        // No answer and an answer with no files look the same here; only snapshot() tells them
        // apart.
        EXPECT_TRUE(availability.availablePaths(request).isEmpty()); // nothing checked yet
        bool done = false;
        auto first = refreshThenMark(&availability, request, {}, &done);
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_EQ(availability.availablePaths(request), QSet<QString>({ "a.mp4", "b.mkv" }));
        EXPECT_EQ(published.count(), 1);
        EXPECT_FALSE(availability.hasPendingRead());

        // Same paths in another order, or another folder: not this answer.
        EXPECT_TRUE(availability.availablePaths(Request(save, QStringList { "b.mkv", "a.mp4" })).isEmpty());
        // The paths match but the folder differs, and that alone is enough to get an empty set.
        EXPECT_TRUE(availability.availablePaths(Request(save + "/x", QStringList { "a.mp4", "b.mkv" })).isEmpty());

        // An unchanged answer is not published again; a deleted file is.
        done = false;
        auto again = refreshThenMark(&availability, request, {}, &done);
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_EQ(published.count(), 1);
        // Asserted, because if the removal failed the next read would rightly find both files and
        // the expectations below would mislead.
        ASSERT_TRUE(QFile::remove(save + "/a.mp4"));
        done = false;
        auto afterDelete = refreshThenMark(&availability, request, {}, &done);
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_EQ(availability.availablePaths(request), QSet<QString>({ "b.mkv" }));
        EXPECT_EQ(published.count(), 2);

        // A request without completed paths still gets its (empty) answer once.
        const Request none(save, QStringList {});
        done = false;
        auto empty = refreshThenMark(&availability, none, {}, &done);
        ASSERT_TRUE(waitUntil([&] { return done; }));
        // The third publication: the first answer, the one after the deletion, and this one. The
        // set of found files is empty, but the request differs from the previous one, so the
        // snapshot still changed.
        EXPECT_EQ(published.count(), 3);
        ASSERT_TRUE(availability.snapshot());
        EXPECT_EQ(availability.snapshot()->request, none);
    }

    TEST(TorrentPlaybackFileAvailabilityTest, CancelledCallerPublishesNothingButTheCheckEndsAndIsCleared)
    {
        auto gate = std::make_shared<Gate>();
        TorrentPlaybackFileAvailability availability(gatedRead(gate));
        QSignalSpy published(&availability, &TorrentPlaybackFileAvailability::snapshotChanged);
        CancellationSource source;
        bool done = false;
        auto refresh = refreshThenMark(&availability, Request("/s", QStringList { "a.mp4" }), source.token(), &done);
        // Waits until the worker is inside the check, so that the cancellation hits a read in
        // flight and not one that has yet to start.
        ASSERT_TRUE(waitUntil([&] { return gate->calls == 1; }));
        EXPECT_TRUE(availability.hasPendingRead());

        // Cancelling must come before the release; the other way round the read could finish and
        // publish first.
        source.cancel();
        gate->release();
        ASSERT_TRUE(waitUntil([&] { return done; }));
        // Checked without another wait: the pending read has to be cleared by the time the caller
        // resumes.
        EXPECT_FALSE(availability.hasPendingRead());
        EXPECT_FALSE(availability.snapshot());
        EXPECT_EQ(published.count(), 0);
    }

    TEST(TorrentPlaybackFileAvailabilityTest, SecondRefreshWaitsForTheCheckInFlightThenRunsItsOwn)
    {
        auto gate = std::make_shared<Gate>();
        TorrentPlaybackFileAvailability availability(gatedRead(gate));
        QList<QString> publishedSavePaths;
        // Reads the snapshot from inside the signal handler, so this also requires the new
        // snapshot to be in place before the signal is emitted.
        QObject::connect(&availability, &TorrentPlaybackFileAvailability::snapshotChanged, &availability,
            [&] { publishedSavePaths.append(availability.snapshot()->request.savePath); });
        bool firstDone = false;
        bool secondDone = false;
        const Request first("/first", QStringList { "a.mp4" });
        const Request second("/second", QStringList { "a.mp4" });
        // The start order matters, since the lists compared at the end expect "/first" before
        // "/second".
        auto a = refreshThenMark(&availability, first, {}, &firstDone);
        auto b = refreshThenMark(&availability, second, {}, &secondDone);
        ASSERT_TRUE(waitUntil([&] { return gate->calls == 1; }));
        // Gives the second refresh a chance to start a read of its own, so that the count below
        // would show it.
        QCoreApplication::processEvents();
        EXPECT_EQ(gate->calls, 1); // the second waits instead of reading alongside

        // A single release is enough for both checks, as the gate stays open for the second.
        gate->release();
        ASSERT_TRUE(waitUntil([&] { return firstDone && secondDone; }));
        EXPECT_EQ(gate->calls, 2); // its own check, not the first one's answer
        {
            std::lock_guard lock(gate->mutex);
            EXPECT_EQ(gate->savePaths, QList<QString>({ "/first", "/second" }));
        }
        EXPECT_EQ(publishedSavePaths, QList<QString>({ "/first", "/second" }));
        EXPECT_EQ(availability.availablePaths(second), QSet<QString>({ "a.mp4" }));
        // Only the latest snapshot is kept, so the second answer has replaced the first.
        EXPECT_TRUE(availability.availablePaths(first).isEmpty());
        EXPECT_FALSE(availability.hasPendingRead());
    }

} // namespace
} // namespace vx::test
